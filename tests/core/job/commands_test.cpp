/*
 * Tests the command lines built for the two stabilization passes and for the cover step. Each line
 * is checked both as one quoted text (windows_form) and as an argument vector (argv). Every test
 * builds a MediaInfo with the info helper, picks Parameters, and compares the results of
 * analysis_command, transform_command and cover_commands with full expected lines; the default
 * vidstabdetect and vidstabtransform chains are held in shared constants. Other tests check the
 * helpers behind those lines: analysis_filters, analysed_frame_size and filtered_frame_size. Those
 * helpers decide the even crop, pixel format conversion and scale placed in front of the vid.stab
 * filters.
 */
#include "core/job/commands.h"
#include "core/media/media_streams.h"
#include "core/media/video_extensions.h"

#include "../media/media_descriptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace calm {
namespace {

using Args = std::vector<std::string>;

// Builds a probe result with a fixed ten-second duration. An empty rate string stands for a rate
// the probe did not report. The size defaults to an even 320x240, so no crop enters a chain unless
// a case passes an odd or missing dimension.
MediaInfo info(const std::string& source, const std::string& video_rate, const std::string& rate,
               const std::string& width = "320", const std::string& height = "240")
{
    MediaInfo f;
    f.filename = source;
    f.duration = "00:00:10.00";
    f.videobitrate = video_rate;
    f.bitrate = rate;
    f.width = width;
    f.height = height;
    return f;
}

// Placed first in every expected line. In windows_form it appears unquoted, while the source and
// output names are always quoted, even a name such as /o.mp4/out that has no blank.
const std::string prog = "/sys/calm/client.exe";
// The analysis chain at default Parameters: shakiness 5, accuracy 15, stepsize 6 and mincontrast
// 0.3, writing its result to calm.trf. Options such as tripod are inserted before result.
const std::string detect =
    "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:result=calm.trf";
// The transform chain at default Parameters: it reads calm.trf with smoothing 10, then unsharp.
// Later tests insert their options between the smoothing and the comma.
const std::string transform =
    "vidstabtransform=input=calm.trf:smoothing=10,unsharp=5:5:1.0:5:5:0.0";

// The four detect fields must be copied into the filter text verbatim. The source must stay one
// argv entry even when it holds blanks, quotes or an option-like -y.
TEST(Commands, AnalysisPassReadsTheFourParametersAsTheyStand)
{
    struct Case
    {
        const char* shows;
        Parameters parameters;
        std::string source;
        std::string text;
        Args argv;
    };
    // Every field is off its default, and each has a different value, so a swap between two fields
    // would show in the chain.
    Parameters odd;
    odd.shakiness = "10";
    odd.accuracy = "1";
    odd.stepsize = "32";
    odd.mincontrast = "1.0";
    const Case cases[] = {
        {"the default parameters",
         Parameters{},
         "/v/my clip.mp4",
         prog + " -i \"/v/my clip.mp4\" -y -vf " + detect + " -f null -",
         {prog, "-i", "/v/my clip.mp4", "-y", "-vf", detect, "-f", "null", "-"}},
        {"other parameters go in unchanged",
         odd,
         "/v/a.mp4",
         prog + " -i \"/v/a.mp4\" -y -vf vidstabdetect=shakiness=10:accuracy=1:stepsize=32:"
                "mincontrast=1.0:result=calm.trf -f null -",
         {prog, "-i", "/v/a.mp4", "-y", "-vf",
          "vidstabdetect=shakiness=10:accuracy=1:stepsize=32:mincontrast=1.0:result=calm.trf", "-f",
          "null", "-"}},
        {"a source name with quotes and a dash stays one argument",
         Parameters{},
         "/v/-y \"x\" b.mp4",
         prog + " -i \"/v/-y \"x\" b.mp4\" -y -vf " + detect + " -f null -",
         {prog, "-i", "/v/-y \"x\" b.mp4", "-y", "-vf", detect, "-f", "null", "-"}},
    };
    for (const auto& c : cases) {
        // Both rates are empty; the expected analysis lines carry no bit rate option in any test,
        // even where a rate is known.
        const auto line = analysis_command(prog, info(c.source, "", ""), c.parameters);
        EXPECT_EQ(line.windows_form(), c.text) << c.shows;
        EXPECT_EQ(line.argv(), c.argv) << c.shows;
    }
}

// When the target's extension matches the source's, audio is copied and -b:v comes from the video
// rate, else from the overall rate, else it is left out. Another extension encodes both streams
// with -q:a 0 and -q:v 0 and sets no rate.
TEST(Commands, TransformPassTakesTheBitRateAndTheFormByTheExtensions)
{
    struct Case
    {
        const char* shows;
        std::string video_rate, rate, output;
        std::string text;
        Args argv;
    };
    const std::string src = "/v/my clip.mp4";
    // The expected text keeps a double blank after copy whether or not a rate follows, while argv
    // never holds an empty entry for the missing rate.
    const Case cases[] = {
        {"same type: audio copied, the video rate, two blanks after copy",
         "4500",
         "4600",
         "/o/out.mp4",
         prog + " -i \"/v/my clip.mp4\" -c:a copy  -b:v 4500k -q:v 0 -y -vf " + transform +
             " \"/o/out.mp4\"",
         {prog, "-i", src, "-c:a", "copy", "-b:v", "4500k", "-q:v", "0", "-y", "-vf", transform,
          "/o/out.mp4"}},
        {"only the overall rate known",
         "",
         "4600",
         "/o/out.mp4",
         prog + " -i \"/v/my clip.mp4\" -c:a copy  -b:v 4600k -q:v 0 -y -vf " + transform +
             " \"/o/out.mp4\"",
         {prog, "-i", src, "-c:a", "copy", "-b:v", "4600k", "-q:v", "0", "-y", "-vf", transform,
          "/o/out.mp4"}},
        {"no rate: no option, two blanks before -q:v",
         "",
         "",
         "/o/out.mp4",
         prog + " -i \"/v/my clip.mp4\" -c:a copy  -q:v 0 -y -vf " + transform + " \"/o/out.mp4\"",
         {prog, "-i", src, "-c:a", "copy", "-q:v", "0", "-y", "-vf", transform, "/o/out.mp4"}},
        {"an overall rate that is no number is passed over",
         "",
         "N/A\n  Stream #0:0: Audio: aac, 128",
         "/o/out.mp4",
         prog + " -i \"/v/my clip.mp4\" -c:a copy  -q:v 0 -y -vf " + transform + " \"/o/out.mp4\"",
         {prog, "-i", src, "-c:a", "copy", "-q:v", "0", "-y", "-vf", transform, "/o/out.mp4"}},
        {"the extension in other letter case is the same type",
         "4500",
         "",
         "/o/OUT.MP4",
         prog + " -i \"/v/my clip.mp4\" -c:a copy  -b:v 4500k -q:v 0 -y -vf " + transform +
             " \"/o/OUT.MP4\"",
         {prog, "-i", src, "-c:a", "copy", "-b:v", "4500k", "-q:v", "0", "-y", "-vf", transform,
          "/o/OUT.MP4"}},
        {"another type: both streams encoded, no rate",
         "4500",
         "4600",
         "/o/out.mkv",
         prog + " -i \"/v/my clip.mp4\" -q:a 0 -q:v 0 -y -vf " + transform + " \"/o/out.mkv\"",
         {prog, "-i", src, "-q:a", "0", "-q:v", "0", "-y", "-vf", transform, "/o/out.mkv"}},
        {"a dot in a folder is no extension",
         "",
         "",
         "/o.mp4/out",
         prog + " -i \"/v/my clip.mp4\" -q:a 0 -q:v 0 -y -vf " + transform + " \"/o.mp4/out\"",
         {prog, "-i", src, "-q:a", "0", "-q:v", "0", "-y", "-vf", transform, "/o.mp4/out"}},
    };
    // With default Parameters the -vf value equals the transform constant, so only the stream and
    // rate options vary between cases.
    for (const auto& c : cases) {
        const auto line =
            transform_command(prog, info(src, c.video_rate, c.rate), c.output, Parameters{});
        EXPECT_EQ(line.windows_form(), c.text) << c.shows;
        EXPECT_EQ(line.argv(), c.argv) << c.shows;
    }
}

// zoom, optzoom, crop and tripod each add an option only when off their default. Only tripod also
// enters the detect chain, where it sits just before result=calm.trf.
TEST(Commands, BorderAndTripodOptionsFollowTheirPlacesOnlyWhenNotAtTheirDefaults)
{
    struct Case
    {
        const char* shows;
        Parameters parameters;
        std::string detect_options;    // between mincontrast and result
        std::string transform_options; // after the smoothing
    };
    // Returns default Parameters with one change applied, so each case states only what it alters.
    auto with = [](auto change) {
        Parameters p;
        change(p);
        return p;
    };
    // Zoom is judged by its number: -0 reads as 0 and a blank as unset, so both add nothing, while
    // text that is no number is passed on unchanged. optzoom is written as 0 for off and 2 for
    // adaptive, and crop only as black.
    const Case cases[] = {
        {"the defaults add nothing", Parameters{}, "", ""},
        {"a zoom in", with([](Parameters& p) { p.zoom = "15"; }), "", ":zoom=15"},
        {"a zoom out", with([](Parameters& p) { p.zoom = "-100"; }), "", ":zoom=-100"},
        {"a zoom that reads as 0 is none", with([](Parameters& p) { p.zoom = "-0"; }), "", ""},
        {"a blank zoom is none", with([](Parameters& p) { p.zoom = " "; }), "", ""},
        {"a zoom that is no number goes in as it stands",
         with([](Parameters& p) { p.zoom = "abc"; }), "", ":zoom=abc"},
        {"automatic zoom off", with([](Parameters& p) { p.optzoom = AutoZoom::off; }), "",
         ":optzoom=0"},
        {"adaptive zoom", with([](Parameters& p) { p.optzoom = AutoZoom::adaptive; }), "",
         ":optzoom=2"},
        {"black borders", with([](Parameters& p) { p.crop = Borders::black; }), "", ":crop=black"},
        {"the tripod goes into both passes", with([](Parameters& p) { p.tripod = true; }),
         ":tripod=1", ":tripod=1"},
        {"all together, in the order zoom, optzoom, crop, tripod", with([](Parameters& p) {
             // The combined case fixes the order after smoothing: zoom, optzoom, crop, tripod.
             p.zoom = "-5";
             p.optzoom = AutoZoom::adaptive;
             p.crop = Borders::black;
             p.tripod = true;
         }),
         ":tripod=1", ":zoom=-5:optzoom=2:crop=black:tripod=1"},
    };
    // A video rate of 4500 with the same extension as the target makes every transform line carry
    // -b:v 4500k. The even 320x240 size adds no crop.
    const auto f = info("/v/a b.mp4", "4500", "");
    for (const auto& c : cases) {
        const std::string chain =
            "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3" + c.detect_options +
            ":result=calm.trf";
        const auto analysis = analysis_command(prog, f, c.parameters);
        EXPECT_EQ(analysis.windows_form(),
                  prog + " -i \"/v/a b.mp4\" -y -vf " + chain + " -f null -")
            << c.shows;
        // analysis_filters must give exactly the -vf value used by analysis_command, so callers
        // can rely on either.
        EXPECT_EQ(analysis_filters(f, c.parameters), chain) << c.shows << ": the chain as passed";
        const std::string transform_chain = "vidstabtransform=input=calm.trf:smoothing=10" +
                                            c.transform_options + ",unsharp=5:5:1.0:5:5:0.0";
        const auto transform_line = transform_command(prog, f, "/o/out.mp4", c.parameters);
        EXPECT_EQ(transform_line.windows_form(),
                  prog + " -i \"/v/a b.mp4\" -c:a copy  -b:v 4500k -q:v 0 -y -vf " +
                      transform_chain + " \"/o/out.mp4\"")
            << c.shows;
        // The 13 entries put the chain at index 11, between -vf and the output name.
        EXPECT_EQ(transform_line.argv(),
                  (Args{prog, "-i", "/v/a b.mp4", "-c:a", "copy", "-b:v", "4500k", "-q:v", "0",
                        "-y", "-vf", transform_chain, "/o/out.mp4"}))
            << c.shows;
    }
}

// Options that shape only the transform leave the analysis chain as it is at the defaults. Setting
// the tripod alone is enough to change it.
TEST(Commands, OnlyTheTripodChangesTheAnalysisChain)
{
    // Width 321 is odd, so the chain starts with the even crop. The last check shows the crop is
    // part of the argv[5] -vf value rather than a separate argument.
    const auto f = info("/v/a.mp4", "", "", "321", "240");
    Parameters transform_only;
    transform_only.zoom = "20";
    transform_only.optzoom = AutoZoom::off;
    transform_only.crop = Borders::black;
    transform_only.smoothing = "30";
    EXPECT_EQ(analysis_filters(f, transform_only), analysis_filters(f, Parameters{}));
    Parameters tripod;
    tripod.tripod = true;
    EXPECT_NE(analysis_filters(f, tripod), analysis_filters(f, Parameters{}));
    // argv holds prog, -i, source, -y, -vf, chain, so index 5 is the chain.
    EXPECT_EQ(analysis_command(prog, f, tripod).argv()[5], analysis_filters(f, tripod))
        << "the odd-size crop is part of the chain";
}

// Under the steady camera path, the analysis argv stays the same as under vid.stab for equal
// Parameters. The transform then reads calm-path.trf in place of calm.trf.
TEST(Commands, TheSteadyPathKeepsTheAnalysisAndReadsItsOwnTransforms)
{
    const auto f = info("/v/a b.mp4", "4500", "");
    Parameters steady;
    steady.camera_path = CameraPath::steady;
    steady.smoothing = "30";
    steady.zoom = "5";
    steady.optzoom = AutoZoom::adaptive;
    steady.tripod = true;
    // A copy that differs only in the camera path.
    Parameters vidstab = steady;
    vidstab.camera_path = CameraPath::vidstab;
    EXPECT_EQ(analysis_command(prog, f, steady).argv(), analysis_command(prog, f, vidstab).argv())
        << "changing the path alone keeps the analysis, and so the kept one";
    // The smoothing, zoom and tripod are in the path's file; only the border fill is the pass's.
    EXPECT_EQ(transform_command(prog, f, "/o/out.mp4", steady).argv()[11],
              "vidstabtransform=input=calm-path.trf:relative=0:smoothing=0:optzoom=0:zoom=0,"
              "unsharp=5:5:1.0:5:5:0.0");
    // Black borders append crop=black after zoom=0. The tripod set above still adds nothing to
    // this chain.
    steady.crop = Borders::black;
    EXPECT_EQ(transform_command(prog, f, "/o/out.mp4", steady).argv()[11],
              "vidstabtransform=input=calm-path.trf:relative=0:smoothing=0:optzoom=0:zoom=0:"
              "crop=black,unsharp=5:5:1.0:5:5:0.0");
}

// The frame is reduced to 1080p only with the steady path and analysis_at_1080p both set, and only
// for frames larger than 1920x1080. The scale filter is placed ahead of the detect chain.
TEST(Commands, TheSteadyPathMayAnalyseLargeFramesAt1080p)
{
    MediaInfo four_k = info("/v/a.mp4", "", "", "3840", "2160");
    Parameters reduced;
    reduced.camera_path = CameraPath::steady;
    reduced.analysis_at_1080p = true;
    Parameters full = reduced;
    full.analysis_at_1080p = false;
    Parameters vidstab = reduced;
    vidstab.camera_path = CameraPath::vidstab;
    const std::string detect =
        "vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:result=calm.trf";
    // 3840x2160 is scaled to 1920:1080 in front of vidstabdetect.
    EXPECT_EQ(analysis_filters(four_k, reduced), "scale=1920:1080," + detect);
    EXPECT_EQ(analysis_filters(four_k, full), detect);
    EXPECT_EQ(analysis_filters(four_k, vidstab), detect)
        << "vid.stab's smoothing reads the analysis in its own pixels";
    EXPECT_EQ(analysis_filters(info("/v/a.mp4", "", "", "1920", "1080"), reduced), detect)
        << "1080p itself is analysed as it is";

    struct Case
    {
        const char* shows;
        std::string width, height, rotation;
        FrameSize analysed;
    };
    // The shown frame is fitted into 1920x1080 when wide and 1080x1920 when tall, keeping its
    // aspect. For example, 4096x1716 scales by 1920/4096 and gives 804.375 lines, expected as 804.
    // A rotation of 90 turns 3840x2160 into 2160x3840 and yields 1080x1920. 2561x1441 is first
    // cropped to 2560x1440 and then fits 1920x1080 exactly. 1280x720 is already within the limit
    // and stays as it is.
    const Case cases[] = {
        {"4K", "3840", "2160", "", {1920, 1080}},
        {"4K turned upright", "3840", "2160", "90", {1080, 1920}},
        {"wider than 16:9", "4096", "1716", "", {1920, 804}},
        {"a tall phone clip", "1440", "2560", "", {1080, 1920}},
        {"odd sizes", "2561", "1441", "", {1920, 1080}},
        {"small enough", "1280", "720", "", {1280, 720}},
    };
    for (const auto& c : cases) {
        MediaInfo media = info("/v/a.mp4", "", "", c.width, c.height);
        // The rotation is the probe's text; an empty string means no turn.
        media.rotation = c.rotation;
        const FrameSize size = analysed_frame_size(media, reduced);
        EXPECT_EQ(size.width, c.analysed.width) << c.shows;
        EXPECT_EQ(size.height, c.analysed.height) << c.shows;
    }
}

// filtered_frame_size gives the frame vid.stab receives. It comes from the first video stream that
// is not an attached picture, is swapped on a quarter turn and is cropped to even, so 321x241
// becomes 320x240. Without stream sizes it falls back to the width and height fields, and with
// neither it gives 0x0.
TEST(Commands, ThePlannedFramesAreTheOnesVidStabSees)
{
    struct Case
    {
        const char* shows;
        std::string description;
        std::string width, height, rotation;
        FrameSize size;
    };
    const Case cases[] = {
        {"the video's own size",
         "  Stream #0:0: Video: h264, yuv420p, 1920x1080 [SAR 1:1]\n",
         "1920",
         "1080",
         "",
         {1920, 1080}},
        {"a larger cover first is not the video",
         "  Stream #0:0: Video: png, rgb24(pc), 3000x3000 (attached pic)\n"
         "  Stream #0:1: Video: h264, yuv420p, 640x360\n",
         "3000",
         "3000",
         "",
         {640, 360}},
        {"stored turned, the converter turns it upright",
         "  Stream #0:0: Video: h264, yuv420p, 1920x1080\n",
         "1920",
         "1080",
         "-90.00",
         {1080, 1920}},
        {"odd sizes are cropped to even",
         "  Stream #0:0: Video: mpeg4, yuv420p, 321x241\n",
         "321",
         "241",
         "",
         {320, 240}},
        {"no stream size: the largest one printed", "", "720", "576", "", {720, 576}},
        {"no size at all", "", "", "", "", {0, 0}},
    };
    for (const auto& c : cases) {
        MediaInfo media;
        // Each description is parsed under the same Input #0 header; an empty description leaves
        // no streams, so the width and height fields decide.
        media.streams = parse_media_streams("Input #0, mov, from 'a':\n" + c.description);
        media.width = c.width;
        media.height = c.height;
        media.rotation = c.rotation;
        const FrameSize size = filtered_frame_size(media);
        EXPECT_EQ(size.width, c.size.width) << c.shows;
        EXPECT_EQ(size.height, c.size.height) << c.shows;
    }
}

// Any known odd dimension adds the even crop in front of both filters, even when the other
// dimension is unknown. With no size known, nothing is added.
TEST(Commands, OddFrameSizesAreCroppedToEvenInBothPasses)
{
    struct Case
    {
        const char* shows;
        const char* width;
        const char* height;
        bool cropped;
    };
    const Case cases[] = {
        {"odd width", "721", "404", true}, {"odd height", "720", "405", true},
        {"both odd", "321", "241", true},  {"even", "720", "404", false},
        {"size unknown", "", "", false},   {"only an odd width known", "321", "", true},
    };
    const std::string crop = "crop=trunc(iw/2)*2:trunc(ih/2)*2,";
    for (const auto& c : cases) {
        const auto f = info("/v/a.mp4", "", "", c.width, c.height);
        const auto analysis = analysis_command(prog, f, Parameters{}).argv();
        const auto transform_args = transform_command(prog, f, "/o/b.mp4", Parameters{}).argv();
        const std::string prefix = c.cropped ? crop : "";
        // There are nine analysis entries and eleven transform entries, since no rate option
        // appears here. These counts fix the chain at index 5 and index 9 respectively.
        ASSERT_EQ(analysis.size(), 9u) << c.shows;
        EXPECT_EQ(analysis[5], prefix + detect) << c.shows;
        ASSERT_EQ(transform_args.size(), 11u) << c.shows;
        EXPECT_EQ(transform_args[9], prefix + transform) << c.shows;
        EXPECT_EQ(transform_command(prog, f, "/o/b.mp4", Parameters{}).windows_form(),
                  prog + " -i \"/v/a.mp4\" -c:a copy  -q:v 0 -y -vf " + prefix + transform +
                      " \"/o/b.mp4\"")
            << c.shows;
    }
}

// Formats vid.stab takes as they are add nothing: planar 8-bit YUV with or without alpha or full
// range, grey, and an unknown format. Packed, palette, semi-planar and 10-bit formats get
// format=yuv420p, placed after any even crop.
TEST(Commands, PackedPixelsAreMadePlanarInFrontOfVidStabInBothPasses)
{
    struct Case
    {
        const char* shows;
        const char* pixel_format;
        const char* height;
        const char* prefix; // in front of both vid.stab filters
    };
    const std::string crop = "crop=trunc(iw/2)*2:trunc(ih/2)*2,";
    const std::string planar = "format=yuv420p,";
    const Case cases[] = {
        {"format unknown: today's line", "", "240", ""},
        {"planar 4:2:0", "yuv420p", "240", ""},
        {"planar full range", "yuvj422p", "240", ""},
        {"planar with alpha", "yuva420p", "240", ""},
        {"grey", "gray", "240", ""},
        {"packed rgb", "rgb24", "240", "format=yuv420p,"},
        {"packed bgr", "bgr24", "240", "format=yuv420p,"},
        {"palette", "pal8", "240", "format=yuv420p,"},
        {"ten bits", "yuv420p10le", "240", "format=yuv420p,"},
        {"semi-planar", "nv12", "240", "format=yuv420p,"},
        {"after the crop", "rgba", "241", "crop=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p,"},
        {"crop alone", "yuv444p", "241", "crop=trunc(iw/2)*2:trunc(ih/2)*2,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // Height 241 in the last two cases is what brings in the crop.
        auto f = info("/v/a.mp4", "", "", "320", c.height);
        f.pixel_format = c.pixel_format;
        const std::string prefix = c.prefix;
        EXPECT_EQ(analysis_command(prog, f, Parameters{}).windows_form(),
                  prog + " -i \"/v/a.mp4\" -y -vf " + prefix + detect + " -f null -");
        EXPECT_EQ(transform_command(prog, f, "/o/b.mp4", Parameters{}).windows_form(),
                  prog + " -i \"/v/a.mp4\" -c:a copy  -q:v 0 -y -vf " + prefix + transform +
                      " \"/o/b.mp4\"");
    }
}

// With a fixture's streams, the target's own stream mapping, metadata and codec options come right
// after the input. The pass's audio, rate, quality and filter options then follow in the same
// order as without streams.
TEST(Commands, WhatTheTargetKeepsStandsBetweenTheSourceAndThePassOptions)
{
    struct Case
    {
        const char* shows;
        const char* fixture;
        std::string source, pixel_format, output;
        std::string text;
    };
    // The phone fixture keeps three streams and 10-bit HEVC colour tags. Even so, the expected -vf
    // still converts to yuv420p in front of vidstabtransform, since the source format is
    // yuv420p10le.
    const std::string phone_streams =
        " -map 0:0 -map 0:1 -map 0:2 -map_metadata 0 -disposition:0 -attached_pic -movflags "
        "use_metadata_tags -c:v libx265 "
        "-tag:v hvc1 -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc arib-std-b67 "
        "-colorspace bt2020nc -color_range tv";
    // The second case goes from MKV to MP4, so it is another type: audio is encoded with -q:a 0
    // and no rate is set. The fourth stream is converted to mov_text while streams 1 and 2 are
    // copied.
    const Case cases[] = {
        {"same type: the pass's options follow unchanged", "phone", "/v/p.mov", "yuv420p10le",
         "/o/p.mov",
         prog + " -i \"/v/p.mov\"" + phone_streams + " -c:a copy  -b:v 4500k -q:v 0 -y -vf " +
             "format=yuv420p," + transform + " \"/o/p.mov\""},
        {"another type: the same places", "subtitled", "/v/s.mkv", "yuv420p", "/o/s.mp4",
         prog + " -i \"/v/s.mkv\" -map 0:0 -map 0:1 -map 0:2 -map 0:3 -map_metadata 0 " +
             "-disposition:0 -attached_pic -c:1 copy " +
             "-c:2 copy -c:3 mov_text -c:v libx264 -q:a 0 -q:v 0 -y -vf " + transform +
             " \"/o/s.mp4\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        auto f = info(c.source, "4500", "");
        f.pixel_format = c.pixel_format;
        f.streams = parse_media_streams(test::fixture_text(c.fixture));
        const auto line = transform_command(prog, f, c.output, Parameters{});
        EXPECT_EQ(line.windows_form(), c.text);
        const auto argv = line.argv();
        ASSERT_GT(argv.size(), 6u);
        EXPECT_EQ(Args(argv.begin(), argv.begin() + 5),
                  (Args{prog, "-i", c.source, "-map", "0:0"}));
        EXPECT_EQ(argv.back(), c.output);
        // The chain is always second to last; only a yuv420p source skips the format step.
        EXPECT_EQ(argv[argv.size() - 2],
                  (c.pixel_format == "yuv420p" ? "" : "format=yuv420p,") + transform);
    }
}

// With an attached cover as stream 0, the analysis maps 0:1 so vidstabdetect reads the real video.
// The transform maps the same stream at argv[4].
TEST(Commands, TheAnalysisLooksAtTheVideoTheTransformSteadies)
{
    auto f = info("/v/c.mp4", "", "");
    f.streams = parse_media_streams("Input #0, mov, from 'a':\n"
                                    "  Stream #0:0: Video: png, rgb24(pc), 600x600 (attached pic)\n"
                                    "  Stream #0:1: Video: h264 (High), yuv420p, 320x240\n");
    EXPECT_EQ(analysis_command(prog, f, Parameters{}).windows_form(),
              prog + " -i \"/v/c.mp4\" -map 0:1 -y -vf " + detect + " -f null -");
    EXPECT_EQ(transform_command(prog, f, "/o/c.mp4", Parameters{}).argv()[4], "0:1");
}

// cover_commands returns the extra lines that put the source's attached pictures back into the
// transformed file. An MP4-like target takes one line that maps the pictures from the source and
// marks each as attached_pic. An MKV target first copies each picture into the job folder, then
// attaches it with its mimetype. With no cover, or a target such as WebM, it returns no lines.
TEST(Commands, TheCoverStepCopiesTheTransformedFileAndTheSourcesCovers)
{
    struct Case
    {
        const char* shows;
        std::string streams, output;
        std::vector<std::string> texts; // none: no cover step
    };
    const std::string video = "  Stream #0:1: Video: h264 (High), yuv420p, 320x240\n";
    const std::string cover = "  Stream #0:0: Video: png, rgb24(pc), 600x600 (attached pic)\n";
    const std::string jpeg = "  Stream #0:2: Video: mjpeg, yuvj420p(pc), 60x60 (attached pic)\n";
    const std::string font = "  Stream #0:3: Attachment: ttf\n";
    // The transformed file's name without extension; the loop adds the target's extension, keeping
    // its letter case, as in .MKV.
    const std::string tmp = "/o/.calm-0badf00d";
    const std::string job = "/run/calmora-job-x/";
    const std::string kept =
        " -map 0 -map -0:d -c copy -map_metadata 0 -map_chapters 0 -disposition:0 -attached_pic";
    // Expected line that copies one source stream out, unchanged, as a single image file in the
    // job folder.
    auto copied_out = [&](const std::string& stream, const std::string& picture) {
        return prog + " -i \"/v/c.mkv\" -map 0:" + stream + " -c copy -f image2 -update 1 -y \"" +
               job + picture + "\"";
    };
    // Cover dispositions count from v:1, since v:0 is the steadied video. In MKV the mimetype
    // index follows the attachments already in the file: with one font present, the cover is t:1.
    const Case cases[] = {
        {"one cover, in front of the video",
         cover + video,
         "/o/.calm-5eed1e55.mp4",
         {prog + " -i \"" + tmp + ".mp4\" -i \"/v/c.mkv\" -map 0 -map -0:d -map 1:0 -c copy " +
          "-map_metadata 0 -map_chapters 0 -disposition:0 -attached_pic -disposition:v:1 " +
          "attached_pic -y " + "\"/o/.calm-5eed1e55.mp4\""}},
        {"two covers, each marked as one",
         video + cover + jpeg,
         "/o/b.m4v",
         {prog + " -i \"" + tmp + ".m4v\" -i \"/v/c.mkv\" -map 0 -map -0:d -map 1:0 -map 1:2 " +
          "-c copy -map_metadata 0 -map_chapters 0 -disposition:0 -attached_pic " +
          "-disposition:v:1 attached_pic " + "-disposition:v:2 attached_pic -y \"/o/b.m4v\""}},
        {"MKV: each picture copied out, then attached with its type",
         video + cover + jpeg,
         "/o/b.mkv",
         {copied_out("0", "cover.png"), copied_out("2", "cover-2.jpg"),
          prog + " -i \"" + tmp + ".mkv\" -attach \"" + job + "cover.png\" -attach \"" + job +
              "cover-2.jpg\"" + kept +
              " -metadata:s:t:0 mimetype=image/png -metadata:s:t:1 mimetype=image/jpeg -y " +
              "\"/o/b.mkv\""}},
        {"MKV: the cover follows the attachments the transformed file holds",
         video + cover + font,
         "/o/b.MKV",
         {copied_out("0", "cover.png"), prog + " -i \"" + tmp + ".MKV\" -attach \"" + job +
                                            "cover.png\"" + kept +
                                            " -metadata:s:t:1 mimetype=image/png -y \"/o/b.MKV\""}},
        {"no cover", video, "/o/b.mp4", {}},
        {"a target that keeps none", cover + video, "/o/b.webm", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        auto f = info("/v/c.mkv", "", "");
        f.streams = parse_media_streams("Input #0, matroska, from 'a':\n" + c.streams);
        const std::string transformed = tmp + extension_of(c.output);
        std::vector<std::string> texts;
        for (const auto& line : cover_commands(prog, f, transformed, c.output, job))
            texts.push_back(line.windows_form());
        EXPECT_EQ(texts, c.texts);
    }
    // Every name stays one argument, whatever it holds.
    auto f = info("/v/-y \"c\".mp4", "", "");
    f.streams = parse_media_streams("Input #0, mov, from 'a':\n" + video + cover);
    // For an MP4 target the single returned line both reads the transformed file and maps the
    // source's covers.
    const auto argv = cover_commands(prog, f, "/o/a b.mp4", "/o/-c copy.mp4", job).at(0).argv();
    EXPECT_EQ(Args(argv.begin(), argv.begin() + 5),
              (Args{prog, "-i", "/o/a b.mp4", "-i", "/v/-y \"c\".mp4"}));
    EXPECT_EQ(argv.back(), "/o/-c copy.mp4");
}

} // namespace
} // namespace calm
