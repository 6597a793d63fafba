/*
 * Covers the preview loop, a few seconds of the clip analysed and steadied by the converter at a
 * reduced size, with raw frames before and after read back as pixels. loop_window places the span,
 * why_no_loop and loop_possible decide whether a clip can loop at all, loop_size picks an even
 * frame size and the number of frames a memory budget holds, and loop_analysis_command and
 * loop_transform_command build the two converter runs. output_frame_rate reads the rate from the
 * converter's log, yuv420_to_rgb32 converts raw frames, and make_steady_loop runs the chain
 * against a FakeConverter script and must leave no files or processes behind when it fails.
 */
#include "core/converter/runner.h"
#include "core/media/media_streams.h"
#include "core/preview/loop_commands.h"
#include "core/preview/loop_plan.h"
#include "core/preview/steady_loop.h"
#include "core/preview/yuv_frame.h"
#include "fake_converter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace calm {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// A 10 s yuv420p clip by default; width, height and duration stay text, so cases can pass empty or
// non-numeric values just as they would be read.
MediaInfo clip(const std::string& width, const std::string& height,
               const std::string& duration = "00:00:10.00")
{
    MediaInfo m;
    m.filename = "/v/my clip.mp4";
    m.duration = duration;
    m.width = width;
    m.height = height;
    m.pixel_format = "yuv420p";
    return m;
}

TEST(SteadyLoopPlan, TheWindowSpansFourSecondsAroundTheTimeInsideTheClip)
{
    // The span is four seconds, centred on the time where it fits and pushed inside the clip where
    // it does not: at 0.5 s in a 10 s clip the centred start of -1.5 becomes 0, at 10 s it becomes
    // 10 - 4 = 6, and a clip of 4 s or less loops whole.
    const struct
    {
        const char* shows;
        double duration, at, start, length;
    } cases[] = {
        {"centred in the middle", 10, 5, 3, 4},
        {"shifted right at the start", 10, 0.5, 0, 4},
        {"shifted left at the end", 10, 10, 6, 4},
        {"the whole of a shorter clip", 2.5, 2, 0, 2.5},
        {"the whole of a clip of exactly the span", 4, 3, 0, 4},
    };
    for (const auto& c : cases) {
        const LoopWindow w = loop_window(c.duration, c.at);
        EXPECT_DOUBLE_EQ(w.start, c.start) << c.shows;
        EXPECT_DOUBLE_EQ(w.length, c.length) << c.shows;
    }
}

TEST(SteadyLoopPlan, OnlyALoadedVideoOfHalfASecondOrMoreCanLoop)
{
    MediaInfo none;
    MediaInfo pictures = clip("320", "240");
    pictures.no_video = true;
    // Half a second is the shortest loop: 0.50 passes and 0.40 is too short. An empty or zero
    // frame size, or a file of pictures only, counts as no video; a duration that does not read as
    // a time gives no_duration.
    const struct
    {
        const char* shows;
        MediaInfo media;
        NoLoop why;
    } cases[] = {
        {"a clip", clip("320", "240"), NoLoop::none},
        {"half a second", clip("320", "240", "00:00:00.50"), NoLoop::none},
        {"nothing loaded", none, NoLoop::nothing_loaded},
        {"too short", clip("320", "240", "00:00:00.40"), NoLoop::too_short},
        {"no frame size", clip("", "", "00:00:10.00"), NoLoop::no_video},
        {"a zero frame size", clip("0", "240"), NoLoop::no_video},
        {"only pictures", pictures, NoLoop::no_video},
        {"a duration that is no time", clip("320", "240", "N/A"), NoLoop::no_duration},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(why_no_loop(c.media), c.why) << c.shows;
        EXPECT_EQ(loop_possible(c.media), c.why == NoLoop::none) << c.shows;
    }
}

