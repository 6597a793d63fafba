/*
 * Checks which converter options a job builds from a source's described streams and the target's
 * extension. It covers the maps and codecs of the transform pass, the video map of the analysis
 * pass, which attached pictures are kept as covers, the video encoder and pixel format for each
 * codec family and container, and the note shown when depth is lost. Each source is a MediaInfo
 * built by parsing stream-description text, either from a fixture through described or from lines
 * written inline. The expected option strings are compared whole, so the order of the options is
 * under test too.
 */
#include "core/job/transform_streams.h"
#include "core/media/media_streams.h"

#include "../media/media_descriptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace calm {
namespace {

// Only the filename and the parsed streams are set; every other field keeps its default, including
// the converter configuration that the last test sets.
MediaInfo described(const std::string& fixture, const std::string& source)
{
    MediaInfo media;
    media.filename = source;
    media.streams = parse_media_streams(test::fixture_text(fixture));
    return media;
}

// These colour options for the phone fixture's HLG video come last. They are added even in the
// WebM case, which names no video encoder.
const std::string hlg =
    " -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -color_range tv";

// Each expected string begins with a space. The maps come first, then -map_metadata 0 and
// -disposition:0 -attached_pic, then codecs per stream, then -c:v and -pix_fmt. A stream is given
// no codec where the container's default takes it: the WMV row adds nothing after the
// dispositions, and the AVI row drops the subtitle map 0:3.
TEST(TransformStreams, WhatTheTargetKeepsOfEachSource)
{
    const struct
    {
        const char* shows;
        const char* fixture;
        const char* source;
        const char* output;
        std::string options;
    } cases[] = {
        {"phone clip, same type: the pass copies the audio; keys atom, HEVC tagged hvc1, ten "
         "bits, HLG; the timecode track left out",
         "phone", "/v/p.mov", "/o/p.MOV",
         " -map 0:0 -map 0:1 -map 0:2 -map_metadata 0 -disposition:0 -attached_pic -movflags "
         "use_metadata_tags -c:v libx265 "
         "-tag:v hvc1 -pix_fmt yuv420p10le" +
             hlg},
        {"phone clip to MKV: audio copied by name, no hvc1 tag, no keys atom", "phone", "/v/p.mov",
         "/o/p.mkv",
         " -map 0:0 -map 0:1 -map 0:2 -map_metadata 0 -disposition:0 -attached_pic -c:1 copy -c:2 "
         "copy -c:v libx265 -pix_fmt "
         "yuv420p10le" +
             hlg},
        {"phone clip to WebM: AAC becomes Opus, HEVC gets WebM's own codec", "phone", "/v/p.mov",
         "/o/p.webm",
         " -map 0:0 -map 0:1 -map 0:2 -map_metadata 0 -disposition:0 -attached_pic -c:1 libopus "
         "-c:2 libopus" +
             hlg},
        {"MKV with subtitles to MP4: audio copied, SubRip becomes mov_text", "subtitled",
         "/v/s.mkv", "/o/s.mp4",
         " -map 0:0 -map 0:1 -map 0:2 -map 0:3 -map_metadata 0 -disposition:0 -attached_pic -c:1 "
         "copy -c:2 copy -c:3 mov_text "
         "-c:v libx264"},
        {"MKV to MKV: SubRip copied, never turned into ASS", "subtitled", "/v/s.mkv", "/o/s.mkv",
         " -map 0:0 -map 0:1 -map 0:2 -map 0:3 -map_metadata 0 -disposition:0 -attached_pic -c:3 "
         "copy -c:v libx264"},
        {"MKV to AVI: no subtitles there, AAC to the container's own encoder", "subtitled",
         "/v/s.mkv", "/o/s.avi",
         " -map 0:0 -map 0:1 -map 0:2 -map_metadata 0 -disposition:0 -attached_pic -c:v libx264"},
        {"the cover is left out, the real video steadied", "cover", "/v/c.mp4", "/o/c.mp4",
         " -map 0:0 -map_metadata 0 -disposition:0 -attached_pic -c:v libx264"},
        {"MPEG-4 Visual with PCM to MP4: PCM becomes AAC", "tagged", "/v/t.avi", "/o/t.mp4",
         " -map 0:0 -map 0:1 -map_metadata 0 -disposition:0 -attached_pic -c:1 aac -c:v mpeg4"},
        {"transport stream to MTS: MP2 copied, H.264 kept", "transport", "/v/t.ts", "/o/t.mts",
         " -map 0:0 -map 0:1 -map_metadata 0 -disposition:0 -attached_pic -c:1 copy -c:v libx264"},
        {"H.264 to Windows Media: the container's own codec", "transport", "/v/t.ts", "/o/t.wmv",
         " -map 0:0 -map 0:1 -map_metadata 0 -disposition:0 -attached_pic"},
        {"no streams described: nothing added", "not_media", "/v/n.mp4", "/o/n.mp4", ""},
        {"no video but a picture: nothing added", "song", "/v/s.mp3", "/o/s.mp4", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        const MediaInfo media = described(c.fixture, c.source);
        EXPECT_EQ(transform_stream_options(media, c.output), c.options);
    }
}

// A single video stream gets no map, and the phone fixture's timecode track does not count as a
// choice. The two_video fixture maps 0:0.
TEST(TransformStreams, TheAnalysisNamesItsVideoOnlyWhenThereIsAChoice)
{
    EXPECT_EQ(analysis_stream_option(described("h264_aac", "/v/a.mp4")), "");
    EXPECT_EQ(analysis_stream_option(described("phone", "/v/a.mov")), "");
    EXPECT_EQ(analysis_stream_option(described("two_video", "/v/a.mp4")), " -map 0:0");
    MediaInfo cover_first;
    cover_first.streams =
        parse_media_streams("Input #0, mov, from 'a':\n"
                            "  Stream #0:0: Video: png, rgb24(pc), 600x600 (attached pic)\n"
                            "  Stream #0:1: Video: h264 (High), yuv420p, 320x240, 25 fps\n");
    // The cover at 0:0 is an attached picture, so the real video at 0:1 is the one named.
    EXPECT_EQ(analysis_stream_option(cover_first), " -map 0:1");
}

// kept_covers returns the stream indexes of the attached pictures that are kept. MP4 and M4V keep
// PNG and JPEG covers, MKV keeps any of them, and MOV, WebM and AVI keep none. A GIF is not kept,
// and neither is a picture stream that lacks the "attached pic" mark.
TEST(TransformStreams, CoversAreKeptOnlyWhereTheTargetHoldsThem)
{
    const std::string video = "  Stream #0:0: Video: h264 (High), yuv420p, 320x240\n";
    const std::string png = "  Stream #0:1: Video: png, rgb24(pc), 600x600 (attached pic)\n";
    const std::string jpeg =
        "  Stream #0:2: Video: mjpeg (Baseline), yuvj420p(pc), 60x60 (attached pic)\n";
    // These are input-level metadata lines placed before the streams, holding a QuickTime key.
    // With an MP4 target they leave no cover, but with MKV they change nothing.
    const std::string keys =
        "  Metadata:\n    com.apple.quicktime.location.ISO6709: +48.8584+002.2945/\n";
    const struct
    {
        const char* shows;
        std::string streams;
        const char* output;
        std::vector<int> covers;
    } cases[] = {
        {"MP4 keeps a PNG cover", video + png, "/o/a.mp4", {1}},
        {"M4V keeps both covers, in order, letters of any case",
         video + png + jpeg,
         "/o/a.M4v",
         {1, 2}},
        {"a cover in front of the video", png + video, "/o/a.mp4", {1}},
        {"MKV keeps them as attachments", video + png + jpeg, "/o/a.mkv", {1, 2}},
        {"MKV does so whatever tags the source has", keys + video + png, "/o/a.mkv", {1}},
        {"MOV drops covers", video + png, "/o/a.mov", {}},
        {"WebM takes no attachment", video + png, "/o/a.webm", {}},
        {"AVI", video + png, "/o/a.avi", {}},
        {"a GIF is no MP4 cover",
         video + "  Stream #0:1: Video: gif, bgra, 60x60 (attached pic)\n",
         "/o/a.mp4",
         {}},
        {"a second real video is no cover",
         video + "  Stream #0:1: Video: png, rgb24(pc), 600x600, 25 fps\n",
         "/o/a.mp4",
         {}},
        {"tags in the keys atom leave no place for a cover", keys + video + png, "/o/a.mp4", {}},
        {"pictures without a video: no transform options, no cover", png, "/o/a.mp4", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        MediaInfo media;
        media.filename = "/v/a.mp4";
        // Every row shares this header and source name, so only the streams and the output
        // extension vary.
        media.streams = parse_media_streams("Input #0, mov, from 'a':\n" + c.streams);
        EXPECT_EQ(kept_covers(media, c.output), c.covers);
    }
}

// Each row describes one video stream. An empty encoder means the container's default takes the
// video. For example, h264 yuv422p10le to MKV keeps ten bits at 4:2:0 as yuv420p10le, while av1 at
// twelve bits is stored at ten.
TEST(TransformStreams, EncoderAndDepthByFamilyAndContainer)
{
    const struct
    {
        const char* codec;
        const char* format;
        const char* output;
        const char* encoder;
        const char* depth; // the -pix_fmt given, "" for none
    } cases[] = {
        {"h264", "yuv420p", "/o/a.mp4", "libx264", ""},
        {"h264", "yuv422p10le", "/o/a.mkv", "libx264", "yuv420p10le"},
        {"hevc", "yuv420p12le", "/o/a.mkv", "libx265", "yuv420p12le"},
        {"hevc", "yuv420p10le", "/o/a.avi", "", ""},
        {"vp9", "yuv420p10le", "/o/a.webm", "libvpx-vp9", "yuv420p10le"},
        {"vp9", "yuv420p", "/o/a.mov", "", ""},
        {"av1", "yuv420p12le", "/o/a.mp4", "libsvtav1", "yuv420p10le"},
        {"mpeg4", "yuv420p", "/o/a.avi", "mpeg4", ""},
        {"mpeg2video", "yuv422p10le", "/o/a.mpg", "mpeg2video", ""},
        {"prores", "yuv422p10le", "/o/a.mov", "", ""},
        {"png", "rgb24", "/o/a.mp4", "", ""},
        {"cinepak", "rgb24", "/o/a.avi", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + c.format + " to " + c.output);
        MediaInfo media;
        media.filename = "/v/a.src";
        media.streams = parse_media_streams(std::string("Input #0, x, from 'a':\n"
                                                        "  Stream #0:0: Video: ") +
                                            c.codec + ", " + c.format + ", 64x64\n");
        EXPECT_EQ(video_encoder_for(media, c.output), c.encoder);
        const std::string options = transform_stream_options(media, c.output);
        const std::string pix = std::string(" -pix_fmt ") + c.depth;
        // -pix_fmt must appear exactly when the row names a depth, and then with that depth.
        EXPECT_EQ(options.find(" -pix_fmt ") != std::string::npos, *c.depth != '\0') << options;
        if (*c.depth) {
            EXPECT_NE(options.find(pix), std::string::npos) << options;
        }
        // A note is expected only for sources deeper than 8 bits. It gives the source depth and
        // the stored depth, which is the depth of the pixel format given, or 8 when none is given.
        // So mpeg2video yuv422p10le to MPG gives "this 10-bit clip ... stored at 8".
        const std::string note =
            bit_depth(c.format) > 8
                ? "vid.stab works on 8-bit frames: this " + std::to_string(bit_depth(c.format)) +
                      "-bit clip was steadied at 8 bits a sample and stored at " +
                      (*c.depth ? std::to_string(bit_depth(c.depth)) : "8")
                : "";
        EXPECT_EQ(depth_note(media, c.output), note);
    }
}

// A converter built without a family's encoder (the Windows one has no
// libx265 or SVT-AV1): the container's default encoder takes the video, at
// the 8 bits the steadying filters give.
TEST(TransformStreams, AFamilyWhoseEncoderTheConverterLacksGoesToTheContainersDefault)
{
    // video_encoder_for reads media.converter_configuration. In these configure flags only
    // libx264, libvpx_vp9, mpeg4 and aac encoders are enabled, so HEVC, AV1 and MPEG-2 find no
    // encoder of their own.
    const std::string lean = "--disable-everything --enable-libx264 --enable-libvpx "
                             "--enable-encoder=libx264,libvpx_vp9,mpeg4,aac";
    const struct
    {
        const char* codec;
        const char* output;
        const char* encoder;
        const char* options; // what follows the maps, the tags and the dispositions
    } cases[] = {
        {"hevc", "/o/a.mov", "", ""},
        {"hevc", "/o/a.mkv", "", ""},
        {"av1", "/o/a.mp4", "", ""},
        {"mpeg2video", "/o/a.mpg", "", ""},
        {"h264", "/o/a.mkv", "libx264", " -c:v libx264 -pix_fmt yuv420p10le"},
        {"vp9", "/o/a.webm", "libvpx-vp9", " -c:v libvpx-vp9 -pix_fmt yuv420p10le"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " to " + c.output);
        MediaInfo media;
        media.filename = "/v/a.src";
        media.converter_configuration = lean;
        media.streams = parse_media_streams(std::string("Input #0, x, from 'a':\n"
                                                        "  Stream #0:0: Video: ") +
                                            c.codec + ", yuv420p10le, 64x64\n");
        EXPECT_EQ(video_encoder_for(media, c.output), c.encoder);
        // Without an encoder of its own, nothing follows the common prefix: no -c:v and no
        // -pix_fmt, so the video is stored at 8 bits, as the note's final number shows.
        EXPECT_EQ(transform_stream_options(media, c.output),
                  std::string(" -map 0:0 -map_metadata 0 -disposition:0 -attached_pic") +
                      c.options);
        EXPECT_EQ(depth_note(media, c.output),
                  std::string("vid.stab works on 8-bit frames: this 10-bit clip was steadied at 8 "
                              "bits a sample and stored at ") +
                      (*c.encoder ? "10" : "8"));
    }
}

} // namespace
} // namespace calm
