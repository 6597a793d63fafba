#include "test_system.h"
#include "fake_converter.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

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

std::vector<int> child_processes()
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
        if (entry.th32ParentProcessID == me && _wcsicmp(entry.szExeFile, L"conhost.exe") != 0)
            out.push_back(static_cast<int>(entry.th32ProcessID));
    ::CloseHandle(snapshot);
    return out;
}

} // namespace calm::test
