/*
 * Runs a program with fork and execv, sends its standard output and error to two files in a fresh
 * temporary folder, waits for it, and returns its exit code and both texts; the folder is removed
 * at the end.
 */
#include "run_program.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace calm::test {

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

Ran run_program(const std::string& program, const std::vector<std::string>& args)
{
    Ran ran;
    char tmpl[] = "/tmp/calm-run-XXXXXX";
    // With no temporary folder the result stays at its defaults: ok false, exit code -1, no
    // output.
    if (!::mkdtemp(tmpl))
        return ran;
    const fs::path folder = tmpl;
    // Files, not pipes: a large output on one stream cannot stall the other.
    const std::string out_path = (folder / "out").string();
    const std::string err_path = (folder / "err").string();
    // argv is built before fork, so the child only opens files and execs.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child exits with 127 when it cannot set up its streams or run the program, so the
        // caller sees exit code 127 and ok false.
        if (in < 0 || out < 0 || err < 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid > 0) {
        int status = 0;
        // Waits again only when a signal interrupted the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program ended by a signal leaves exit_code at -1 and ok false; a failed fork skips
        // this block and gives empty output.
        if (WIFEXITED(status)) {
            ran.exit_code = WEXITSTATUS(status);
            ran.ok = ran.exit_code == 0;
        }
        ran.out = contents(out_path);
        ran.err = contents(err_path);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return ran;
}

} // namespace calm::test
