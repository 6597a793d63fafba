/*
 * Builds a throwaway folder tree under a fresh test root, with the fake converter copied into the
 * program's converter path and an Environment whose every folder points inside it. Tests write a
 * script for the fake with script() and read back what it was run with through runs(), which
 * parses client.log into LoggedRun entries. The destructor deletes the whole tree. The free
 * helpers poll predicates while pumping window events and read or write whole files as bytes.
 */
#include "fake_converter.h"

#include "test_system.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace calm::test {

namespace fs = std::filesystem;

// Empty unless a window test's main sets it. Both env.pump and wait_until check it on every call,
// so it can be set after a FakeConverter exists.
std::function<void()> event_pump;

namespace {

// Undoes the log's escaping: "\\\\" becomes one backslash and "\\x" followed by two hex digits
// becomes that byte. Any other backslash is kept as written.
std::string unescaped(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            // Needs both hex digits within the string. A "\\x" too near the end is copied as plain
            // text.
            if (s[i + 1] == 'x' && i + 3 < s.size()) {
                out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

// The "\\n" sequences stay as backslash-n inside the text, the escaped form script words use. For
// frames 2, this gives the two header lines followed by "Frame 1" and "Frame 2" entries.
std::string whole_transforms(int frames)
{
    std::string text = "VID.STAB 1\\n#      accuracy = 15\\n";
    for (int i = 1; i <= frames; ++i)
        text += "Frame " + std::to_string(i) + " (List 0 [])\\n";
    return text;
}

// Real newlines separate the rule's "on", "out" and "exit" lines. The escaped "\\n" sequences keep
// the whole probe report inside the single "out" line. `streams` is spliced in after the video
// stream line, so it must be written in the same escaped form.
std::string copy_check_rule(int frames, const std::string& size, const std::string& duration,
                            const std::string& streams)
{
    const std::string count = std::to_string(frames);
    return "on -map_metadata\\x20-1\\x20-c\\x20copy\nout Input #0, mov,mp4,m4a,3gp,3g2,mj2, from "
           "'copy.mp4':\\n"
           "  Duration: " +
           duration +
           ", start: 0.000000, bitrate: 100 kb/s\\n  Stream #0:0: Video: h264, yuv420p, " + size +
           ", 25 fps\\n" + streams + "Output #0, null, to 'pipe:':\\n  Stream #0:0: Video: h264, " +
           size + "\\nStream mapping:\\n  Stream #0:0 -> #0:0 (copy)\\nframe= " + count +
           " fps=0.0 q=-1.0 Lsize=N/A time=" + duration + " bitrate=N/A speed=1x\\n\nexit 0\n";
}

FakeConverter::FakeConverter(bool with_converter)
{
    root_ = make_test_root();
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "lib/calmora/calm");
    if (with_converter)
        fs::copy_file(CALM_FAKECLIENT_PATH, converter());
    env.program_folder = program_folder();
    env.system_folder = (root_ / "lib/calmora").string();
    // Never the user's real folders: the settings folder is made by the
    // first save, as in a new user's home.
    env.config_folder = (root_ / "home/.config/calmora").string() + "/";
    env.cache_folder = (root_ / "home/.cache/calmora").string() + "/";
    fs::create_directories(root_ / "run");
    // Owner-only access on the runtime folder, so the program finds it private.
    fs::permissions(root_ / "run", fs::perms::owner_all);
    env.runtime_folder = (root_ / "run").string() + "/";
    env.dialogs = &dialogs;
    // Looks up event_pump when the pump runs, not when the lambda is made.
    env.pump = [] {
        if (event_pump)
            event_pump();
    };
    env.idle_wait_ms = 5;
}

FakeConverter::~FakeConverter()
{
    std::error_code ec;
    fs::remove_all(root_, ec);
}

// The old converter is removed first, since placing a link fails when a file already stands at
// that path.
void FakeConverter::use_real_converter() const
{
    fs::remove(converter());
    place_converter(CALM_FFMPEG, converter());
}

std::string FakeConverter::program_folder() const
{
    return (root_ / "bin").string() + "/";
}

std::string FakeConverter::settings_file() const
{
    return env.config_folder + "calmview.ini";
}

std::vector<std::string> FakeConverter::runtime_entries() const
{
    return file_names_in(env.runtime_folder);
}

std::string FakeConverter::converter() const
{
    return (root_ / "lib/calmora/calm/client.exe").string();
}

// Replaces the script and deletes every file named "client.used." plus a suffix. A new script
// therefore starts with none of those left over from the one before.
void FakeConverter::script(const std::string& text) const
{
    write_file(root_ / "lib/calmora/calm/client.script", text);
    for (const auto& e : fs::directory_iterator(root_ / "lib/calmora/calm"))
        if (e.path().filename().string().rfind("client.used.", 0) == 0)
            fs::remove(e.path());
}

// Each "run" line starts a new entry. A "cwd" or "arg" line that appears before any "run" is
// ignored, and a missing log gives no runs.
std::vector<LoggedRun> FakeConverter::runs() const
{
    std::vector<LoggedRun> out;
    std::istringstream in(read_file(root_ / "lib/calmora/calm/client.log"));
    for (std::string line; std::getline(in, line);) {
        if (line == "run")
            out.emplace_back();
        else if (line.rfind("cwd ", 0) == 0 && !out.empty())
            out.back().cwd = unescaped(line.substr(4));
        else if (line.rfind("arg ", 0) == 0 && !out.empty())
            out.back().argv.push_back(unescaped(line.substr(4)));
    }
    return out;
}

void FakeConverter::clear_log() const
{
    std::error_code ec;
    fs::remove(root_ / "lib/calmora/calm/client.log", ec);
}

// The predicate is checked before the deadline, so it gets one last chance after time runs out.
// Between checks the loop pumps events and sleeps 2 ms.
bool wait_until(const std::function<bool()>& pred, int timeout_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (event_pump)
            event_pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> file_names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorted because directory_iterator gives no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

// A missing file gives an empty string.
std::string read_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& bytes)
{
    // Truncates any existing file.
    std::ofstream(p, std::ios::binary) << bytes;
}

} // namespace calm::test
