#include "test_system.h"
#include "fake_converter.h"
#include "system/windows/wide_text.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <cstdio>
#include <random>

namespace calm::test {

namespace fs = std::filesystem;

fs::path make_test_root()
{
    std::random_device random;
    for (;;) {
        const fs::path root =
            fs::temp_directory_path() / ("calm-test-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(root))
            return root;
    }
}

void make_another_name(const fs::path& file, const fs::path& name)
{
    fs::create_hard_link(file, name);
}

void place_converter(const fs::path& converter, const fs::path& at)
{
    fs::copy_file(converter, at);
}

std::string comparable_settings_text(const std::string& text)
{
    std::string plain = text;
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE')
        plain = narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data() + 2),
                                         (text.size() - 2) / 2));
    std::string out;
    std::size_t start = 0;
    while (start < plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string::npos)
            end = plain.size();
        std::string line = plain.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out += line + "\n";
        start = end + 1;
    }
    return out;
}

std::string read_only_folder(const fs::path& root)
{
    return (root / "not-there").string() + "\\";
}

std::string no_such_folder_words()
{
    return error_text(ERROR_PATH_NOT_FOUND);
}

std::string killed_converter_status()
{
    return "exit status 0xC000013A";
}

bool process_runs(int id)
{
    const HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!h)
        return false;
    const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return running;
}

namespace {

// When the process was made, or 0 when it cannot be asked.
ULONGLONG creation_time(HANDLE process)
{
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!::GetProcessTimes(process, &created, &ended, &kernel, &user))
        return 0;
    return (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// A listed parent is only a number: a process made before us names as its
// parent an earlier process whose number we now carry.
bool made_after_us(DWORD id)
{
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!h)
        return false;
    const ULONGLONG child = creation_time(h);
    ::CloseHandle(h);
    return child >= creation_time(::GetCurrentProcess());
}

std::vector<int> running_children(bool say = false)
{
    std::vector<int> out;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD me = ::GetCurrentProcessId();
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry))
        // The console host the system may start for us is none of ours.
        if (entry.th32ParentProcessID == me && _wcsicmp(entry.szExeFile, L"conhost.exe") != 0 &&
            made_after_us(entry.th32ProcessID) &&
            process_runs(static_cast<int>(entry.th32ProcessID))) {
            out.push_back(static_cast<int>(entry.th32ProcessID));
            if (say)
                std::fprintf(stderr, "left running: %ls (process %lu)\n", entry.szExeFile,
                             entry.th32ProcessID);
        }
    ::CloseHandle(snapshot);
    return out;
}

} // namespace

// Under load wine may list a child that has just ended for a moment longer;
// only one still there after a few seconds counts as left running.
std::vector<int> child_processes()
{
    std::vector<int> out = running_children();
    for (int tries = 0; !out.empty() && tries < 60; ++tries) {
        ::Sleep(50);
        out = running_children();
    }
    if (!out.empty())
        out = running_children(true);
    return out;
}

} // namespace calm::test
