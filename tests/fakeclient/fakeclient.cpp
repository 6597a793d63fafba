// A scripted stand-in for the converter. Installed by tests as
// <folder>/calm/client.exe, it reads client.script beside itself and logs
// every run (working folder and argument vector) to client.log there.
//
// The script is a list of rules. A rule starts with "on PATTERN" and runs
// for a run whose arguments, joined by blanks, contain PATTERN ("*" matches
// all); "on PATTERN once" is used up by its first run. Commands:
//   out TEXT        write TEXT (escapes \n \r \t \\ \xHH) in one write
//   sleep MS        pause
//   bmp             write a 24-bit bitmap at the last argument, sized by "-s WxH"
//   touch-last      write a small file at the last argument
//   touch NAME      write a small file NAME in the working folder
//   write NAME TEXT write TEXT (escapes as for out) into NAME in the working folder
//   expect NAME TEXT end with status 3 unless NAME holds exactly TEXT
//   exit N          end with status N
//   hang            never end
//   signal N        raise signal N on itself (on Windows: end as Ctrl+C ends a program)
//   stamp           write "stamp <monotonic ns>" and a line break (latency benchmarks)
//   copy-last FILE  copy FILE to the last argument
//   exec PROGRAM    become PROGRAM with this run's arguments (Linux only: a real
//                   converter answers in its place)
// Without a script, or with no rule matching, it prints a banner and exits 0.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

// What differs between the systems: the arguments and names as UTF-8 bytes,
// the working folder, standard output, and waiting for ever.
#ifdef _WIN32
std::string utf8(const std::wstring& w)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                        0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

std::vector<std::string> arguments(int, char**)
{
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 0; i < n; ++i)
        args.push_back(utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

std::string own_folder(const std::string&)
{
    wchar_t path[32768];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, 32768);
    const std::string exe = utf8(std::wstring(path, n));
    return exe.substr(0, exe.find_last_of("\\/") + 1);
}

std::string working_folder()
{
    wchar_t cwd[32768];
    const DWORD n = ::GetCurrentDirectoryW(32768, cwd);
    return utf8(std::wstring(cwd, n));
}

bool write_some(const char* bytes, std::size_t size, std::size_t& written)
{
    DWORD n = 0;
    if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes, static_cast<DWORD>(size), &n,
                     nullptr) ||
        n == 0)
        return false;
    written = n;
    return true;
}

[[noreturn]] void hang()
{
    for (;;)
        ::Sleep(INFINITE);
}
#else
std::vector<std::string> arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string own_folder(const std::string& arg0)
{
    const auto slash = arg0.rfind('/');
    return slash == std::string::npos ? std::string("./") : arg0.substr(0, slash + 1);
}

std::string working_folder()
{
    char cwd[4096] = "";
    if (!::getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    return cwd;
}

bool write_some(const char* bytes, std::size_t size, std::size_t& written)
{
    const ssize_t n = ::write(1, bytes, size);
    if (n <= 0)
        return false;
    written = static_cast<std::size_t>(n);
    return true;
}

[[noreturn]] void hang()
{
    for (;;)
        ::pause();
}
#endif

// A name as the system takes it: UTF-8 on both systems.
std::filesystem::path path_of(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string escaped(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c < 32 || c >= 127) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

std::string unescaped(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 't')
            out += '\t';
        else if (e == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += e;
    }
    return out;
}

void write_all(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t n = 0;
        if (!write_some(bytes.data() + done, bytes.size() - done, n))
            return;
        done += n;
    }
}

