// What the kept analysis saves, through the real window: a second Fix of
// the same clip with only the smoothing changed against the first Fix, the
// cache empty before each first Fix. Then how true the time left is, in two
// jobs with the analysis on every core as the program runs it: one on a
// machine that has measured nothing yet, then one with the ratio of
// transform to analysis time that job measured (its transforms dropped, so
// both passes run); every estimate told from 20 % of the job's time on
// against the time that was really left (below 5 s left the caption says
// "about 5 s" whatever the estimate), and the largest step between two
// estimates.
// Usage: bench_cache [rounds]; CALM_BENCH_VERBOSE=1 prints every report
// ("P pass clip-seconds wall-seconds") and every estimate of those jobs.

#include "bench_support.h"
#include "core/job/analysis_cache.h"
#include "core/job/stabilization_job.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <thread>

using namespace calm::bench;

namespace {

// Every estimate told, and when.
struct Estimates final : calm::JobObserver
{
    Clock::time_point start = Clock::now();
    std::vector<std::pair<double, double>> told; // (when, seconds left)

    int gauge = 0;
    void progressed(const calm::ProgressStep& step) override
    {
        gauge = step.gauge;
        if (std::getenv("CALM_BENCH_VERBOSE"))
            std::printf("    P %d %.3f %.3f\n", step.pass == calm::Pass::analysis ? 0 : 1,
                        step.seconds, seconds_since(start));
    }
    void time_left(std::optional<double> seconds) override
    {
        if (std::getenv("CALM_BENCH_VERBOSE") && seconds)
            std::printf("    %.2f s: gauge %d, told %.1f s\n", seconds_since(start), gauge,
                        *seconds);
        if (seconds && (told.empty() || told.back().second != *seconds))
            told.push_back({seconds_since(start), *seconds});
    }
};

struct Truth
{
    double worst_error = 0;  // from 20 % of the job on, while more than 5 s are left
    double largest_step = 1; // the larger of a rise and the inverse of a fall
};

Truth judge(const Estimates& e, double total)
{
    Truth t;
    for (std::size_t i = 0; i < e.told.size(); ++i) {
        const auto [when, seconds] = e.told[i];
        const double real = total - when;
        if (when >= 0.2 * total && real > 5)
            t.worst_error = std::max(t.worst_error, std::fabs(seconds - real) / real);
        if (i > 0 && seconds > 0 && e.told[i - 1].second > 0) {
            const double ratio = seconds / e.told[i - 1].second;
            t.largest_step = std::max({t.largest_step, ratio, 1 / ratio});
        }
    }
    return t;
}

int count_keys(const fs::path& folder)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().extension() == ".key";
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path clip = cached_clip(self.parent_path() / "cache");

    Bench b;
    auto program = calm::start(b.env);
    if (!program)
        return 1;
    calm::MainWindow& w = *program->main;
    w.load_video_file(clip.string());
    const std::string folder = (b.root / "out").string();

    std::vector<double> first, second, ratio;
    std::vector<double> kept_error, new_error, steps;
    for (int r = 0; r < rounds; ++r) {
        const fs::path cache = b.root / ("cache" + std::to_string(r));
        fs::create_directories(cache);
        b.env.cache_folder = cache.string() + "/";
        // Which smoothing comes first alternates, so neither side has the cheaper one.
        auto params = program->options->parameters();
        const char* smoothing[2] = {"10", "20"};
        for (int side = 0; side < 2; ++side) {
            params.smoothing = smoothing[(side + r) % 2];
            program->options->set_parameters(params);
            const std::string target = folder + "/steady.mp4";
            b.dialogs.save_answers.push_back(target);
            const auto t0 = Clock::now();
            w.fix();
            (side == 0 ? first : second).push_back(seconds_since(t0));
            fs::remove(target);
            if (side == 0 && count_keys(cache) != 1)
                std::printf("round %d: the first Fix kept no analysis\n", r);
        }
        ratio.push_back(second.back() / first.back());

        // Two jobs as the program runs them, the analysis on every core:
        // the first on a machine that has measured no ratio yet, the second
        // with the ratio the first measured (its transforms dropped, so both
        // passes run).
        calm::Environment spread = b.env;
        spread.analysis_runs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const fs::path kept_folder = b.root / ("time-left" + std::to_string(r));
        fs::create_directories(kept_folder);
        for (int measured = 0; measured < 2; ++measured) {
            for (const auto& e : fs::directory_iterator(kept_folder))
                if (e.path().filename() != "transform-cost")
                    fs::remove_all(e.path());
            calm::AnalysisCache kept(kept_folder.string() + "/");
            const double used = kept.transform_cost();
            std::atomic<bool> cancel{false};
            Estimates estimates;
            calm::JobRequest request{w.media(), folder + "/steady.mp4", params};
            calm::StabilizationJob job(spread, request, cancel, estimates, &kept);
            estimates.start = Clock::now();
            const bool ok = job.run() && !job.reused_analysis();
            const double total = seconds_since(estimates.start);
            fs::remove(request.target);
            const Truth t = judge(estimates, total);
            (measured ? kept_error : new_error).push_back(t.worst_error);
            steps.push_back(t.largest_step);
            std::printf("round %d, %s: job %.2f s (ratio %.2f), %zu estimates, worst error from "
                        "20 %%: %.1f %%, largest step x%.2f%s\n",
                        r, measured ? "ratio kept" : "no ratio yet", total, used,
                        estimates.told.size(), 100 * t.worst_error, t.largest_step,
                        ok ? "" : " FAILED");
        }
        std::printf("round %d: first Fix %.2f s, second %.2f s\n", r, first.back(), second.back());
    }
    for (const auto& m : b.dialogs.messages)
        if (m.text != "The process completed successfully!")
            std::printf("unexpected message: %s\n", m.text.c_str());

    std::printf("clip: 1920x1080, 10 s, with audio; %d rounds\n", rounds);
    std::printf("second Fix, smoothing changed / first Fix: %.2f s / %.2f s, ratio %.3f "
                "(median of rounds; target <= 0.80)\n",
                median(second), median(first), median(ratio));
    std::printf("time left from 20 %% of a job on, worst error (median of rounds; target <= "
                "30 %%): %.1f %% with the kept ratio, %.1f %% with none measured yet\n",
                100 * median(kept_error), 100 * median(new_error));
    std::printf("time left, largest step between two estimates: x%.2f (target at most x2)\n",
                *std::max_element(steps.begin(), steps.end()));
    return 0;
}
