/*
 * POSIX versions of the test helpers. They make a private temporary root, create links for extra
 * file names and for the converter, and find a folder the test cannot write to. They also return
 * this platform's wording of errors and of a killed converter, and query processes by pid and
 * through /proc.
 */
#include "test_system.h"
#include "fake_converter.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace calm::test {

namespace fs = std::filesystem;

fs::path make_test_root()
{
    // mkdtemp fills in the X's in tmpl and creates the folder with owner-only access.
    char tmpl[] = "/tmp/calm-test-XXXXXX";
    return fs::path(::mkdtemp(tmpl));
}

void make_another_name(const fs::path& file, const fs::path& name)
{
    fs::create_symlink(file, name);
}

void place_converter(const fs::path& converter, const fs::path& at)
{
    fs::create_symlink(converter, at);
}

std::string read_only_folder(const fs::path& root)
{
    const fs::path folder = root / "read-only";
    fs::create_directories(folder);
    // When permissions don't stop writing, for example when running as root, the folder stays
    // writable, so /proc/self/ is returned instead.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder.c_str(), W_OK) != 0)
        return folder.string() + "/";
    return "/proc/self/";
}

std::string comparable_settings_text(const std::string& text)
{
    return text;
}

std::string no_such_folder_words()
{
    return std::strerror(ENOENT);
}

std::string killed_converter_status()
{
    // Signal 9 is SIGKILL.
    return "stopped by signal 9";
}

bool process_runs(int id)
{
    return ::kill(id, 0) == 0;
}

std::vector<int> child_processes()
{
    std::vector<int> out;
    const auto me = std::to_string(::getpid());
    for (const auto& e : fs::directory_iterator("/proc")) {
        const auto name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name in parentheses may hold spaces or ')', so the last ')' marks where the
        // fixed fields begin.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // Skips ") " to reach the state and parent pid fields.
        std::istringstream rest(line.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == me)
            out.push_back(std::stoi(name));
    }
    return out;
}

} // namespace calm::test