void put16(std::string& b, unsigned v)
{
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& b, unsigned v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void write_bitmap(const std::string& path, int w, int h)
{
    const unsigned row = static_cast<unsigned>((w * 3 + 3) & ~3);
    const unsigned size = row * static_cast<unsigned>(h);
    std::string b = "BM";
    put32(b, 54 + size);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<unsigned>(w));
    put32(b, static_cast<unsigned>(h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, size);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = 0; y < h; ++y) {
        std::string line;
        for (int x = 0; x < w; ++x)
            line += std::string{static_cast<char>(x * 255 / (w ? w : 1)),
                                static_cast<char>(y * 255 / (h ? h : 1)), '\x80'};
        line.resize(row, '\0');
        b += line;
    }
    std::ofstream(path_of(path), std::ios::binary) << b;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = arguments(argc, argv);
    const std::string dir = own_folder(args[0]);
    {
        // Binary: the log reads the same on every system.
        std::ofstream log(path_of(dir + "client.log"), std::ios::app | std::ios::binary);
        log << "run\ncwd " << escaped(working_folder()) << "\n";
        for (const auto& a : args)
            log << "arg " << escaped(a) << "\n";
        log << "end\n";
    }
    std::string joined;
    for (std::size_t i = 1; i < args.size(); ++i)
        joined += (i > 1 ? " " : "") + args[i];

    std::ifstream script(path_of(dir + "client.script"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(script, l);)
        lines.push_back(l);

    // Find the first matching rule that is not used up.
    std::size_t start = 0;
    bool matched = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string word, pattern, once;
        in >> word >> pattern >> once;
        if (word != "on")
            continue;
        if (pattern != "*" && joined.find(unescaped(pattern)) == std::string::npos)
            continue;
        if (once == "once") {
            const std::string mark = dir + "client.used." + std::to_string(i);
            if (std::ifstream(path_of(mark)))
                continue;
            std::ofstream(path_of(mark)) << "used\n";
        }
        start = i + 1;
        matched = true;
        break;
    }
    if (!matched) {
        write_all("ffmpeg version fake-1.0 Copyright (c) the fake\n");
        return 0;
    }

    for (std::size_t i = start; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const auto sp = l.find(' ');
        const std::string cmd = l.substr(0, sp);
        const std::string rest = sp == std::string::npos ? std::string() : l.substr(sp + 1);
        if (cmd == "on")
            break;
        if (cmd == "out")
            write_all(unescaped(rest));
        else if (cmd == "sleep")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
        else if (cmd == "bmp") {
            int w = 4, h = 4;
            for (std::size_t a = 1; a + 1 < args.size(); ++a)
                if (args[a] == "-s")
                    std::sscanf(args[a + 1].c_str(), "%dx%d", &w, &h);
            write_bitmap(args.back(), w, h > 0 ? h : 1);
        } else if (cmd == "touch-last")
            std::ofstream(path_of(args.back()), std::ios::binary) << "fake output\n";
        else if (cmd == "touch")
            std::ofstream(path_of(rest), std::ios::binary) << "fake\n";
        else if (cmd == "write" || cmd == "expect") {
            const auto gap = rest.find(' ');
            const std::string name = rest.substr(0, gap);
            const std::string text =
                gap == std::string::npos ? std::string() : unescaped(rest.substr(gap + 1));
            if (cmd == "write") {
                std::ofstream(path_of(name), std::ios::binary) << text;
                continue;
            }
            std::ifstream in(path_of(name), std::ios::binary);
            std::ostringstream held;
            held << in.rdbuf();
            if (!in || held.str() != text) {
                write_all(name + ": not the expected contents\n");
                return 3;
            }
        } else if (cmd == "copy-last") {
            std::ifstream in(path_of(rest), std::ios::binary);
            std::ofstream(path_of(args.back()), std::ios::binary) << in.rdbuf();
        } else if (cmd == "exec") {
#ifdef _WIN32
            write_all("exec: not on Windows\n");
            return 3;
#else
            std::vector<char*> argv{const_cast<char*>(rest.c_str())};
            for (std::size_t a = 1; a < args.size(); ++a)
                argv.push_back(const_cast<char*>(args[a].c_str()));
            argv.push_back(nullptr);
            ::execv(rest.c_str(), argv.data());
            write_all("exec: " + rest + " cannot be started\n");
            return 3;
#endif
        } else if (cmd == "exit")
            return std::stoi(rest);
        else if (cmd == "hang")
            hang();
        else if (cmd == "stamp") {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
            write_all("stamp " + std::to_string(ns) + "\n");
        } else if (cmd == "signal") {
#ifdef _WIN32
            // Windows has no signals to die of: end as a program stopped by
            // Ctrl+C does, without running its own exit.
            ::TerminateProcess(::GetCurrentProcess(), 0xC000013A);
#else
            std::raise(std::stoi(rest));
#endif
        }
    }
    return 0;
}
