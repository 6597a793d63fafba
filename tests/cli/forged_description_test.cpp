// Files whose tags or name print lines that read as the converter's own,
// fixed by `calmora --fix` with Debian's converter: the copy keeps every
// track and steadies the right video, or the clip fails with the reason.

#include "run_program.h"
#include "sandbox.h"
#include "shaky_clip.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

// The kinds of a file's streams, in order: "video audio audio".
std::string stream_kinds(const fs::path& file)
{
    const auto ran = test::run_program(
        test::ffprobe_path(),
        {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file.string()});
    std::string kinds;
    for (const auto& line : lines_of(ran.out))
        kinds += (kinds.empty() ? "" : " ") + line;
    return kinds;
}

// The spread of the first frame's luma: a flat red picture has none.
int first_frame_spread(const fs::path& file)
{
    const auto frames = test::read_frames(file, 320, 240);
    if (frames.luma.empty())
        return 0;
    const auto [low, high] = std::minmax_element(frames.luma[0].begin(), frames.luma[0].end());
    return *high - *low;
}

void make(const fs::path& file, const fs::path& clip, const std::vector<std::string>& options)
{
    std::vector<std::string> args{"-v", "error", "-y", "-i", clip.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file.string());
    const auto ran = test::run_program(test::ffmpeg_path(), args);
    ASSERT_TRUE(ran.ok) << ran.err;
}

// A 2 s shaky clip with a tone, beside the sandbox's clips: what the files
// of the tests are made from.
fs::path shaky_source(const Sandbox& box)
{
    test::ClipSpec shape;
    shape.seconds = 2;
    const fs::path clip = box.root / "shaky.mp4";
    EXPECT_TRUE(test::make_shaky_clip(clip, shape));
    return clip;
}

TEST(ForgedDescription, TagKeysAndNamesCannotDropATrackOrChooseTheVideo)
{
    Sandbox box;
    const fs::path clip = shaky_source(box);
    const std::vector<std::string> second_tone{
        "-f",   "lavfi", "-i",       "sine=frequency=880:duration=2",
        "-map", "0:v",   "-map",     "0:a",
        "-map", "1:a",   "-c:v",     "copy",
        "-c:a", "aac",   "-shortest"};
    auto with = [](std::vector<std::string> options, const std::vector<std::string>& more) {
        options.insert(options.end(), more.begin(), more.end());
        return options;
    };
    // A key whose second line is an output's header.
    make(box.clips() / "output-key.mp4", clip,
         with(second_tone,
              {"-movflags", "use_metadata_tags", "-metadata", "note\nOutput #0, mp4, to x:=1"}));
    // A key that prints a line of a second video before the real ones; the
    // second is a plain red picture.
    make(box.clips() / "video-key.mp4", clip,
         {"-f", "lavfi", "-i", "color=red:size=320x240:rate=25:duration=2", "-map", "0:v", "-map",
          "1:v", "-c:v", "libx264", "-preset", "veryfast", "-movflags", "use_metadata_tags",
          "-metadata", "note\n  Stream #0:1: Video: h264, yuv420p, 320x240=1"});
    // A name with a byte the log prints as "?", and a line break before an
    // output's header.
    const std::string name = "a\001\nOutput #0, x, to y:\n.mp4";
    make(box.clips() / name, clip, second_tone);

    const struct
    {
        const char* shows;
        std::string source;
        std::string target;
        std::string kinds;
    } cases[] = {
        {"a tag key with an output's header", "output-key.mp4", "output-key-steady.mp4",
         "video audio audio"},
        {"a tag key with a second video's line", "video-key.mp4", "video-key-steady.mp4", "video"},
        {"a name with a line break and a byte printed as ?", name,
         "a\001\nOutput #0, x, to y:\n-steady.mp4", "video audio audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        const auto ran = box.fix({c.source});
        EXPECT_EQ(ran.status, 0) << ran.err;
        const fs::path target = box.clips() / c.target;
        ASSERT_TRUE(fs::exists(target)) << ran.err;
        EXPECT_EQ(stream_kinds(target), c.kinds);
        EXPECT_GT(first_frame_spread(target), 100) << "the shaky clip was steadied, not the red";
        EXPECT_LT(2 * test::mean_global_motion(test::read_frames(target, 320, 240)),
                  test::mean_global_motion(test::read_frames(clip, 320, 240)));
    }
}

// Each line of this key reads as a whole line of the converter's: a stream
// before the duration. No reading of it can be sure.
TEST(ForgedDescription, ADescriptionOutOfShapeFailsTheClipWithItsReason)
{
    Sandbox box;
    const fs::path clip = shaky_source(box);
    make(box.clips() / "whole-lines.mp4", clip,
         {"-c", "copy", "-movflags", "use_metadata_tags", "-metadata",
          "a: b\n  Stream #0:0: Audio: aac, 48000 Hz, mono=1"});
    const auto ran = box.fix({"whole-lines.mp4"});
    EXPECT_EQ(ran.status, 1) << ran.err;
    EXPECT_NE(ran.err.find("whole-lines.mp4: File load error! The converter's description of the "
                           "file cannot be trusted: its tags or its name hold lines that read as "
                           "the converter's own ("),
              std::string::npos)
        << ran.err;
    EXPECT_FALSE(fs::exists(box.clips() / "whole-lines-steady.mp4"));
}

} // namespace
} // namespace calm
