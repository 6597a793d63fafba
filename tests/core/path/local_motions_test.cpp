/*
 * Checks read_local_motions, which reads a vid.stab analysis from a text stream, passes each
 * frame's list of local motions to a callback, and returns false when the text is not a whole,
 * well-formed file. The helper read_all collects the callback's frames into a vector, so a test
 * can compare a whole read at once or see nothing at all when reading fails.
 */
#include "core/path/local_motions.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace calm {
namespace {

// Returns nullopt rather than the frames collected so far when reading fails, so a file that
// breaks partway never yields a partial list; the failure cases rely on this to treat every broken
// input as nothing.
std::optional<std::vector<FrameMotions>> read_all(const std::string& text)
{
    std::istringstream in(text);
    std::vector<FrameMotions> frames;
    if (!read_local_motions(in, [&](const FrameMotions& f) { frames.push_back(f); }))
        return std::nullopt;
    return frames;
}

// A first line naming the format and version, then comment lines; every case built on it starts as
// a valid file, so only the part appended after it decides the outcome.
const std::string header = "VID.STAB 1\n#      accuracy = 15\n#     shakiness = 5\n";

TEST(LocalMotions, ReadsEveryFieldOfEveryFrame)
{
    // Line ends are mixed: LF after frames 1 and 2, CRLF after the comment and after frame 3, so
    // the reader must accept both and must skip a comment between frames without counting it as a
    // frame.
    const std::string text = header + "Frame 1 (List 0 [])\n"
                                      "Frame 2 (List 2 [(LM 2 -1 452 81 48 0.902945 5.037760),"
                                      "(LM 0 -13 26 64 16 0.199923 0.554688)])\n"
                                      "# a comment\r\n"
                                      "Frame 3 (List 0 [])\r\n";
    const auto frames = read_all(text);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_TRUE((*frames)[0].empty());
    EXPECT_TRUE((*frames)[2].empty());
    ASSERT_EQ((*frames)[1].size(), 2u);
    // An LM holds seven fields in the order vx, vy, fx, fy, size, contrast, match, so (LM 2 -1 452
    // 81 48 0.902945 5.037760) gives vx 2, vy -1 and match 5.037760.
    const LocalMotion& m = (*frames)[1][0];
    EXPECT_EQ(m.vx, 2);
    EXPECT_EQ(m.vy, -1);
    EXPECT_EQ(m.fx, 452);
    EXPECT_EQ(m.fy, 81);
    EXPECT_EQ(m.size, 48);
    EXPECT_DOUBLE_EQ(m.contrast, 0.902945);
    EXPECT_DOUBLE_EQ(m.match, 5.037760);
    EXPECT_EQ((*frames)[1][1].vy, -13);
}

TEST(LocalMotions, AnythingButAWholeFileReadsAsNothing)
{
    const std::string one = "(LM 2 -1 452 81 48 0.902945 5.037760)";
    struct Case
    {
        const char* shows;
        std::string text;
    };
    // Each case differs from a valid file in one thing, named in shows, so a failure message
    // points straight at the rule the reader let through.
    const Case cases[] = {
        {"nothing", ""},
        {"another first line", "VIDSTAB 1\nFrame 1 (List 0 [])\n"},
        {"frames out of order", header + "Frame 1 (List 0 [])\nFrame 3 (List 0 [])\n"},
        {"a frame 0", header + "Frame 0 (List 0 [])\n"},
        {"a count that differs from the list", header + "Frame 1 (List 2 [" + one + "])\n"},
        {"cut off inside a frame's line", header + "Frame 1 (List 1 [(LM 2 -1 452 8"},
        {"cut off after a whole frame but before its line break",
         header + "Frame 1 (List 1 [" + one + "])"},
        {"a field that is no number", header + "Frame 1 (List 1 [(LM 2 x 452 81 48 0.9 5.0)])\n"},
        {"a field missing", header + "Frame 1 (List 1 [(LM 2 -1 452 81 48 0.9)])\n"},
        {"a field that is not finite", header + "Frame 1 (List 1 [(LM nan -1 452 81 48 0.9 5)])\n"},
        {"something after the list", header + "Frame 1 (List 0 []) x\n"},
        {"an empty line among the frames", header + "Frame 1 (List 0 [])\n\nFrame 2 (List 0 [])\n"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(read_all(c.text)) << c.shows;
}

} // namespace
} // namespace calm
