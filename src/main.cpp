/*
 * Chooses a path by the first argument alone. "--fix" stabilizes clips without a QApplication,
 * "--help", "-h" and "--version" print and exit, and anything else starts the window program. The
 * batch and window paths build the same Environment of folders and analysis settings. The window
 * path then adds Qt dialogs and an event pump, starts the program, connects termination signals to
 * ending the main window, shows the given files and runs the event loop. A usage error returns 2,
 * and a failed start returns 1.
 */
#include "cli/batch.h"
#include "core/job/analysis_share.h"
#include "core/settings/settings_file.h"
#include "core/text/path_name.h"
#include "gui/arguments.h"
#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/qt_dialogs.h"
#include "gui/termination_notifier.h"
#include "gui/translations.h"
#include "system/console.h"
#include "system/folders.h"
#include "system/program_arguments.h"
#include "system/stop_signals.h"
#include "system/user_folders.h"

#include <QApplication>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// Printed to standard output only when the first argument is --help or -h; the batch options are
// read by parse_batch_arguments.
constexpr const char* help_text =
    "Usage: calmora [FILE]                      the window, FILE loaded\n"
    "       calmora --fix [OPTION]... SOURCE... stabilize without a window\n"
    "       calmora --help | --version\n"
    "\n"
    "Options of --fix:\n"
    "  -o, --output FILE         the target, for exactly one SOURCE\n"
    "  -d, --output-folder DIR   the folder for the targets (default: each source's own)\n"
    "      --overwrite           replace targets that exist (else such a source is skipped)\n"
    "      --shakiness N         1-10\n"
    "      --accuracy N          1-15\n"
    "      --stepsize N          more than 0\n"
    "      --mincontrast X       0-1\n"
    "      --smoothing N         more than -1\n"
    "      --zoom N              percent, -100 to 100\n"
    "      --optzoom N           0 off, 1 static, 2 adaptive\n"
    "      --crop keep|black     what fills the borders\n"
    "      --tripod              hold the camera still on the first frame\n"
    "      --path steady|vidstab the camera path: Calmora's own steady path, or\n"
    "                            vid.stab's smoothing (the default)\n"
    "      --analysis full|1080p with the steady path, analyse frames larger than\n"
    "                            1920x1080 at that size (faster); full by default\n"
    "  -j, --jobs N              1: one pass at a time; 2 (default): the next analysis\n"
    "                            runs beside the current transform\n"
    "  -q, --quiet               only errors\n"
    "\n"
    "A parameter not given comes from the settings file, then the defaults.\n"
    "The target of clip.mp4 is clip-steady.mp4. Exit status: 0 all succeeded,\n"
    "1 any failed or was skipped, 2 usage error (also a bad value in the settings\n"
    "file), 129/130/143 stopped by SIGHUP/SIGINT/SIGTERM.\n";

calm::Environment environment()
{
    calm::Environment env;
    env.program_folder = calm::program_folder();
    env.system_folder = calm::system_folder_for(env.program_folder);
    const calm::UserFolders folders = calm::user_folders();
    env.config_folder = folders.config;
    env.cache_folder = folders.cache;
    env.runtime_folder = folders.runtime;
    env.home_folder = folders.home;
    // vid.stab's detection runs on one thread: the analysis uses every core
    // as stretches of the clip at once.
    env.analysis_runs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Where it gains: a light clip's detection is over before the split has paid for itself.
    env.least_split_work = calm::measured_least_split_work;
    // analysis_runs is at least 1, because hardware_concurrency() may answer 0 when the count is
    // unknown.
    return env;
}

// `calmora --fix ...`: no QApplication, so no display or platform plugin is needed.
int fix_without_window(const std::vector<std::string>& args)
{
    // A reader that went away takes the report, not the work, with it.
    calm::ignore_broken_pipes();
    const auto parsed = calm::parse_batch_arguments(args);
    // A usage error ends with status 2 and a hint, before any folder or settings file is touched.
    if (const auto* usage = std::get_if<calm::UsageError>(&parsed)) {
        std::fprintf(stderr, "calmora: %s\nTry 'calmora --help'.\n", usage->message.c_str());
        return 2;
    }
    const auto& arguments = std::get<calm::BatchArguments>(parsed);
    std::error_code ec;
    // The error code absorbs failures, so an unreadable path is reported as "no folder" instead of
    // throwing; the check runs once, before any clip.
    if (!arguments.output_folder.empty() &&
        !std::filesystem::is_directory(calm::as_path(arguments.output_folder), ec)) {
        std::fprintf(stderr, "calmora: --output-folder: %s is no folder\n",
                     arguments.output_folder.c_str());
        return 2;
    }
    const calm::Environment env = environment();
    calm::BatchSetting setting;
    const std::string settings = calm::settings_to_read(env.config_folder, env.program_folder);
    // Parameters from the settings file are read before they are checked together with the
    // arguments.
    setting.parameters = calm::read_settings(settings);
    // Found now, not as the converter's range error on every clip.
    if (const auto bad = calm::settings_error(setting.parameters, settings, arguments)) {
        std::fprintf(stderr, "calmora: %s\n", bad->message.c_str());
        return 2;
    }
    setting.cache_folder = env.cache_folder;
    setting.terminal = calm::stderr_is_terminal();
    // Each report is flushed at once, so progress appears even when stderr is a file or a pipe.
    setting.write = [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
    return calm::run_batch(arguments, env, setting);
}

} // namespace

int main(int argc, char** argv)
{
    calm::use_parent_console();
    // Only argv[1] is compared, so "calmora a.mp4 --help" goes to the window path's own parser.
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--fix") {
        auto words = calm::program_arguments(argc, argv);
        words.erase(words.begin());
        return fix_without_window(words);
    }
    if (first == "--help" || first == "-h") {
        std::fputs(help_text, stdout);
        return 0;
    }
    if (first == "--version") {
        std::puts("calmora " CALM_VERSION);
        return 0;
    }

    // Qt takes its own options (-platform, -style ...) out of argv here.
    QApplication app(argc, argv);
    // This runs after QApplication has removed Qt's options; relative file names are resolved
    // against the working folder.
    const auto args =
        calm::parse_arguments(calm::program_arguments(argc, argv), calm::working_folder());
    if (!args.error.empty()) {
        // The error is followed by the usage text, both on stderr.
        std::fprintf(stderr, "calmora: %s\n%s\n", args.error.c_str(), calm::usage_text);
        return 2;
    }

    // After the arguments: a usage error on the terminal stays English, as --help does.
    calm::install_translations(QLocale::system());
    // Declared before program, so it is destroyed after it; env holds only a pointer to it.
    calm::QtDialogs dialogs;
    calm::Environment env = environment();
    env.dialogs = &dialogs;
    // The pump lets long work inside the program handle pending messages, the termination
    // notifier's among them.
    env.pump = [] { QCoreApplication::processEvents(); };

    auto program = calm::start(env);
    // When start gives nothing, the program exits with 1 and no window is shown.
    if (!program)
        return 1;
    // Declared after program, so it is destroyed first, and its callback never outlives the
    // program it refers to.
    calm::TerminationNotifier termination([&program] { program->main->end_program(); });
    program->show(args.files);
    // The event loop's result becomes the exit status.
    return app.exec();
}