TEST(SteadyLoopPlan, FramesFitTheirHalfInEvenSizesWithinTheBudget)
{
    // Rotation -90 means the stored 1920 by 1080 frames play upright as 1080 by 1920, so they must
    // size like the portrait clip.
    MediaInfo turned = clip("1920", "1080");
    turned.rotation = "-90.00";
    // A frame fits its box keeping its shape and rounds down to even sides: 1920 by 1080 in 213 by
    // 143 scales by 213/1920 to 213 by 119.8, then becomes 212 by 118; the portrait clip scales by
    // 143/1920 to 80.4 by 143, then becomes 80 by 142.
    const struct
    {
        const char* shows;
        MediaInfo media;
        int box_width, box_height;
        std::size_t budget;
        int width, height;
    } cases[] = {
        {"a wide clip fills the half's width", clip("1920", "1080"), 213, 143, loop_memory_budget,
         212, 118},
        {"a portrait clip fills the height", clip("1080", "1920"), 213, 143, loop_memory_budget, 80,
         142},
        {"a clip stored turned is sized upright", turned, 213, 143, loop_memory_budget, 80, 142},
        {"a dense screen's box, within the budget", clip("1920", "1080"), 426, 286,
         loop_memory_budget, 426, 238},
        {"a small budget shrinks the frames", clip("1920", "1080"), 426, 286, 16u << 20, 202, 114},
        {"a very wide clip keeps vid.stab's smallest side", clip("4000", "100"), 213, 143,
         loop_memory_budget, 212, 32},
        {"half a full-screen window, within the large budget", clip("1920", "1080"), 955, 1000,
         large_loop_memory_budget, 954, 536},
        {"a 4K clip in a large half, shrunk to the large budget", clip("3840", "2160"), 1900, 1000,
         large_loop_memory_budget, 994, 558},
        {"never larger than the clip's own frames", clip("320", "240"), 955, 1000,
         large_loop_memory_budget, 320, 240},
    };
    for (const auto& c : cases) {
        const LoopSize s = loop_size(c.media, c.box_width, c.box_height, c.budget);
        EXPECT_EQ(s.width, c.width) << c.shows;
        EXPECT_EQ(s.height, c.height) << c.shows;
        // Both counts a frame's before and after copies; max_frames must be the most pairs the
        // budget holds, so one pair more overflows it, yet it still has to cover the whole span at
        // the planned rate.
        const std::size_t both = 2 * yuv420_frame_bytes(s.width, s.height);
        EXPECT_LE(s.max_frames * both, c.budget) << c.shows;
        EXPECT_GT((s.max_frames + 1) * both, c.budget) << c.shows;
        EXPECT_GE(s.max_frames, loop_span_seconds * loop_rate_planned) << c.shows;
    }
}

