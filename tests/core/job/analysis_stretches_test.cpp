/*
 * Checks how the analysis is cut into stretches that run at once. parse_frame_times reads the
 * converter's per-packet listing into a time base and the shown frames' times in showing order.
 * constant_rate, seek_text_before and plan_stretches build on those times to cut the clip into
 * overlapping stretches, each with a seek text. stretch_command turns one stretch into a converter
 * command line, and first_frame_seconds reads the first frame's time back from the tagged branch
 * that command adds.
 */
#include "core/job/analysis_stretches.h"
#include "core/job/frame_times.h"
#include "core/media/media_streams.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

// A listing as the converter writes it, frames in decoding order (with
// B-frames the times jump back and forth).
std::string listing(const std::string& base, const std::vector<long long>& times)
{
    // The "#tb 0:" header gives the time base, and in each packet line the third field is the time
    // the parser keeps, here t.
    std::string text =
        "#software: Lavf59.27.100\n#tb 0: " + base + "\n#media_type 0: video\n#codec_id 0: h264\n";
    for (long long t : times)
        text += "0,      -1024,    " + std::to_string(t) + ",      512,    14021, 0x1ab2be19\n";
    return text;
}

// Time base 1/per_second with one frame every step; the defaults give 512/12800 s, that is 25
// frames a second.
FrameTimes steady(int frames, long long step = 512, long long per_second = 12800)
{
    FrameTimes f{1, per_second, {}};
    for (int i = 0; i < frames; ++i)
        f.times.push_back(i * step);
    return f;
}

