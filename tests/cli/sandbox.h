#pragma once
// A home of its own for `calmora --fix` as users run it: the real program,
// started without a display, with Debian's converter.

#include "core/job/analysis_share.h"
#include "fake_converter.h"
#include "run_program.h"
#include "shaky_clip.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace calm {

namespace fs = std::filesystem;

// The niceness in a process's /proc stat text; nullopt when it is cut short
// (the process was gone).
inline std::optional<int> niceness_in(const std::string& stat)
{
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 > stat.size())
        return std::nullopt;
    // After the name: state is field 3, nice is field 19.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
    }
    return fields ? std::optional<int>(std::stoi(field)) : std::nullopt;
}

// A temporary home: the user's folders, and the clips.
struct Sandbox
{
    fs::path root;
    Sandbox()
    {
        std::string name = (fs::temp_directory_path() / "calm-batch-XXXXXX").string();
        root = ::mkdtemp(name.data());
        for (const char* sub : {"home", "cache", "config", "run", "clips"})
            fs::create_directories(root / sub);
        fs::permissions(root / "run", fs::perms::owner_all);
    }
    ~Sandbox() { fs::remove_all(root); }
    fs::path clips() const { return root / "clips"; }
    fs::path runtime() const { return root / "run"; }

    // The whole environment of the program: no DISPLAY, no platform plugin.
    std::vector<std::string> environment() const
    {
        return {"HOME=" + (root / "home").string(),
                "PATH=/usr/bin:/bin",
                "LANG=C",
                "XDG_CACHE_HOME=" + (root / "cache").string(),
                "XDG_CONFIG_HOME=" + (root / "config").string(),
                "XDG_RUNTIME_DIR=" + runtime().string()};
    }

    // Runs `calmora --fix args` in the clips folder, stderr into a file, or
    // into err_pipe when it is given.
    pid_t start(const std::vector<std::string>& args, const fs::path& err, int err_pipe = -1) const
    {
        std::vector<std::string> argv{CALM_PROGRAM_PATH, "--fix"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);
        auto env = environment();
        std::vector<char*> cenv;
        for (auto& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);
        const std::string folder = clips().string();
        const std::string err_name = err.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null_fd = ::open("/dev/null", O_RDWR);
            const int err_fd = err_pipe >= 0
                                   ? err_pipe
                                   : ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (null_fd < 0 || err_fd < 0 || ::chdir(folder.c_str()) != 0)
                ::_exit(126);
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(err_fd, 2);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(cargv[0], cargv.data(), cenv.data());
            ::_exit(127);
        }
        return pid;
    }

    struct Ran
    {
        int status = -1; // the exit status; -1 when ended by a signal
        std::string err;
    };

    static int wait_status(pid_t pid)
    {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    Ran fix(const std::vector<std::string>& args) const
    {
        const fs::path err = root / "stderr.txt";
        Ran ran;
        ran.status = wait_status(start(args, err));
        ran.err = test::read_file(err);
        return ran;
    }

    struct Converter
    {
        std::string command; // its arguments, joined by blanks
        int niceness;
    };

    // Processes whose command line names something in this sandbox: the
    // converters the program started.
    std::vector<Converter> converters() const
    {
        std::vector<Converter> out;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const auto name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string line = test::read_file(e.path() / "cmdline");
            std::replace(line.begin(), line.end(), '\0', ' ');
            const std::string stat = test::read_file(e.path() / "stat");
            const auto close = stat.rfind(')');
            const bool zombie = close != std::string::npos && stat.compare(close, 3, ") Z") == 0;
            if (zombie || line.find(root.string()) == std::string::npos)
                continue;
            if (const auto niceness = niceness_in(stat))
                out.push_back({line, *niceness});
        }
        return out;
    }
};

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back(text.substr(at, nl - at));
    if (at < text.size())
        out.push_back(text.substr(at));
    return out;
}

inline bool has_line(const std::string& text, const std::string& line)
{
    const auto all = lines_of(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

// A clip large enough for the analysis to run in stretches on two cores:
// 1920x1080 at 25 frames a second, a second longer than the program's
// least work for a split, with sound. Made once for all tests and removed
// at their end; copy_of_large_clip puts a copy where a test wants it.
struct LargeClip
{
    fs::path file;
    LargeClip()
    {
        const int seconds = static_cast<int>(measured_least_split_work / (1920.0 * 1080) / 25) + 1;
        const std::string length = std::to_string(seconds);
        const fs::path made =
            fs::temp_directory_path() / ("calm-large-" + std::to_string(::getpid()) + ".mp4");
        const auto ran =
            test::run_program(test::ffmpeg_path(),
                              {"-v", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=1920x1080:rate=25:duration=" + length, "-f", "lavfi",
                               "-i", "sine=duration=" + length, "-c:v", "libx264", "-preset",
                               "veryfast", "-c:a", "aac", "-shortest", made.string()});
        if (ran.ok)
            file = made;
    }
    ~LargeClip()
    {
        std::error_code ec;
        fs::remove(file, ec);
    }
};

inline bool copy_of_large_clip(const fs::path& to)
{
    static const LargeClip clip;
    std::error_code ec;
    return !clip.file.empty() && fs::copy_file(clip.file, to, ec);
}

} // namespace calm
