// The description read by its structure: tags and names that hold line
// breaks put lines of the file's choosing among the converter's own.

#include "core/media/input_description.h"
#include "core/media/probe.h"
#include "media_descriptions.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

// "0 video 320x240 pic": a stream's number, kind and frame size.
std::vector<std::string> stream_kinds(const MediaInfo& info)
{
    // Indexed by the stream kind's integer value, so this list has to stay in the same order as
    // the kind enumeration.
    static const char* const kinds[] = {"video", "audio",      "subtitle",
                                        "data",  "attachment", "other"};
    std::vector<std::string> out;
    for (const auto& s : info.streams.streams)
        out.push_back(std::to_string(s.index) + " " + kinds[static_cast<int>(s.kind)]);
    return out;
}

// Files Debian's ffmpeg made (scripts/make-media-fixtures.sh): a key with
// "\nOutput #0" in it, a key that adds a second video's line before the
// two real ones, and a name with a byte the log prints as "?" and a line
// break before "Output #0".
TEST(InputDescription, ForgedLinesInKeysAndNamesAreReadAsTheFilesText)
{
    const struct
    {
        const char* fixture;
        std::string name;
        std::vector<std::string> streams;
        int main_video;
    } cases[] = {
        {"forged_output_key",
         "/videos/forged_output_key.mp4",
         {"0 video", "1 audio", "2 audio"},
         0},
        {"forged_video_key", "/videos/forged_video_key.mp4", {"0 video", "1 video"}, 0},
        {"forged_name",
         "/videos/a\001\nOutput #0, x, to y:\n.mp4",
         {"0 video", "1 audio", "2 audio"},
         0},
    };
    // One loop checks each forged fixture for the same stream list, main video, duration and size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        MediaInfo info;
        std::string code;
        // The probed path is passed along: the forged_name case reads only while it matches the
        // name printed in the text, as the next test shows.
        ASSERT_TRUE(read_probe_output(test::fixture_text(c.fixture), c.name, info, code)) << code;
        // The forged keys add no stream, so each expected list holds only the file's real streams.
        EXPECT_EQ(stream_kinds(info), c.streams);
        ASSERT_NE(info.streams.main_video(), nullptr);
        // Stream 0 stays the main video even where a forged line puts another video before it.
        EXPECT_EQ(info.streams.main_video()->index, c.main_video);
        // Duration and size come from the real lines; the forged lines carry nothing that reaches
        // the record.
        EXPECT_EQ(info.duration, "00:00:02.00");
        EXPECT_EQ(info.width, "320");
        EXPECT_EQ(info.height, "240");
    }
}

TEST(InputDescription, ANameThatIsNotTheOneProbedCannotHideItsLineBreaks)
{
    MediaInfo info;
    std::string code;
    // Same text, another path: the printed name's line breaks no longer account for the forged
    // lines, so the read fails.
    EXPECT_FALSE(
        read_probe_output(test::fixture_text("forged_name"), "/videos/other.mp4", info, code));
    // A failed read is expected to leave the record's stream list empty.
    EXPECT_EQ(stream_kinds(info), std::vector<std::string>{});
}

// A key whose every line reads as a whole line: "a: b", then a stream's
// line before the duration.
TEST(InputDescription, AKeyThatBreaksTheStructureFailsTheProbeWithItsReason)
{
    MediaInfo info;
    std::string code;
    EXPECT_FALSE(read_probe_output(test::fixture_text("forged_whole_lines"),
                                   "/videos/forged_whole_lines.mp4", info, code));
    // The reason must match unclear_description's text for an empty argument in every character
    // but the last, so only the part an argument could change may differ.
    const std::string told = unclear_description("");
    EXPECT_EQ(code.substr(0, told.size() - 1), told.substr(0, told.size() - 1)) << code;
    // Nothing from a description that fails its structure check is kept in the record.
    EXPECT_TRUE(info.streams.streams.empty());
}

TEST(InputDescription, EveryRealDescriptionKeepsItsStructure)
{
    for (const auto& want : test::described_fixtures()) {
        SCOPED_TRACE(want.fixture);
        std::string why;
        // No probed name is given, yet every real fixture must pass; only missing and not_media
        // are expected to give an empty text.
        const auto text = input_description(test::fixture_text(want.fixture), "",
                                            Followed::by_nothing_indented, why);
        ASSERT_TRUE(text) << why;
        EXPECT_EQ(text->empty(), std::string(want.fixture) == "missing" ||
                                     std::string(want.fixture) == "not_media");
    }
}