TEST(FrameTimes, ReadsTheListingInShowingOrder)
{
    // Read in decoding order, the times come back sorted.
    const auto read = parse_frame_times(listing("1/12800", {0, 2048, 1024, 512, 1536}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->base_numerator, 1);
    EXPECT_EQ(read->base_denominator, 12800);
    EXPECT_EQ(read->times, (std::vector<long long>{0, 512, 1024, 1536, 2048}));
    EXPECT_TRUE(constant_rate(*read));

    struct Case
    {
        const char* shows;
        std::string text;
    };
    // The packet without a time holds the smallest 64-bit value, spelt as minus the largest minus
    // one because that literal cannot be written directly.
    const Case cases[] = {
        {"no time base", "0,  0,  0,  512,  14021, 0x1ab2be19\n"},
        {"a time base of zero", listing("1/0", {0, 512})},
        {"a packet without a time", listing("1/12800", {0, -9223372036854775807LL - 1})},
        {"a second stream", listing("1/12800", {0}) + "1,  0,  0,  512,  14, 0x1ab2be19\n"},
        {"a line cut short", listing("1/12800", {0}) + "0,  512,  512\n"},
        {"no frames", listing("1/12800", {})},
        {"the converter's banner", "ffmpeg version 5.1.6\nconfiguration: --prefix=/usr\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parse_frame_times(c.text)) << c.shows;
}

// A clip cut without re-encoding at 0.5 s: the packets before the cut are
// flagged for discarding (F=0x4, with the key frame's F=0x1) and the
// decoder never shows them.
TEST(FrameTimes, CountsOnlyTheFramesTheDecoderShows)
{
    // The first two packets carry 0x4 in their flags and are left out. The four after them, with
    // flags 0 or 0x1, give times 0 to 1536.
    std::string text = "#tb 0: 1/12800\n"
                       "0,      -7680,      -6656,      512,    14728, 0x30c52cc3, F=0x5\n"
                       "0,      -7168,      -4608,      512,      273, 0x25b18029, F=0x4\n";
    for (int i = 0; i < 4; ++i)
        text += "0, " + std::to_string(i * 512 - 512) + ", " + std::to_string(i * 512) +
                ", 512, 818, 0x71b88cde, F=0x" + (i == 2 ? "1" : "0") + "\n";
    const auto read = parse_frame_times(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->times, (std::vector<long long>{0, 512, 1024, 1536}));
    // A single unreadable flags field rejects the whole listing.
    EXPECT_FALSE(parse_frame_times(text + "0, 2048, 2048, 512, 818, 0x71b88cde, F=junk\n"))
        << "flags that cannot be read";
}

TEST(FrameTimes, ConstantRateAllowsOnlyTheRoundingOfItsTimeBase)
{
    struct Case
    {
        const char* shows;
        std::vector<long long> times;
        bool constant;
    };
    // Steps of 33 and 34 units round one steady rate and still count as constant. A gap, an uneven
    // step, a repeated time or a single frame do not.
    const Case cases[] = {
        {"25 frames a second", {0, 512, 1024, 1536}, true},
        {"30000/1001 in milliseconds", {0, 33, 67, 100, 133, 167}, true},
        {"a frame missing", {0, 512, 1536, 2048}, false},
        {"a frame shown twice as long then caught up", {0, 512, 1300, 1536}, false},
        {"two frames at one time", {0, 512, 512, 1024}, false},
        {"a single frame", {0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(constant_rate(FrameTimes{1, 12800, c.times}), c.constant) << c.shows;
}

TEST(FrameTimes, SeeksHalfwayBeforeTheFrame)
{
    const auto frames = steady(250);
    // Frame 97 sits at 97 × 512 / 12800 = 3.88 s; halfway back from it, 96.5 × 512 / 12800 gives
    // 3.86, printed with six decimals.
    EXPECT_EQ(seek_text_before(frames, 97), "3.860000");
    EXPECT_EQ(seek_text_before(frames, 1), "0.020000");
    // With a time base of 1001/30000, frame 3 gives 2.5 × 1001 / 30000 = 0.0834166…, rounded to
    // 0.083417.
    EXPECT_EQ(seek_text_before(FrameTimes{1001, 30000, {0, 1, 2, 3}}, 3), "0.083417");
    EXPECT_FALSE(seek_text_before(frames, 0)) << "the clip's start needs no seek";
    EXPECT_FALSE(seek_text_before(frames, 250)) << "past the last frame";
    // Halfway before the frame at -200 lies at -250 units, -2.5 s.
    EXPECT_FALSE(seek_text_before(FrameTimes{1, 100, {-300, -200, -100}}, 1))
        << "a time before the clip's start";
}

TEST(AnalysisStretches, PlanSplitsByRunsAndLength)
{
    struct Case
    {
        const char* shows;
        FrameTimes frames;
        int runs;
        std::vector<AnalysisStretch> expected;
    };
    FrameTimes uneven = steady(250);
    // One frame moved by 200 units breaks the constant rate, so the clip is not split.
    uneven.times[100] += 200;
    // Two runs over 250 frames cut at 125, and the second stretch starts 8 frames earlier at 117,
    // seeking at 116.5 × 0.04 = 4.66 s. Four runs cut at 62, 125 and 187 with the same lead.
    const Case cases[] = {
        {"one run", steady(250), 1, {{0, 250, ""}}},
        {"two runs over 10 s", steady(250), 2, {{0, 125, ""}, {117, 250, "4.660000"}}},
        {"four runs over 10 s",
         steady(250),
         4,
         {{0, 62, ""}, {54, 125, "2.140000"}, {117, 187, "4.660000"}, {179, 250, "7.140000"}}},
        {"sixteen cores over a long clip use eight", steady(2500), 16, {}},
        {"a 3.9 s clip is too short for two", steady(97), 2, {{0, 97, ""}}},
        {"a 6 s clip takes three of four runs", steady(150), 4, {}},
        {"a variable frame rate runs once", uneven, 2, {{0, 250, ""}}},
    };
    for (const auto& c : cases) {
        const auto plan = plan_stretches(c.frames, c.runs);
        // Cases with an empty expected list are held only to the shared rules below and to the
        // counts at the end.
        if (!c.expected.empty()) {
            ASSERT_EQ(plan.size(), c.expected.size()) << c.shows;
            for (std::size_t i = 0; i < plan.size(); ++i) {
                EXPECT_EQ(plan[i].first_frame, c.expected[i].first_frame) << c.shows << " " << i;
                EXPECT_EQ(plan[i].end_frame, c.expected[i].end_frame) << c.shows << " " << i;
                EXPECT_EQ(plan[i].seek, c.expected[i].seek) << c.shows << " " << i;
            }
        }
        // Whatever the count, the stretches follow one another with the
        // lead and end at the clip's last frame.
        ASSERT_FALSE(plan.empty()) << c.shows;
        EXPECT_EQ(plan.front().first_frame, 0) << c.shows;
        EXPECT_EQ(plan.back().end_frame, static_cast<long long>(c.frames.times.size())) << c.shows;
        // The seam lead, 8 frames by the cases above, overlaps each stretch with the end of the
        // one before.
        for (std::size_t i = 1; i < plan.size(); ++i)
            EXPECT_EQ(plan[i].first_frame, plan[i - 1].end_frame - seam_lead) << c.shows;
    }
    // Sixteen runs over 100 s give eight stretches, and four runs over 6 s give three.
    EXPECT_EQ(plan_stretches(steady(2500), 16).size(), 8u);
    EXPECT_EQ(plan_stretches(steady(150), 4).size(), 3u);
}

TEST(AnalysisStretches, EachStretchRunsTheWholePassFiltersOverItsFrames)
{
    MediaInfo media;
    media.filename = "/v/my clip -ss 1.mp4";
    media.width = "321";
    media.height = "240";
    const Parameters parameters;
    const AnalysisStretch middle{117, 187, "4.660000", 4660000};
    // The branch trims a copy to one frame and passes it through showinfo, tagged with the given
    // id, into a null sink, while the other copy runs the analysis.
    const std::string branch = "split[calm][first];[first]trim=end_frame=1,showinfo@0badf00d,"
                               "nullsink;[calm]";
    const auto line =
        stretch_command("/p/client.exe", media, parameters, middle, 2, false, "0badf00d");
    // The -ss before -i seeks the input, trim=end_frame=70 keeps 187 − 117 frames, and the result
    // file carries the stretch index, 2.
    EXPECT_EQ(
        line.argv(),
        (std::vector<std::string>{
            "/p/client.exe", "-ss", "4.660000", "-i", "/v/my clip -ss 1.mp4", "-an", "-sn", "-dn",
            "-y", "-vf",
            branch + "trim=end_frame=70,crop=trunc(iw/2)*2:trunc(ih/2)*2,vidstabdetect=shakiness="
                     "5:accuracy=15:stepsize=6:mincontrast=0.3:result=calm-2.trf",
            "-f", "null", "-"}));
    const auto first =
        stretch_command("/p/client.exe", media, parameters, {0, 125, "", 0}, 0, false, "0badf00d");
    // An empty seek adds no -ss, so -i follows the program directly.
    EXPECT_EQ(first.argv()[1], "-i") << "the first stretch starts at the clip's start";
    const auto last =
        stretch_command("/p/client.exe", media, parameters, middle, 2, true, "0badf00d");
    // A last stretch has no trim, so the branch is followed straight by the crop.
    EXPECT_EQ(last.argv()[10].rfind(branch + "crop=", 0), 0u) << "the last stretch runs to the end";
    // The first video is an attached picture; the video the job steadies is stream 1.
    media.streams =
        parse_media_streams("Input #0, mov, from 'a':\n"
                            "  Stream #0:0: Video: png, rgb24(pc), 600x600 (attached pic)\n"
                            "  Stream #0:1: Video: h264 (High), yuv420p, 321x240\n");
    const auto covered =
        stretch_command("/p/client.exe", media, parameters, middle, 2, false, "0badf00d").argv();
    // -map 0:1 comes right after the input and before -an.
    EXPECT_EQ(std::vector<std::string>(covered.begin() + 5, covered.begin() + 8),
              (std::vector<std::string>{"-map", "0:1", "-an"}))
        << "the stretches and the listing look at the video the job steadies, not the cover";
    // The listing command is given the same stream text.
    EXPECT_EQ(frame_list_command("/p/client.exe", media.filename, " -map 0:1").argv()[3], "-map");
}

TEST(AnalysisStretches, TheFirstFrameTimeIsReadFromTheBranchNamedForThePass)
{
    // The tag in brackets names the showinfo instance the command set up.
    const std::string ours = "[showinfo@0badf00d @ 0x55d6ca958140] ";
    const std::string base = ours + "config in time_base: 1/12800, frame_rate: 25/1";
    const std::string first =
        ours + "n:   0 pts:    128 pts_time:0.01    pos:   117293 fmt:yuv420p";
    // The time is the first frame's pts over the input time base, 128/12800 = 0.01 s. Lines of
    // another tag, a missing base, two n:0 lines or only a later frame give nothing.
    const struct
    {
        const char* shows;
        std::vector<std::string> lines;
        std::optional<long double> seconds;
    } cases[] = {
        {"as printed", {base, ours + "config out time_base: 0/0", first}, 128.0L / 12800},
        {"another branch's lines, as a tag could print them",
         {"[showinfo@12345678 @ 0x1] config in time_base: 1/1",
          "[showinfo@12345678 @ 0x1] n:   0 pts:  9999 pts_time:9999"},
         std::nullopt},
        {"no time base", {first}, std::nullopt},
        {"two first frames", {base, first, first}, std::nullopt},
        {"a later frame only", {base, ours + "n:   1 pts:    640 pts_time:0.05"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = first_frame_seconds(c.lines, "0badf00d");
        EXPECT_EQ(got.has_value(), c.seconds.has_value()) << c.shows;
        // The seconds are compared only when both sides have a value.
        if (got && c.seconds) {
            EXPECT_DOUBLE_EQ(static_cast<double>(*got), static_cast<double>(*c.seconds)) << c.shows;
        }
    }
}

} // namespace
} // namespace calm