TEST(SteadyLoopCommands, BothRunsUseTheJobsFiltersOnFramesOfOneSize)
{
    // The analysis cuts the window from the clip, scales it to the loop size and writes raw frames
    // to before.yuv; the transform reads those frames back, so both runs work on frames of one
    // size, 212 by 118 here.
    const std::string prog = "/sys/calm/client.exe";
    const std::string detect =
        "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:result=calm.trf";
    const std::string transform =
        "vidstabtransform=input=calm.trf:smoothing=10,unsharp=5:5:1.0:5:5:0.0";
    // The job's zoom, black borders and tripod carry into the transform, and tripod also into the
    // analysis.
    Parameters tripod;
    tripod.tripod = true;
    tripod.zoom = "5";
    tripod.crop = Borders::black;
    // An odd width of 321 is first cropped to even and the packed rgb24 made planar, ahead of
    // scaling.
    MediaInfo odd_packed = clip("321", "240");
    odd_packed.pixel_format = "rgb24";
    // The steady path keeps the same analysis, but its transform reads calm-path.trf with
    // relative=0 and smoothing, optzoom and zoom all 0, so vid.stab does not smooth or zoom the
    // corrections again.
    Parameters steady;
    steady.camera_path = CameraPath::steady;
    steady.crop = Borders::black;
    steady.zoom = "5";
    // A cover picture listed first as stream 0:0 would otherwise be taken, so the analysis maps
    // 0:1, the video the job steadies; the transform reads the raw file and needs no map.
    MediaInfo covered = clip("1920", "1080");
    covered.streams =
        parse_media_streams("Input #0, mov, from 'a':\n"
                            "  Stream #0:0: Video: png, rgb24(pc), 600x600 (attached pic)\n"
                            "  Stream #0:1: Video: h264 (High), yuv420p, 1920x1080\n");
    // The two commands as every case has them, but for the filters (and the
    // analysis' choice of video).
    auto analysis = [&](const std::string& filters, const Args& maps = {}) {
        // -ss 3 and -t 4 come from the window {3, 4}, and -frames:v 1000 matches the third value
        // of size.
        Args args{prog, "-ss", "00:00:03.00", "-t", "00:00:04.00", "-i", "/v/my clip.mp4"};
        args.insert(args.end(), maps.begin(), maps.end());
        // Audio, subtitles, data and metadata are left out, so the file holds raw video frames
        // alone.
        for (const char* word :
             {"-an", "-sn", "-dn", "-map_metadata", "-1", "-frames:v", "1000", "-y", "-vf"})
            args.push_back(word);
        args.insert(args.end(), {filters, "-f", "rawvideo", "/run/f/before.yuv"});
        return args;
    };
    auto steadied = [&](const std::string& filters) {
        // Raw frames carry no header, so the second run has to be told their pixel format and size
        // again.
        Args args{prog, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", "212x118"};
        args.insert(args.end(), {"-i", "/run/f/before.yuv", "-y", "-vf", filters});
        args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", "rawvideo", "/run/f/after.yuv"});
        return args;
    };
    const LoopSize size{212, 118, 1000};
    const LoopWindow window{3, 4};
    const struct
    {
        const char* shows;
        MediaInfo media;
        Parameters parameters;
        Args analysis;
        Args transform;
    } cases[] = {
        {"the defaults", clip("1920", "1080"), Parameters{},
         analysis("scale=212:118,format=yuv420p," + detect), steadied(transform)},
        {"a cover picture first: the loop takes the video the job steadies", covered, Parameters{},
         analysis("scale=212:118,format=yuv420p," + detect, {"-map", "0:1"}), steadied(transform)},
        {"the even crop, planar frames, borders and tripod as the job's", odd_packed, tripod,
         analysis("crop=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p,scale=212:118,format=yuv420p,"
                  "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:tripod=1:"
                  "result=calm.trf"),
         steadied("vidstabtransform=input=calm.trf:smoothing=10:zoom=5:crop=black:tripod=1,"
                  "unsharp=5:5:1.0:5:5:0.0")},
        {"the steady path: the same analysis, its own transforms applied as they stand",
         clip("1920", "1080"), steady, analysis("scale=212:118,format=yuv420p," + detect),
         steadied("vidstabtransform=input=calm-path.trf:relative=0:smoothing=0:optzoom=0:zoom=0:"
                  "crop=black,unsharp=5:5:1.0:5:5:0.0")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            loop_analysis_command(prog, c.media, c.parameters, window, size, "/run/f/before.yuv")
                .argv(),
            c.analysis)
            << c.shows;
        EXPECT_EQ(loop_transform_command(prog, c.parameters, size, "/run/f/before.yuv",
                                         "/run/f/after.yuv")
                      .argv(),
                  c.transform)
            << c.shows;
    }
}

TEST(SteadyLoopCommands, TheRateIsTheOutputStreamsNotTheInputs)
{
    // The input stream says 50 fps and the output stream 29.97; the expected rate is the output's,
    // the rate at which the raw frames were written.
    const std::string input =
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/v/30 fps.mp4':\n"
        "  Stream #0:0[0x1](und): Video: h264 (High), yuv420p(progressive), 1920x1080, "
        "15596 kb/s, 50 fps, 50 tbr, 15360 tbn (default)\n";
    const std::string output =
        "Output #0, rawvideo, to '/run/user/1000/calmora-view-1/before.yuv':\n"
        "  Metadata:\n"
        "    encoder         : Lavf59.27.100\n"
        "  Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p(progressive), 212x118 "
        "[SAR 1:1 DAR 106:59], q=2-31, 9246 kb/s, 29.97 fps, 29.97 tbn\n";
    EXPECT_DOUBLE_EQ(output_frame_rate(input + output), 29.97);
    EXPECT_DOUBLE_EQ(output_frame_rate(input), 0);
    // A tag's key with line breaks prints an output of its own among the input's lines.
    const std::string forged = "    Metadata:\n      note\nOutput #0, rawvideo, to 'x':\n"
                               "  Stream #0:0: Video: rawvideo, yuv420p, 9x9, 1000 fps: 1\n";
    // The fake heading's 1000 fps must be passed over; the rate comes from the real output stream
    // after it.
    EXPECT_DOUBLE_EQ(output_frame_rate(input + forged + output), 29.97);
    // An output stream without an fps field gives 0, as does a log with no output at all.
    EXPECT_DOUBLE_EQ(output_frame_rate("Output #0, rawvideo, to 'x':\n  Stream #0:0: Video: "
                                       "rawvideo, yuv420p, 212x118, q=2-31\n"),
                     0);
    EXPECT_DOUBLE_EQ(output_frame_rate(""), 0);
}

TEST(SteadyLoopFrames, PlanarFramesBecomeTheirColours)
{
    // A 3 x 3 frame: its chroma planes are 2 x 2, the last column and row
    // sharing the samples of the pair before them.
    const struct
    {
        const char* shows;
        unsigned char y, u, v;
        std::uint32_t rgb;
    } colours[] = {
        {"black", 16, 128, 128, 0xff000000}, {"white", 235, 128, 128, 0xffffffff},
        {"red", 81, 90, 240, 0xffff0000},    {"green", 145, 54, 34, 0xff00ff00},
        {"blue", 41, 240, 110, 0xff0000ff},
    };
    for (const auto& c : colours) {
        // A 3 by 3 frame holds 9 luma bytes, then U and V planes of 2 by 2 each, since chroma
        // sides round up: 9 + 4 + 4 = 17.
        std::vector<unsigned char> frame(yuv420_frame_bytes(3, 3));
        ASSERT_EQ(frame.size(), 9u + 4 + 4);
        std::fill(frame.begin(), frame.begin() + 9, c.y);
        std::fill(frame.begin() + 9, frame.begin() + 13, c.u);
        std::fill(frame.begin() + 13, frame.end(), c.v);
        std::vector<std::uint32_t> rgb(9);
        yuv420_to_rgb32(frame.data(), 3, 3, rgb.data());
        // Each channel may be off by 2 from the expected colour, while alpha must always be 0xff.
        for (std::uint32_t px : rgb) {
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(static_cast<int>(px >> shift & 0xff),
                            static_cast<int>(c.rgb >> shift & 0xff), 2)
                    << c.shows;
            EXPECT_EQ(px >> 24, 0xffu) << c.shows;
        }
    }
    // Each chroma sample colours its own 2 x 2 block: red left, blue right.
    std::vector<unsigned char> frame(yuv420_frame_bytes(4, 2));
    // Two luma rows of 4, then one row of 2 U samples and one of 2 V samples: the first U, V pair
    // colours columns 0 and 1 of both rows, the second columns 2 and 3.
    const unsigned char planes[] = {81, 81, 41, 41, 81, 81, 41, 41, 90, 240, 240, 110};
    std::copy(std::begin(planes), std::end(planes), frame.begin());
    std::vector<std::uint32_t> rgb(8);
    yuv420_to_rgb32(frame.data(), 4, 2, rgb.data());
    // Column 1 must come out strongly red and column 2 strongly blue in both rows, so the colour
    // changes exactly at the block edge.
    for (int row = 0; row < 2; ++row) {
        EXPECT_GT(rgb[row * 4 + 1] >> 16 & 0xff, 250u);
        EXPECT_GT(rgb[row * 4 + 2] & 0xff, 250u);
    }
}

// A 4 s loop of 160 x 120 frames made in folder.
LoopRequest small_request(const fs::path& folder)
{
    // The folder is created first because the loop writes its raw files there; the window {0, 4}
    // is the clip's first four seconds and size allows 100 frames.
    fs::create_directories(folder);
    LoopRequest request;
    request.media = clip("320", "240");
    request.window = {0, 4};
    request.size = {160, 120, 100};
    request.folder = folder.string() + "/";
    return request;
}

TEST(SteadyLoopMaking, AFailedRunGivesTheConvertersReasonAndLeavesNoFiles)
{
    test::FakeConverter fake;
    const fs::path folder = fake.root() / "view";
    const LoopRequest request = small_request(folder);
    const struct
    {
        const char* shows;
        std::string script;
        std::string code;
    } cases[] = {
        {"the analysis fails",
         "on vidstabdetect\ntouch before.yuv\ntouch calm.trf\nout /v/my clip.mp4: Permission "
         "denied\\n\nexit 1\n",
         "/v/my clip.mp4: Permission denied"},
        {"the transform fails",
         "on vidstabdetect\ntouch before.yuv\nexit 0\non vidstabtransform\n"
         "touch after.yuv\nout [vidstabtransform] cannot open calm.trf\\n\n"
         "exit 1\n",
         "[vidstabtransform] cannot open calm.trf"},
        {"both end well but write no whole frame",
         "on vidstabdetect\ntouch before.yuv\nexit 0\non vidstabtransform\ntouch after.yuv\nexit "
         "0\n",
         "the converter made no frames of the loop"},
    };
    // The scripts make the converter fail at each stage in turn; whatever files it made, the
    // folder must end empty and code must hold the converter's own message.
    for (const auto& c : cases) {
        fake.script(c.script);
        std::atomic<bool> cancel{false};
        SteadyLoop loop;
        std::string code;
        EXPECT_FALSE(make_steady_loop(request, fake.env, cancel, loop, code)) << c.shows;
        EXPECT_NE(code.find(c.code), std::string::npos) << c.shows << ": " << code;
        EXPECT_TRUE(test::file_names_in(folder).empty()) << c.shows;
    }
}

// A slow decode (4K, a slow disk) takes longer than the answer limit but
// writes its progress all along; a converter that stays silent is ended.
TEST(SteadyLoopMaking, AConverterIsBoundedByItsSilenceNotByItsTime)
{
    test::FakeConverter fake;
    // The answer limit is 2 s, while the talking script prints a progress line every 50 ms for 2.5
    // s in all: a limit on run time would cut it off, a limit on silence lets it finish.
    fake.env.answer_limit_ms = 2000;
    const fs::path folder = fake.root() / "view";
    const LoopRequest request = small_request(folder);
    std::string talking = "on vidstabdetect\n";
    for (int i = 0; i < 50; ++i)
        talking += "out frame=    0 fps=0.0 q=0.0 size=0kB time=00:00:00.00 bitrate=N/A\\r\n"
                   "sleep 50\n";
    const struct
    {
        const char* shows;
        std::string script;
        std::string code;
    } cases[] = {
        {"2.5 s of progress lines: it runs to its end",
         talking + "touch before.yuv\nexit 0\non vidstabtransform\ntouch after.yuv\nexit 0\n",
         "the converter made no frames of the loop"},
        {"silent for longer than the limit", "on vidstabdetect\nhang\n", silence_reason(2000)},
    };
    for (const auto& c : cases) {
        fake.script(c.script);
        std::atomic<bool> cancel{false};
        SteadyLoop loop;
        std::string code;
        EXPECT_FALSE(make_steady_loop(request, fake.env, cancel, loop, code)) << c.shows;
        EXPECT_EQ(code, c.code) << c.shows;
        // No child process may outlive a run that failed or was ended.
        EXPECT_TRUE(test::child_processes().empty()) << c.shows;
        EXPECT_TRUE(test::file_names_in(folder).empty()) << c.shows;
    }
}

TEST(SteadyLoopMaking, ASetCancelFlagEndsAConverterThatNeverEnds)
{
    test::FakeConverter fake;
    fake.script("on *\ntouch before.yuv\nhang\n");
    const fs::path folder = fake.root() / "view";
    const LoopRequest request = small_request(folder);
    std::atomic<bool> cancel{false};
    SteadyLoop loop;
    std::string code;
    bool made = true;
    // make_steady_loop blocks, so it runs on a worker thread; once before.yuv exists the converter
    // has surely started, and only then is cancel set.
    std::thread worker([&] { made = make_steady_loop(request, fake.env, cancel, loop, code); });
    ASSERT_TRUE(test::wait_until([&] { return fs::exists(folder / "before.yuv"); }));
    cancel = true;
    worker.join();
    EXPECT_FALSE(made);
    // A cancelled run reports failure with an empty code, unlike a converter's failure, yet still
    // ends its child and removes its files.
    EXPECT_EQ(code, "");
    EXPECT_TRUE(test::child_processes().empty());
    EXPECT_TRUE(test::file_names_in(folder).empty());
}

} // namespace
} // namespace calm
