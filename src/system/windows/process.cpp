#include "system/process.h"

#include "wide_text.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace calm {

namespace {

// Every converter joins this job; when the program ends, however it ends,
// the system closes the job's last handle and kills what is still in it.
HANDLE converter_job()
{
    static const HANDLE job = [] {
        HANDLE j = ::CreateJobObjectW(nullptr, nullptr);
        if (!j)
            return HANDLE{};
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits)) {
            ::CloseHandle(j);
            return HANDLE{};
        }
        return j;
    }();
    return job;
}

// One argument as the C runtime's splitter gives it back: quotes only when
// needed, backslashes doubled only before a quote.
std::wstring quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    for (auto it = arg.begin();; ++it) {
        std::size_t slashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++slashes;
        }
        if (it == arg.end()) {
            out.append(slashes * 2, L'\\');
            break;
        }
        if (*it == L'"')
            out.append(slashes * 2 + 1, L'\\');
        else
            out.append(slashes, L'\\');
        out.push_back(*it);
    }
    out.push_back(L'"');
    return out;
}

// The program's own word is read without escapes: quotes when it holds a blank.
std::wstring joined(const std::vector<std::string>& argv)
{
    const std::wstring program = wide(argv[0]);
    std::wstring line =
        program.find_first_of(L" \t") == std::wstring::npos ? program : L"\"" + program + L"\"";
    for (std::size_t i = 1; i < argv.size(); ++i)
        line += L" " + quoted(wide(argv[i]));
    return line;
}

void close_handle(HANDLE& h)
{
    if (h) {
        ::CloseHandle(h);
        h = nullptr;
    }
}

// A list of the handles a child inherits, and nothing else, whatever another
// thread makes inheritable at the same moment.
class InheritedHandles
{
  public:
    InheritedHandles(HANDLE a, HANDLE b) : handles_{a, b}
    {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        list_ = list;
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_,
                                         sizeof handles_, nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritedHandles()
    {
        if (list_)
            ::DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

  private:
    HANDLE handles_[2];
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

class WindowsChildProcess final : public ChildProcess
{
  public:
    ~WindowsChildProcess() override { close(); }

    bool create_pipe() override
    {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!::CreatePipe(&read_, &write_, &inheritable, 0))
            return false;
        // Only the write end goes to the child.
        return ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0) != 0;
    }

    void lower_priority(int steps) override { below_normal_ = steps > 0; }

    void use_command_line(const std::string& command_line) override
    {
        command_line_ = command_line;
    }

    bool start(const std::vector<std::string>& argv, const std::string& working_folder) override
    {
        if (argv.empty() || !write_ || process_)
            return false;
        const std::wstring program = wide(argv[0]);
        std::wstring line = command_line_.empty() ? joined(argv) : wide(command_line_);
        const std::wstring folder = wide(working_folder);

        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE null_input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inheritable, OPEN_EXISTING, 0, nullptr);
        if (null_input == INVALID_HANDLE_VALUE)
            return false;
        const InheritedHandles inherited(write_, null_input);

        STARTUPINFOEXW info{};
        info.StartupInfo.cb = sizeof info;
        info.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        info.StartupInfo.wShowWindow = SW_HIDE;
        info.StartupInfo.hStdInput = null_input;
        info.StartupInfo.hStdOutput = write_;
        info.StartupInfo.hStdError = write_;
        info.lpAttributeList = inherited.list();

        // Suspended until it is in the job, so not even its first instruction
        // runs outside it.
        DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT;
        if (inherited.list())
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        if (below_normal_)
            flags |= BELOW_NORMAL_PRIORITY_CLASS;
        PROCESS_INFORMATION created{};
        line.push_back(L'\0'); // CreateProcessW may write into the line
        const BOOL ok = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                         flags, nullptr, folder.empty() ? nullptr : folder.c_str(),
                                         &info.StartupInfo, &created);
        ::CloseHandle(null_input);
        if (!ok)
            return false;
        // A program that may not nest jobs still runs; it only loses the
        // guarantee that the converter ends with it.
        if (const HANDLE job = converter_job())
            ::AssignProcessToJobObject(job, created.hProcess);
        // Said again: not every system takes the class from the creation flags.
        if (below_normal_)
            ::SetPriorityClass(created.hProcess, BELOW_NORMAL_PRIORITY_CLASS);
        ::ResumeThread(created.hThread);
        ::CloseHandle(created.hThread);
        process_ = created.hProcess;
        return true;
    }

    bool peek(std::uint32_t& waiting) override
    {
        DWORD available = 0;
        if (!read_ || !::PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr))
            return false;
        waiting = available;
        return true;
    }

    bool read(char* buffer, std::uint32_t max, std::uint32_t& got) override
    {
        DWORD n = 0;
        if (!read_ || !::ReadFile(read_, buffer, max, &n, nullptr))
            return false;
        got = n;
        return true;
    }

    // A pipe cannot be waited on: peek in short slices, waking at once when
    // the child ends.
    bool wait_for_output(int timeout_ms) override
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            std::uint32_t waiting = 0;
            if (peek(waiting) && waiting > 0)
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return false;
            const DWORD slice = static_cast<DWORD>(std::min<long long>(left, 5));
            if (process_ && !ended_) {
                if (::WaitForSingleObject(process_, slice) == WAIT_OBJECT_0)
                    return peek(waiting) && waiting > 0;
            } else {
                ::Sleep(slice);
            }
        }
    }

    bool has_ended() override
    {
        if (!process_ || ended_)
            return true;
        if (::WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
            return false;
        record();
        return true;
    }

    ExitStatus exit_status() const override { return status_; }

    void terminate() override
    {
        if (!process_ || ended_)
            return;
        ::TerminateProcess(process_, terminated_code);
        ::WaitForSingleObject(process_, 10000);
        record();
    }

    void close() override
    {
        terminate();
        close_handle(process_);
        close_handle(read_);
        close_handle(write_);
    }

  private:
    // What a converter ended by terminate() reports as its exit code.
    static constexpr UINT terminated_code = 1;

    void record()
    {
        ended_ = true;
        DWORD code = 0;
        if (::GetExitCodeProcess(process_, &code) && code != STILL_ACTIVE) {
            status_.known = true;
            status_.signalled = false;
            status_.value = static_cast<int>(code);
        }
    }

    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
    HANDLE process_ = nullptr;
    bool ended_ = false;
    bool below_normal_ = false;
    std::string command_line_;
    ExitStatus status_;
};

} // namespace

std::unique_ptr<ChildProcess> make_child_process()
{
    return std::make_unique<WindowsChildProcess>();
}

} // namespace calm
