// `calmora --fix` on three clips against the same six passes run directly
// one after another: with -j 2 (the next analysis beside the current
// transform) and with -j 1, and Calmora's own CPU time during the batch.
// The program runs as it would from a terminal on a machine without a
// display: DISPLAY unset, the XDG folders fresh for each run, so no clip is
// served from the analysis cache. The three sides rotate from round to round
// and each ratio is the median of the rounds' own: a shared host's speed
// drifts over minutes, more than between runs of one round.
// Usage: bench_batch [rounds], 3 unless given

#include "batch_support.h"
#include "core/media/probe.h"

using namespace calm::bench;

namespace {

constexpr int clips = 3;

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path clip = cached_clip(self.parent_path() / "cache");
    const fs::path calmora = self.parent_path().parent_path() / "bin/calmora";
    const std::string ffmpeg = CALM_FFMPEG;

    const fs::path root = temp_folder("calm-batch");
    calm::Environment env;
    env.program_folder = calmora.parent_path().string() + "/";
    env.system_folder = (calmora.parent_path().parent_path() / "lib/calmora").string();
    std::vector<std::string> sources;
    std::vector<calm::MediaInfo> media;
    for (const char* name : {"first", "second", "third"}) {
        const fs::path copy = root / (std::string(name) + ".mp4");
        fs::copy_file(clip, copy);
        sources.push_back(copy.string());
        calm::MediaInfo m;
        std::string code;
        if (!calm::probe_media(code, copy.string(), m, env)) {
            std::fprintf(stderr, "probe of %s failed: %s\n", copy.c_str(), code.c_str());
            return 1;
        }
        m.filename = copy.string();
        media.push_back(m);
    }

    std::vector<double> j2, j1, direct, cpu_share, check_share, j2_ratio, j1_ratio;
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 3; ++side) {
            const fs::path out = root / "out";
            fs::create_directories(out);
            switch ((side + r) % 3) {
            case 0:
            case 1: {
                const int jobs = (side + r) % 3 == 0 ? 2 : 1;
                const Run run = run_calmora(calmora, jobs, sources, out);
                (jobs == 2 ? j2 : j1).push_back(run.wall);
                cpu_share.push_back(run.own_cpu / run.wall);
                check_share.push_back(run.check_cpu / run.wall);
                std::printf("round %d: calmora -j %d %.2f s, own CPU %.2f s (check %.2f s)\n", r,
                            jobs, run.wall, run.own_cpu, run.check_cpu);
                break;
            }
            default:
                direct.push_back(run_passes(ffmpeg, media, out));
                std::printf("round %d: six passes directly %.2f s\n", r, direct.back());
            }
            fs::remove_all(out);
        }
        j2_ratio.push_back(j2.back() / direct.back());
        j1_ratio.push_back(j1.back() / direct.back());
    }
    fs::remove_all(root);

    std::printf("clips: 3 x 1920x1080, 10 s, with audio; %d rounds\n", rounds);
    std::printf("calmora --fix -j 2 / direct: %.2f s / %.2f s, ratio %.3f (target <= 0.75)\n",
                median(j2), median(direct), median(j2_ratio));
    std::printf("calmora --fix -j 1 / direct: %.2f s / %.2f s, ratio %.3f (target <= 1.02)\n",
                median(j1), median(direct), median(j1_ratio));
    std::printf("Calmora's own CPU during a batch: %.2f %% of the wall time (check %.2f %%; "
                "target <= 1 %%)\n",
                100 * median(cpu_share), 100 * median(check_share));
    return 0;
}
