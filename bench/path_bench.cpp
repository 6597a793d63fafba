// The steady path's planning on a long clip: a 10-minute 1920x1080 clip at
// 30 frames a second (18 000 frames), its analysis made of the bench clip's
// own (each frame's fields as vid.stab wrote them, the clip's frames over
// and over). Reports the planning's time (median of the rounds) against the
// time of the two passes run directly on such a clip (measured on the bench
// clip and scaled by the number of frames), and the memory it took.
// Usage: bench_path [rounds], 3 unless given

#include "bench_support.h"
#include "core/path/steady_path.h"

#include <fstream>
#include <iterator>
#include <sstream>

using namespace calm::bench;

namespace {

constexpr int long_clip_frames = 18000;

// Peak resident memory of this process so far, in MB (VmHWM).
double peak_memory_mb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

// The frame lines of an analysis ("Frame N (List ...)"), without "Frame N ".
std::vector<std::string> frame_lists(const std::string& text)
{
    std::vector<std::string> lists;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Frame ", 0) == 0)
            lists.push_back(line.substr(line.find(" (") + 1));
    return lists;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path clip = cached_clip(self.parent_path() / "cache");
    const fs::path work = temp_folder("calm-bench-path");
    const std::string trf = (work / "calm.trf").string();

    const calm::test::VideoFacts facts = calm::test::probe_video(clip);
    const double analysis = run_direct(
        {CALM_FFMPEG, "-i", clip.string(), "-y", "-vf",
         "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:result=" + trf, "-f",
         "null", "-"});
    const double transform =
        run_direct({CALM_FFMPEG, "-i", clip.string(), "-y", "-vf",
                    "vidstabtransform=input=" + trf + ":smoothing=10,unsharp=5:5:1.0:5:5:0.0",
                    (work / "out.mp4").string()});
    std::ifstream in(trf, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto lists = frame_lists(text);
    if (facts.frames < 2 || lists.size() < 2) {
        std::printf("the bench clip's analysis failed\n");
        fs::remove_all(work);
        return 1;
    }

    // The long clip's analysis, written as the analysis pass writes it.
    const std::string long_file = (work / "long.trf").string();
    std::size_t fields = 0, bytes = 0;
    {
        std::ofstream out(long_file, std::ios::binary);
        const std::string head = text.substr(0, text.find("Frame 1 "));
        out << head;
        bytes += head.size();
        for (int n = 0; n < long_clip_frames; ++n) {
            const std::string& list = lists[n == 0 ? 0 : 1 + (n - 1) % (lists.size() - 1)];
            fields += static_cast<std::size_t>(std::count(list.begin(), list.end(), 'L')) - 1;
            const std::string line = "Frame " + std::to_string(n + 1) + " " + list + "\n";
            out << line;
            bytes += line.size();
        }
    }

    const double memory_before = peak_memory_mb();
    std::vector<double> times;
    calm::SteadyPath path;
    for (int r = 0; r < rounds; ++r) {
        std::string reason;
        const auto t0 = Clock::now();
        std::ifstream analysis(long_file, std::ios::binary);
        const auto planned =
            calm::plan_steady_path(analysis, {facts.width, facts.height}, {}, reason);
        times.push_back(seconds_since(t0));
        if (!planned) {
            std::printf("planning failed: %s\n", reason.c_str());
            return 1;
        }
        path = *planned;
    }
    const double memory = peak_memory_mb() - memory_before;
    fs::remove_all(work);
    const double job = (analysis + transform) / facts.frames * long_clip_frames;
    const double plan = median(times);
    std::printf("steady path over %d frames of %dx%d (%.0f fields a frame, analysis %.1f MB):\n",
                long_clip_frames, facts.width, facts.height,
                static_cast<double>(fields) / long_clip_frames, static_cast<double>(bytes) / 1e6);
    std::printf("  planning %.2f s (median of %d), the two passes on such a clip about %.0f s: "
                "%.2f %% of the job (target: under 2 %%)\n",
                plan, rounds, job, 100 * plan / job);
    std::printf("  memory the planning took: %.0f MB (target: under 200 MB); crop %.3f\n", memory,
                path.crop);
    return 0;
}
