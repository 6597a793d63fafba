#include "shaky_clip.h"

#include "run_program.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace calm::test {

namespace fs = std::filesystem;

namespace {

std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The region searched by block matching: the centre half, kept far enough
// from the edges for every tried shift.
struct Region
{
    int x0, x1, y0, y1;
};

constexpr int search_range = 32;

Region centre(const Frames& f, int margin)
{
    return {std::max(margin, f.width / 4), std::min(f.width - margin, 3 * f.width / 4),
            std::max(margin, f.height / 4), std::min(f.height - margin, 3 * f.height / 4)};
}

} // namespace

std::string ffmpeg_path()
{
    return CALM_FFMPEG;
}

std::string ffprobe_path()
{
    return (fs::path(CALM_FFMPEG).parent_path() / "ffprobe").string();
}

bool make_shaky_clip(const fs::path& file, const ClipSpec& shape, std::string* log)
{
    // The texture is larger than the frame by a margin the jitter never leaves.
    const int margin = 2 * shape.jitter + shape.sway + shape.wobble + 8;
    const int tw = shape.width + 2 * margin;
    const int th = shape.height + 2 * margin;
    const int frames = shape.fps * shape.seconds;
    const double a = shape.jitter;
    const double b = shape.jitter / 2.0;
    const std::string n = std::to_string(frames);
    const std::string rate = std::to_string(shape.fps);
    const std::string at = std::to_string(margin);
    const std::string wobble = std::to_string(shape.wobble);
    const std::string x = at + "+" + number(a) + "*sin(n*1.7)+" + number(b) + "*sin(n*2.9)+" +
                          std::to_string(shape.sway) + "*sin(PI*n/" + n + ")+" + wobble +
                          "*sin(PI*n/10)";
    const std::string y = at + "+" + number(a) + "*sin(n*2.3)+" + number(b) + "*sin(n*3.7)+" +
                          std::to_string(shape.sway) + "*sin(PI*n/" + n + ")+" + wobble +
                          "*cos(PI*n/12)";
    const std::string video =
        "life=s=" + std::to_string(std::max(8, tw / 6)) + "x" +
        std::to_string(std::max(8, th / 6)) + ":rate=" + rate +
        ":ratio=0.5:seed=7:mold=0:life_color=white:death_color=black,"
        "trim=end_frame=1,scale=" +
        std::to_string(tw) + "x" + std::to_string(th) +
        ":flags=bicubic,format=rgb24,loop=loop=-1:size=1,trim=end_frame=" + n + ",setpts=N/(" +
        rate + "*TB),crop=" + std::to_string(shape.width) + ":" + std::to_string(shape.height) +
        ":x='" + x + "':y='" + y + "',format=yuv420p";
    const std::string audio = "sine=frequency=440:duration=" + std::to_string(shape.seconds);
    // libx264 refuses odd 4:2:0 sizes; MPEG-4 part 2 takes them.
    const bool even = shape.width % 2 == 0 && shape.height % 2 == 0;
    std::vector<std::string> args = {"-hide_banner", "-y", "-f",    "lavfi", "-i",
                                     video,          "-f", "lavfi", "-i",    audio};
    if (even)
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast"});
    else
        args.insert(args.end(), {"-c:v", "mpeg4", "-q:v", "4"});
    args.insert(args.end(), {"-c:a", "aac", "-shortest", file.string()});
    const Ran r = run_program(ffmpeg_path(), args);
    if (log)
        *log = r.err;
    return r.ok && fs::exists(file);
}

VideoFacts probe_video(const fs::path& file)
{
    const Ran r = run_program(
        ffprobe_path(), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                         "stream=width,height,nb_read_frames,r_frame_rate,bit_rate:"
                         "format=duration,bit_rate",
                         "-of", "flat", file.string()});
    VideoFacts facts;
    auto ends_with = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // Lines such as: streams.stream.0.width=320  format.duration="3.000000"
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        std::erase(value, '"');
        if (ends_with(key, ".width"))
            facts.width = std::atoi(value.c_str());
        else if (ends_with(key, ".height"))
            facts.height = std::atoi(value.c_str());
        else if (ends_with(key, ".nb_read_frames"))
            facts.frames = std::atoi(value.c_str());
        else if (ends_with(key, ".r_frame_rate")) {
            const auto slash = value.find('/');
            const double den =
                slash == std::string::npos ? 0 : std::atof(value.c_str() + slash + 1);
            if (den != 0)
                facts.fps = std::atof(value.c_str()) / den;
        } else if (key == "format.duration")
            facts.duration = std::atof(value.c_str());
        else if (key == "format.bit_rate")
            facts.bit_rate = std::atoll(value.c_str());
        else if (key.rfind("streams.", 0) == 0 && ends_with(key, ".bit_rate"))
            facts.video_bit_rate = std::atoll(value.c_str());
    }
    return facts;
}