// Lines that read as whole lines of the converter's own break the order
// it prints them in, or come twice.
TEST(InputDescription, LinesOutOfTheirPlaceAreRefused)
{
    // Building blocks for hand-made descriptions; each case below reorders, repeats, drops or
    // wraps them.
    const std::string head = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n";
    const std::string duration = "  Duration: 00:00:02.00, start: 0.000000, bitrate: 426 kb/s\n";
    const std::string video = "  Stream #0:0[0x1](und): Video: h264, yuv420p, 320x240, 25 fps\n";
    const std::string audio = "  Stream #0:1[0x2](und): Audio: aac (LC), 44100 Hz, mono, 69 kb/s\n";
    const std::string end = "At least one output file must be specified\n";
    const std::string tags = "    Metadata:\n      handler_name    : VideoHandler\n";
    // The two left-edge Output cases differ only in that line: one that reads as a whole converter
    // line is refused, while "Output #0, mp4, to x:: 1" is taken as the end of the key above it. A
    // program may list a stream again only as the same line, and a missing duration is trusted
    // because the probe reports it itself.
    const struct
    {
        const char* shows;
        std::string text;
        bool trusted;
    } cases[] = {
        {"the plain description", head + duration + video + tags + audio + end, true},
        {"a stream before the duration",
         head + "  Metadata:\n    a: b\n  Stream #0:0: Audio: aac: 1\n" + duration + video + end,
         false},
        {"a second duration",
         head + duration + video + "    Metadata:\n      a: b\n" + duration + audio + end, false},
        {"a stream listed twice",
         head + duration + video + "    Metadata:\n      a: b\n" + video + audio + end, false},
        {"a stream out of order", head + duration + audio + video + end, false},
        {"a stream missing", head + duration + video + "  Stream #0:2: Audio: aac\n" + end, false},
        {"a line at the left edge that hides the streams after it",
         head + duration + video + "    Metadata:\n      a: b\nOutput #0, mp4, to 'x':\n" + audio +
             end,
         false},
        {"a key cut by line breaks, its last line at the left edge",
         head + duration + video + "    Metadata:\n      note\nOutput #0, mp4, to x:: 1\n" + audio +
             end,
         true},
        {"a key that runs to the end", head + duration + video + "    Metadata:\n      note\n",
         false},
        {"a language that is no language",
         head + duration + "  Stream #0:0(x): Audio: y): Video: h264, 9x9\n" + end, false},
        {"a line of unknown shape under a stream",
         head + duration + video + "    Chapter #0:0: start 0, end 1\n" + end, false},
        {"side data after the tags",
         head + duration + video + tags +
             "    Side data:\n      displaymatrix: rotation of -90.00 degrees\n" + audio + end,
         true},
        {"a second side data block",
         head + duration + video + "    Side data:\n      a\n    Metadata:\n      b: c\n" + end,
         false},
        {"chapters before the streams",
         head + duration +
             "  Chapters:\n    Chapter #0:0: start 0.000000, end 1.000000\n"
             "      Metadata:\n        title           : one\n" +
             video + end,
         true},
        {"a program lists a stream again, alike",
         head + duration + "  Program 1 \n" + video + audio + "  Program 2 \n" + audio + end, true},
        {"a program lists a stream again, otherwise",
         head + duration + "  Program 1 \n" + video + audio + "  Program 2 \n" + video + tags + end,
         false},
        {"a stream and no duration", head + video + end, false},
        {"no duration at all: the probe says so", head + "  Metadata:\n    a: b\n" + end, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        std::string why;
        // "clip.mp4" is the name printed on the head line.
        const auto text = input_description(c.text, "clip.mp4", Followed::by_nothing_indented, why);
        EXPECT_EQ(text.has_value(), c.trusted) << why;
        // A refused description must give a reason, and a trusted one must leave the reason empty.
        EXPECT_EQ(why.empty(), c.trusted);
    }
}

// The output check's run: "-i <copy> -map 0:0 -map_metadata -1 -c copy -f
// null -" prints the copy's description, then its one output stream.
TEST(InputDescription, FollowedByTheOneStreamCopied)
{
    // The copy's description, which the check's output header, single stream, mapping and progress
    // line follow.
    const std::string input = "Input #0, matroska,webm, from 'copy.mkv':\n"
                              "  Duration: 00:00:02.00, start: 0.000000, bitrate: 173 kb/s\n"
                              "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps\n";
    const std::string audio = "  Stream #0:1: Audio: vorbis, 48000 Hz, mono, fltp\n";
    const std::string output = "Output #0, null, to 'pipe:':\n  Metadata:\n"
                               "    encoder         : Lavf59.27.100\n"
                               "  Stream #0:0: Video: h264, yuv420p, 320x240, q=2-31, 25 fps\n"
                               "Stream mapping:\n  Stream #0:0 -> #0:0 (copy)\n"
                               "frame=   50 fps=0.0 q=-1.0 Lsize=N/A time=00:00:01.96\n";
    // A tag line that reads as the Output header before the audio stream would end the description
    // early and hide that stream, so that case must be refused.
    const struct
    {
        const char* shows;
        std::string text;
        bool trusted;
    } cases[] = {
        {"as printed", input + audio + output, true},
        {"a tag's line ends the description early",
         input + "    Metadata:\n      a: b\nOutput #0, null, to 'pipe:':\n" + audio + output,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        std::string why;
        // by_one_copied_stream replaces by_nothing_indented because an Output section with one
        // stream line follows the description.
        const auto text =
            input_description(c.text, "copy.mkv", Followed::by_one_copied_stream, why);
        EXPECT_EQ(text.has_value(), c.trusted) << why;
    }
}

} // namespace
} // namespace calm
