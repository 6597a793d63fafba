#pragma once
// Runs a program to its end, as a test runs Debian's ffmpeg or the program
// itself: no shell, standard input from /dev/null, what it writes kept.

#include <string>
#include <vector>

namespace calm::test {

struct Ran
{
    bool ok = false; // started, ended by itself, exit code 0
    int exit_code = -1;
    std::string out;
    std::string err;
};

// program is run as it stands, never searched for.
Ran run_program(const std::string& program, const std::vector<std::string>& args);

} // namespace calm::test