Frames read_frames(const fs::path& file, int width, int height)
{
    const Ran r = run_program(ffmpeg_path(), {"-v", "error", "-i", file.string(), "-f", "rawvideo",
                                              "-pix_fmt", "gray", "-"});
    Frames f;
    f.width = width;
    f.height = height;
    const auto size = static_cast<std::size_t>(std::max(0, width)) *
                      static_cast<std::size_t>(std::max(0, height));
    if (size == 0)
        return f;
    for (std::size_t at = 0; at + size <= r.out.size(); at += size)
        f.luma.emplace_back(r.out.begin() + at, r.out.begin() + at + size);
    return f;
}

namespace {

// The whole-frame shift from frame a to frame b, by block matching the centre.
double shift_between(const Frames& frames, const std::vector<unsigned char>& a,
                     const std::vector<unsigned char>& b)
{
    const Region c = centre(frames, search_range);
    const int w = frames.width;
    long long best = std::numeric_limits<long long>::max();
    int best_dx = 0, best_dy = 0;
    for (int dy = -search_range; dy <= search_range; ++dy)
        for (int dx = -search_range; dx <= search_range; ++dx) {
            long long sad = 0;
            for (int y = c.y0; y < c.y1; y += 4)
                for (int x = c.x0; x < c.x1; x += 4)
                    sad += std::abs(a[y * w + x] - b[(y + dy) * w + x + dx]);
            // Ties go to the smaller shift, so a still frame shows none.
            if (sad < best ||
                (sad == best && dx * dx + dy * dy < best_dx * best_dx + best_dy * best_dy)) {
                best = sad;
                best_dx = dx;
                best_dy = dy;
            }
        }
    return std::hypot(best_dx, best_dy);
}

} // namespace

double mean_global_motion(const Frames& frames)
{
    if (frames.luma.size() < 2)
        return 0;
    double total = 0;
    for (std::size_t i = 1; i < frames.luma.size(); ++i)
        total += shift_between(frames, frames.luma[i - 1], frames.luma[i]);
    return total / static_cast<double>(frames.luma.size() - 1);
}

double mean_offset_from_first(const Frames& frames)
{
    if (frames.luma.size() < 2)
        return 0;
    double total = 0;
    for (std::size_t i = 1; i < frames.luma.size(); ++i)
        total += shift_between(frames, frames.luma[0], frames.luma[i]);
    return total / static_cast<double>(frames.luma.size() - 1);
}

int frames_with_black_edge(const Frames& frames)
{
    // Dark enough for black after encoding and sharpening; the texture's own
    // dark cells never fill a whole line.
    constexpr int dark = 32;
    const int w = frames.width;
    const int h = frames.height;
    int count = 0;
    for (const auto& luma : frames.luma) {
        auto dark_line = [&](int start, int step, int n) {
            for (int i = 0; i < n; ++i)
                if (luma[static_cast<std::size_t>(start + i * step)] > dark)
                    return false;
            return true;
        };
        if (dark_line(0, 1, w) || dark_line((h - 1) * w, 1, w) || dark_line(0, w, h) ||
            dark_line(w - 1, w, h))
            ++count;
    }
    return count;
}

double mean_frame_difference(const Frames& frames)
{
    if (frames.luma.size() < 2)
        return 0;
    const Region c = centre(frames, 0);
    const int w = frames.width;
    double total = 0;
    for (std::size_t i = 1; i < frames.luma.size(); ++i) {
        long long sum = 0, count = 0;
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x, ++count)
                sum += std::abs(frames.luma[i - 1][y * w + x] - frames.luma[i][y * w + x]);
        total += static_cast<double>(sum) / static_cast<double>(count);
    }
    return total / static_cast<double>(frames.luma.size() - 1);
}

} // namespace calm::test
