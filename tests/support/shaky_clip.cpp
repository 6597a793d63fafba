/*
 * Builds ffmpeg and ffprobe command lines for the test clips and for checking results, runs them
 * with run_program, and reads what they print. make_shaky_clip turns a ClipSpec into lavfi sources
 * and an encoder choice, probe_video parses ffprobe's flat output into VideoFacts, and read_frames
 * cuts a raw gray stream into frames of the given size. ffprobe is taken from the folder that
 * CALM_FFMPEG names.
 */
#include "shaky_clip.h"

#include "run_program.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace calm::test {

namespace fs = std::filesystem;

namespace {

// Uses the stream's default format, so 3.0 prints as 3, which keeps the filter expressions short.
std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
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
    // With the defaults (jitter 6, no sway or wobble) the margin is 20 and the texture 360x280 for
    // a 320x240 frame; the two jitter terms reach at most 6+3=9 pixels.
    const int tw = shape.width + 2 * margin;
    const int th = shape.height + 2 * margin;
    // 25 fps for 3 seconds gives 75 frames, which also sets the trim and the sway's period.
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
    // The pattern is made at a sixth of the texture size, at least 8 each way; its first frame
    // alone is scaled up, looped, cut to the frame count with timestamps from N, then cropped at
    // the moving corner and made 4:2:0.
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
    // -shortest ends the file with the shorter of the two streams.
    args.insert(args.end(), {"-c:a", "aac", "-shortest", file.string()});
    const Ran r = run_program(ffmpeg_path(), args);
    if (log)
        *log = r.err;
    // Success needs a zero exit code and the output file on disk.
    return r.ok && fs::exists(file);
}

VideoFacts probe_video(const fs::path& file)
{
    const Ran r = run_program(
        ffprobe_path(), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                         "stream=width,height,nb_read_frames,r_frame_rate,bit_rate:"
                         "format=duration,bit_rate",
                         "-of", "flat", file.string()});
    // Any field the output does not name stays 0, so a failed probe gives all zeros.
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
        // The format's bit rate is matched by its whole key before the stream test, which also
        // needs the streams. prefix, so the two rates stay apart.
        if (ends_with(key, ".width"))
            facts.width = std::atoi(value.c_str());
        else if (ends_with(key, ".height"))
            facts.height = std::atoi(value.c_str());
        else if (ends_with(key, ".nb_read_frames"))
            facts.frames = std::atoi(value.c_str());
        else if (ends_with(key, ".r_frame_rate")) {
            // The rate is a fraction such as 25/1, giving 25; without a slash or with a zero
            // denominator fps stays 0.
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
    // Gray output has one byte per pixel, so 320x240 gives 76800 bytes a frame; a negative size
    // counts as zero and gives no frames.
    const auto size = static_cast<std::size_t>(std::max(0, width)) *
                      static_cast<std::size_t>(std::max(0, height));
    if (size == 0)
        return f;
    // Only whole frames are taken and a short tail is dropped; nothing scales, so the size given
    // must be the decoded one.
    for (std::size_t at = 0; at + size <= r.out.size(); at += size)
        f.luma.emplace_back(r.out.begin() + at, r.out.begin() + at + size);
    return f;
}

} // namespace calm::test
