#pragma once
// What the batch benchmarks share: `calmora --fix` run as from a terminal
// without a display, in fresh XDG folders (so no clip comes from the
// analysis cache), and the same passes run directly one after another.
//
// Calmora's own CPU time is read from /proc/<pid>/stat (utime + stime) while
// it is a zombie: waitid(WNOWAIT) sees it end but leaves it unreaped, so its
// own times are final and its converters' (cutime, cstime) are apart from
// them. The rusage of wait4 (itself plus its converters) minus those
// converters' times checks the reading.

#include "bench_support.h"
#include "core/job/commands.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace calm::bench {

struct Run
{
    double wall = -1;
    double own_cpu = 0;   // from /proc, while a zombie
    double check_cpu = 0; // rusage of itself and its waited-for children, minus the children
};

inline double rusage_seconds(const rusage& u)
{
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// calmora --fix -j N on the clips, targets into out, in fresh XDG folders.
inline Run run_calmora(const fs::path& calmora, int jobs, const std::vector<std::string>& sources,
                       const fs::path& out)
{
    const fs::path home = temp_folder("calm-batch-home");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "XDG_", 4) != 0)
            vars.emplace_back(*e);
    for (const char* name : {"CACHE", "CONFIG", "DATA", "RUNTIME"}) {
        const fs::path folder = home / name;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        vars.push_back(std::string("XDG_") + name +
                       (std::strcmp(name, "RUNTIME") ? "_HOME=" : "_DIR=") + folder.string());
    }
    std::vector<char*> envp;
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv{calmora.string(),     "--fix", "-j",
                                  std::to_string(jobs), "-d",    out.string()};
    argv.insert(argv.end(), sources.begin(), sources.end());
    Run run;
    const auto t0 = Clock::now();
    const pid_t pid = spawn(argv, {}, envp.data(), (home / "stderr.log").string());
    if (pid < 0)
        return run;
    siginfo_t info{};
    waitid(P_PID, pid, &info, WEXITED | WNOWAIT);
    run.wall = seconds_since(t0);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // After the name in parentheses: state is field 3, utime 14 ... cstime 17.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> f(15);
    for (auto& x : f)
        fields >> x;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    run.own_cpu = (std::stod(f[11]) + std::stod(f[12])) / tick;
    const double children = (std::stod(f[13]) + std::stod(f[14])) / tick;
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    run.check_cpu = rusage_seconds(u) - children;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream log(home / "stderr.log");
        std::printf("calmora -j %d failed (status %d):\n%s\n", jobs, status,
                    std::string(std::istreambuf_iterator<char>(log), {}).c_str());
        run.wall = -1;
    }
    for (const auto& s : sources)
        if (!fs::exists(out / (fs::path(s).stem().string() + "-steady.mp4"))) {
            std::printf("calmora -j %d left no target for %s\n", jobs, s.c_str());
            run.wall = -1;
        }
    fs::remove_all(home);
    return run;
}

// The six passes one after another, each clip's in a folder of its own.
inline double run_passes(const std::string& ffmpeg, const std::vector<calm::MediaInfo>& media,
                         const fs::path& out)
{
    const calm::Parameters params;
    double wall = 0;
    for (const auto& m : media) {
        const fs::path folder = temp_folder("calm-batch-job");
        const std::string target =
            (out / (fs::path(m.filename).stem().string() + "-steady.mp4")).string();
        wall += run_direct(calm::analysis_command(ffmpeg, m, params).argv(), folder.string());
        wall +=
            run_direct(calm::transform_command(ffmpeg, m, target, params).argv(), folder.string());
        fs::remove_all(folder);
    }
    return wall;
}

} // namespace calm::bench
