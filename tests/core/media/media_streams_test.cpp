/*
 * Tests parse_media_streams, which turns the converter's text description into streams (index,
 * kind, codec, language, attached-picture mark, colour fields) plus the global tag names, and
 * bit_depth, which maps a pixel format name to a bit count. Real fixture texts and short
 * hand-written descriptions are both parsed. summary and summaries reduce each stream to one line,
 * so the expected values are short strings. The cases pin that tag text and Output lines never
 * become streams, that CR LF endings give the same result, and which video counts as the main one.
 */
#include "core/media/media_streams.h"
#include "media_descriptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace calm {
namespace {

// One stream as a short text: "1 audio aac eng", "4 video png pic".
std::string summary(const MediaStream& s)
{
    // Indexed by the stream kind's integer value, so the order here has to follow the kind
    // enumeration.
    static const char* const kinds[] = {"video", "audio",      "subtitle",
                                        "data",  "attachment", "other"};
    std::string text =
        std::to_string(s.index) + " " + kinds[static_cast<int>(s.kind)] + " " + s.codec;
    // Language and the pic mark are added only when present, so "1 video png pic" has no language
    // and "0 video h264 und" no mark.
    if (!s.language.empty())
        text += " " + s.language;
    if (s.picture)
        text += " pic";
    return text;
}

std::vector<std::string> summaries(const MediaStreams& found)
{
    std::vector<std::string> out;
    for (const auto& s : found.streams)
        out.push_back(summary(s));
    return out;
}

TEST(MediaStreams, EveryStreamOfTheFirstInputWithItsKindCodecAndLanguage)
{
    // Every stream of input 0 is listed, data streams included, as phone's "3 data none eng"
    // shows; not_media gives an empty list rather than a failure.
    const struct
    {
        const char* fixture;
        std::vector<std::string> streams;
    } cases[] = {
        {"phone", {"0 video hevc", "1 audio aac eng", "2 audio aac", "3 data none eng"}},
        {"subtitled",
         {"0 video h264", "1 audio aac eng", "2 audio aac fra", "3 subtitle subrip fra"}},
        {"cover", {"0 video h264 und", "1 video png pic"}},
        {"transport", {"0 video h264", "1 audio mp2"}},
        {"tagged", {"0 video mpeg4", "1 audio pcm_s16le"}},
        {"audio_only", {"0 audio aac und"}},
        {"not_media", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(summaries(parse_media_streams(test::fixture_text(c.fixture))), c.streams);
    }
}

TEST(MediaStreams, TheGlobalTagNamesButNoStreamsOrChaptersTags)
{
    const auto phone = parse_media_streams(test::fixture_text("phone"));
    // The names come in printed order and as written, mixed case and suffixes such as "-eng"
    // included; tags of streams and chapters stay out.
    EXPECT_EQ(phone.global_tags,
              (std::vector<std::string>{
                  "timecode", "major_brand", "minor_version", "compatible_brands", "creation_time",
                  "com.apple.quicktime.location.ISO6709", "com.apple.quicktime.make",
                  "com.apple.quicktime.model", "title", "encoder"}));
    const auto subtitled = parse_media_streams(test::fixture_text("subtitled"));
    EXPECT_EQ(subtitled.global_tags,
              (std::vector<std::string>{"title", "LOCATION-eng", "MAJOR_BRAND", "MINOR_VERSION",
                                        "COMPATIBLE_BRANDS", "LOCATION", "ENCODER"}));
    // A file that prints no global block gives an empty list.
    EXPECT_TRUE(parse_media_streams(test::fixture_text("transport")).global_tags.empty());
}

// The converter for Windows ends its lines with CR LF, which reads as a blank
// line after every line: the blank must not end the tags' block.
TEST(MediaStreams, WindowsLineEndsReadAsTheSame)
{
    for (const char* fixture : {"phone", "subtitled", "cover", "tagged"}) {
        SCOPED_TRACE(fixture);
        std::string crlf;
        // Every LF becomes CR LF and every other byte stays, so only the line ends differ from the
        // plain fixture.
        for (const char c : test::fixture_text(fixture))
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const auto unix_found = parse_media_streams(test::fixture_text(fixture));
        const auto windows_found = parse_media_streams(crlf);
        EXPECT_EQ(windows_found.global_tags, unix_found.global_tags);
        EXPECT_EQ(summaries(windows_found), summaries(unix_found));
    }
}

TEST(MediaStreams, ATagOrAnotherFilesLinesAreNoStreams)
{
    // The phone clip's title reads "Stream #0:7: Audio: aac, 48000 Hz".
    EXPECT_EQ(parse_media_streams(test::fixture_text("phone")).streams.size(), 4u);
    // The comment's second line sits under the key column and holds a stream-like text; an Output
    // section with its own stream follows. Neither may add a stream.
    const std::string text = "Input #0, matroska,webm, from 'a.mkv':\n"
                             "  Duration: 00:00:02.00, start: 0.000000, bitrate: 9 kb/s\n"
                             "  Stream #0:0: Video: vp9 (Profile 0), yuv420p(tv), 64x64\n"
                             "    Metadata:\n"
                             "      comment         : first line\n"
                             "                      : Stream #0:1: Audio: opus\n"
                             "Output #0, null, to 'pipe:':\n"
                             "  Stream #0:0: Video: wrapped_avframe, yuv420p, 64x64\n";
    EXPECT_EQ(summaries(parse_media_streams(text)), std::vector<std::string>{"0 video vp9"});
}

TEST(MediaStreams, ColourDescriptionOfTheVideo)
{
    // The parentheses after the format hold the range, then either a matrix/primaries/transfer
    // triple or one name used for all three, then the field order. A part that is neither, nested
    // parentheses included, leaves those fields empty.
    const struct
    {
        const char* shows;
        const char* line;
        const char* format;
        const char* range;
        const char* matrix;
        const char* primaries;
        const char* transfer;
    } cases[] = {
        {"an HDR phone clip's three names",
         "yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, progressive), 160x120", "yuv420p10le", "tv",
         "bt2020nc", "bt2020", "arib-std-b67"},
        {"one name for all three", "yuv420p(tv, bt709), 1920x1080", "yuv420p", "tv", "bt709",
         "bt709", "bt709"},
        {"an unknown matrix", "yuv420p(pc, unknown/bt709/bt709, top first), 64x64", "yuv420p", "pc",
         "unknown", "bt709", "bt709"},
        {"range only, then the field order", "yuvj420p(pc, progressive), 64x64", "yuvj420p", "pc",
         "", "", ""},
        {"field order with parentheses", "yuv420p(top coded first (swapped)), 64x64", "yuv420p", "",
         "", "", ""},
        {"nothing but the format", "rgb24, 64x64", "rgb24", "", "", "", ""},
        {"no format printed", "64x64, 25 fps", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // A one-stream input whose codec part is fixed; the case's text completes the video line.
        const auto found = parse_media_streams(std::string("Input #0, x, from 'a':\n"
                                                           "  Stream #0:0: Video: h264 (High), ") +
                                               c.line + "\n");
        ASSERT_EQ(found.streams.size(), 1u);
        const auto& v = found.streams[0];
        EXPECT_EQ(v.pixel_format, c.format);
        EXPECT_EQ(v.range, c.range);
        EXPECT_EQ(v.matrix, c.matrix);
        EXPECT_EQ(v.primaries, c.primaries);
        EXPECT_EQ(v.transfer, c.transfer);
    }
}

TEST(MediaStreams, TheFirstVideoThatIsNoPictureIsTheMainOne)
{
    const auto cover = parse_media_streams(
        "Input #0, mov, from 'a':\n"
        "  Stream #0:0: Video: png, rgb24(pc), 600x600 (attached pic)\n"
        "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp, 128 kb/s\n"
        "  Stream #0:2: Video: h264 (High), yuv420p, 320x240, 25 fps\n");
    ASSERT_NE(cover.main_video(), nullptr);
    // The attached picture at index 0 comes first, yet index 2, the first video without the mark,
    // is expected as the main one.
    EXPECT_EQ(cover.main_video()->index, 2);
    // With no video stream, main_video returns a null pointer.
    EXPECT_EQ(parse_media_streams(test::fixture_text("audio_only")).main_video(), nullptr);
}

TEST(MediaStreams, BitDepthOfAPixelFormat)
{
    // Names that give no higher depth, even the empty name and rgb565le, are expected to give 8.
    const struct
    {
        const char* format;
        int bits;
    } cases[] = {
        {"yuv420p", 8},      {"yuvj420p", 8},     {"nv12", 8},     {"rgb24", 8},
        {"yuv420p10le", 10}, {"yuv422p10be", 10}, {"p010le", 10},  {"gray12le", 12},
        {"yuv444p16le", 16}, {"rgb48le", 16},     {"rgb565le", 8}, {"", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bit_depth(c.format), c.bits) << c.format;
}

} // namespace
} // namespace calm
