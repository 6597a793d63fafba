// The runner's own cost while a converter works: a fake converter prints a
// line every half second; we measure this process's CPU time against the
// wall time, and how long each line waits before the runner hands it over.

#include "core/converter/runner.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Adds the user and system CPU time this process has used so far, turning the microsecond fields
// into fractions of a second.
double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Delays subtract the number after "stamp " from this reading, so both must come from the same
// steady clock.
long long now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class LatencyUse final : public calm::ConverterUse
{
  public:
    int digit() const override { return 3; }
    calm::Verdict chunk(std::string_view c, std::string&) override
    {
        // The time is read once, before splitting, so every line in one chunk shares the same
        // arrival time.
        const long long arrived = now_ns();
        // A line cut across reads waits here until its newline comes: "stamp 12" and then "34\n"
        // give the one line "stamp 1234".
        pending_ += c;
        for (auto nl = pending_.find('\n'); nl != std::string::npos; nl = pending_.find('\n')) {
            const std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            if (line.rfind("stamp ", 0) == 0)
                delays_ms.push_back((arrived - std::stoll(line.substr(6))) / 1e6);
        }
        return calm::Verdict::go_on;
    }
    // Any exit status counts as a good end; only the timings matter here.
    bool ended(const calm::ExitStatus&, std::string&) override { return true; }
    std::vector<double> delays_ms;

  private:
    std::string pending_;
};

// With an even count this takes the upper middle value ({1,2,3,4} gives 3), and 0 when nothing was
// measured.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    char tmpl[] = "/tmp/calm-bench-XXXXXX";
    const fs::path root = ::mkdtemp(tmpl);
    fs::create_directories(root / "calm");
    fs::copy_file(CALM_FAKECLIENT_PATH, root / "calm/client.exe");
    std::ofstream script(root / "calm/client.script");
    script << "on *\n";
    // Twenty stamps half a second apart keep the converter running about ten seconds, the wall
    // time the CPU share is taken against.
    for (int i = 0; i < 20; ++i)
        script << "stamp\nsleep 500\n";
    script << "exit 0\n";
    script.close();

    calm::Environment env;
    env.system_folder = root.string();
    env.pump = [] { QCoreApplication::processEvents(); };

    LatencyUse use;
    std::string code;
    const double cpu0 = cpu_seconds();
    const long long t0 = now_ns();
    calm::run_converter(use, calm::CommandLine(calm::converter_path(env)), code, env);
    const double wall = (now_ns() - t0) / 1e9;
    const double cpu = cpu_seconds() - cpu0;
    fs::remove_all(root);

    // With no stamps received, the worst delay reads 0 rather than reaching into an empty vector.
    const double worst =
        use.delays_ms.empty() ? 0 : *std::max_element(use.delays_ms.begin(), use.delays_ms.end());
    std::printf("runner: %.1f s wall, own CPU %.3f s = %.2f %% (target < 2 %%)\n", wall, cpu,
                100 * cpu / wall);
    std::printf("runner: output handed over after median %.2f ms, worst %.2f ms (target < 20 ms)\n",
                median(use.delays_ms), worst);
    return 0;
}
