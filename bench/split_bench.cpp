// The analysis pass in stretches on every core, side by side in one run:
//  - one job (both passes through the program) / the two passes run directly;
//  - the analysis pass alone / one direct analysis run;
//  - three clips with `calmora --fix -j 2` / the six passes run directly,
//    and with `-j 1` (one pass at a time), to show what the pipeline adds;
//  - whether the split job's output has the same frame hashes (every stream)
//    as the output of a job whose analysis ran once;
//  - a short light clip (1280x720, 7.6 s, an analysis of about a second):
//    one job on every core / the two passes run directly, which a split
//    that does not gain would slow;
//  - the check of the steadied copy before it is kept / one job.
// The sides alternate from round to round; each ratio is the median of the
// rounds' own, as a shared host's speed drifts over minutes.
// Usage: bench_split [rounds], 1 unless given

#include "batch_support.h"
#include "core/converter/runner.h"
#include "core/job/copy_check.h"
#include "core/job/stabilization_job.h"
#include "core/media/probe.h"
#include "run_program.h"

#include <thread>

using namespace calm::bench;

namespace {

struct Quiet final : calm::JobObserver
{
    void progressed(const calm::ProgressStep&) override {}
    void time_left(std::optional<double>) override {}
};

// A job of the program, in the bench's surroundings, with `runs` analysis
// converters at most; analysis_only stops after the first pass.
double run_job(Bench& b, const calm::MediaInfo& media, const std::string& target, int runs,
               bool analysis_only, bool& ok)
{
    b.env.analysis_runs = runs;
    std::atomic<bool> cancel{false};
    Quiet quiet;
    calm::StabilizationJob job(b.env, {media, target, calm::Parameters{}}, cancel, quiet, nullptr);
    const auto t0 = Clock::now();
    ok = analysis_only ? job.analyse() : job.run();
    const double wall = seconds_since(t0);
    if (!ok)
        std::printf("job failed: %s\n", job.code().c_str());
    return wall;
}

std::string frame_hashes(const std::string& file)
{
    return calm::test::run_program(CALM_FFMPEG,
                                   {"-v", "error", "-i", file, "-map", "0", "-f", "framemd5", "-"})
        .out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path clip = cached_clip(self.parent_path() / "cache");
    const fs::path calmora = self.parent_path().parent_path() / "bin/calmora";
    const std::string ffmpeg = CALM_FFMPEG;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    Bench b;
    // The program's record of a clip, as a load fills it.
    auto probed = [&](const fs::path& file) {
        calm::MediaInfo m;
        std::string code;
        if (!calm::probe_media(code, file.string(), m, b.env)) {
            std::fprintf(stderr, "probe of %s failed: %s\n", file.c_str(), code.c_str());
            std::exit(1);
        }
        m.filename = file.string();
        return m;
    };
    std::vector<std::string> sources;
    std::vector<calm::MediaInfo> media;
    for (const char* name : {"first", "second", "third"}) {
        const fs::path copy = b.root / (std::string(name) + ".mp4");
        fs::copy_file(clip, copy);
        sources.push_back(copy.string());
        media.push_back(probed(copy));
    }
    const calm::MediaInfo& one = media.front();
    const fs::path out = b.root / "out";
    const std::string target = (out / "steady.mp4").string();
    const std::string unsplit_target = (out / "unsplit.mp4").string();
    const fs::path passes = b.root / "passes";
    fs::create_directories(passes);

    // Each batch into an empty folder: targets left by the last would be skipped.
    auto batch_run = [&](int jobs) {
        const fs::path folder = b.root / "batch";
        fs::create_directories(folder);
        const Run run = run_calmora(calmora, jobs, sources, folder);
        fs::remove_all(folder);
        return run;
    };
    const calm::MediaInfo light = probed(cached_light_clip(self.parent_path() / "cache"));
    std::vector<double> job_ratio, analysis_ratio, batch_ratio, serial_ratio, light_ratio,
        check_share;
    std::vector<double> job, direct_job, analysis, direct_analysis, batch, serial, direct_batch,
        light_job, direct_light, check;
    bool identical = true;
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            bool ok = true;
            if ((side + r) % 2 == 0) {
                job.push_back(run_job(b, one, target, cores, false, ok));
                analysis.push_back(run_job(b, one, target, cores, true, ok));
                const Run run = batch_run(2);
                batch.push_back(run.wall);
                const Run one_at_a_time = batch_run(1);
                serial.push_back(one_at_a_time.wall);
                ok = ok && run.wall > 0 && one_at_a_time.wall > 0;
                light_job.push_back(
                    run_job(b, light, (out / "light.mp4").string(), cores, false, ok));
                // The check alone, on the job's copy, as the job runs it.
                const auto t0 = Clock::now();
                std::string code;
                std::atomic<bool> never{false};
                ok = ok && calm::check_copy({b.env, ffmpeg, passes.string(), never},
                                            calm::planned_copy(one, target, 0), target, code);
                check.push_back(seconds_since(t0));
            } else {
                const calm::Parameters params;
                direct_analysis.push_back(run_direct(
                    calm::analysis_command(ffmpeg, one, params).argv(), passes.string()));
                direct_job.push_back(
                    direct_analysis.back() +
                    run_direct(
                        calm::transform_command(ffmpeg, one, (passes / "t.mp4").string(), params)
                            .argv(),
                        passes.string()));
                direct_batch.push_back(run_passes(ffmpeg, media, passes));
                direct_light.push_back(
                    run_direct(calm::analysis_command(ffmpeg, light, params).argv(),
                               passes.string()) +
                    run_direct(
                        calm::transform_command(ffmpeg, light, (passes / "l.mp4").string(), params)
                            .argv(),
                        passes.string()));
            }
            if (!ok)
                std::printf("round %d: a run failed\n", r);
        }
        job_ratio.push_back(job.back() / direct_job.back());
        analysis_ratio.push_back(analysis.back() / direct_analysis.back());
        batch_ratio.push_back(batch.back() / direct_batch.back());
        serial_ratio.push_back(serial.back() / direct_batch.back());
        light_ratio.push_back(light_job.back() / direct_light.back());
        check_share.push_back(check.back() / job.back());
        std::printf("round %d: job %.2f s / direct %.2f s; analysis %.2f s / direct %.2f s; "
                    "batch -j 2 %.2f s, -j 1 %.2f s / direct %.2f s\n",
                    r, job.back(), direct_job.back(), analysis.back(), direct_analysis.back(),
                    batch.back(), serial.back(), direct_batch.back());
    }
    // The split job's output against one whose analysis ran once.
    bool ok = true;
    run_job(b, one, target, cores, false, ok);
    run_job(b, one, unsplit_target, 1, false, ok);
    const std::string split_hashes = frame_hashes(target);
    identical = ok && !split_hashes.empty() && split_hashes == frame_hashes(unsplit_target);

    std::printf("clip: 1920x1080, 10 s, with audio; %d cores; %d rounds\n", cores, rounds);
    std::printf("one job / the two passes run directly: %.2f s / %.2f s, ratio %.3f "
                "(target <= 0.80)\n",
                median(job), median(direct_job), median(job_ratio));
    std::printf("analysis pass / one direct analysis run: %.2f s / %.2f s, ratio %.3f "
                "(target <= 0.65)\n",
                median(analysis), median(direct_analysis), median(analysis_ratio));
    std::printf("three clips with --fix -j 2 / six direct passes: %.2f s / %.2f s, ratio %.3f "
                "(target <= 0.75)\n",
                median(batch), median(direct_batch), median(batch_ratio));
    std::printf("three clips with --fix -j 1 / six direct passes: %.2f s / %.2f s, ratio %.3f "
                "(for comparison)\n",
                median(serial), median(direct_batch), median(serial_ratio));
    std::printf("short light clip: one job / the two passes run directly: %.2f s / %.2f s, "
                "ratio %.3f (target <= 1.02)\n",
                median(light_job), median(direct_light), median(light_ratio));
    std::printf(
        "the check of the steadied copy / one job: %.3f s / %.2f s, %.2f %% (target < 1 %%)\n",
        median(check), median(job), 100 * median(check_share));
    std::printf("outputs of split and unsplit jobs (framemd5, every stream): %s\n",
                identical ? "identical" : "DIFFERENT");
    return identical ? 0 : 1;
}
