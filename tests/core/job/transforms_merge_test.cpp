/*
 * Checks merge_transforms, which joins the transforms files of several overlapping motion-analysis
 * runs over one clip into the file a single run over the whole clip writes, and parse_transforms,
 * which reads such a file. A synthetic clip gives every frame a motion line built from its index,
 * so a frame shifted by one gives different text. run_over builds what a run over a frame range
 * writes, with an empty first frame. stretch pairs that text with the planned start and length.
 * One test expects every good split to rebuild the whole run exactly, one expects any mismatch to
 * give no result, and one pins which texts the reader accepts.
 */
#include "core/job/transforms_merge.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

// Header shared by every generated run; the header-mismatch case swaps in another one so that two
// runs disagree.
const std::string header = "VID.STAB 1\n#      accuracy = 15\n#     shakiness = 5\n";
const std::string empty = "(List 0 [])";

std::string motion(int frame)
{
    // frame % 7 - 3 spans -3..3 and frame % 5 spans 0..4, so frame 1 gives "(LM -2 1 ..." and
    // frame 2 gives "(LM -1 2 ...". A stretch read one frame off therefore no longer lines up at
    // the seam.
    return "(List 1 [(LM " + std::to_string(frame % 7 - 3) + " " + std::to_string(frame % 5) +
           " 56 56 32 0.887194 0.000000)])";
}

// The motions one run over a whole clip finds: the first frame has none.
std::vector<std::string> whole_clip(int frames)
{
    // Index i holds frame i's line, so clip.size() is the frame count and run_over can index it by
    // frame number.
    std::vector<std::string> motions{empty};
    for (int i = 1; i < frames; ++i)
        motions.push_back(motion(i));
    return motions;
}

// What a run over frames [first, end) of that clip writes.
std::string run_over(const std::vector<std::string>& clip, int first, int end,
                     const std::string& head = header)
{
    TransformsFile file{head, {empty}};
    // Frame first keeps the empty line, since a run has no earlier frame to compare with; only
    // frames first+1 to end-1 copy the clip. For first 42 and end 100 that makes 58 frames.
    for (int i = first + 1; i < end; ++i)
        file.motions.push_back(clip[static_cast<std::size_t>(i)]);
    // The reference file and every stretch go through the same formatter, so the exact string
    // equality in the first test compares like with like.
    return format_transforms(file);
}

// The stretch over frames [first, end) as planned, and as its run wrote it.
StretchTransforms stretch(const std::vector<std::string>& clip, int first, int end)
{
    // The length end-first matches the frame count of the text; cases that build the triple by
    // hand can make the plan and the text disagree.
    return {run_over(clip, first, end), first, end - first};
}

TEST(TransformsMerge, StretchesMergeIntoTheWholeRunsFile)
{
    const auto clip = whole_clip(100);
    // The reference is one run over all 100 frames, first frame empty.
    const std::string whole = run_over(clip, 0, 100);
    struct Case
    {
        const char* shows;
        std::vector<StretchTransforms> stretches;
    };
    // The overlaps are 8 frames (42..49), 8 and 8, and 3 frames (47..49). The later stretch's
    // first frame is always empty while the whole run has motions there, so the merge has to take
    // that frame from the earlier run to match.
    const Case cases[] = {
        {"one stretch is the file itself", {{whole, 0, 100}}},
        {"two stretches, the later from 8 frames before its seam",
         {stretch(clip, 0, 50), stretch(clip, 42, 100)}},
        {"three stretches of unequal length",
         {stretch(clip, 0, 30), stretch(clip, 22, 71), stretch(clip, 63, 100)}},
        {"the later run starts where the earlier is still only three frames from its end",
         {stretch(clip, 0, 50), stretch(clip, 47, 100)}},
    };
    for (const auto& c : cases) {
        // The frame count the merged file must cover; AnyDoubtGivesNothing shows that a count
        // other than the stretches' gives nothing.
        const auto merged = merge_transforms(c.stretches, 100);
        // ASSERT leaves the test at the first case with no result, so the dereference below never
        // meets an empty optional.
        ASSERT_TRUE(merged) << c.shows;
        EXPECT_EQ(*merged, whole) << c.shows;
    }
}

TEST(TransformsMerge, AnyDoubtGivesNothing)
{
    auto clip = whole_clip(100);
    auto still = clip; // a still stretch around the seam: vid.stab finds nothing there
    // Frames 40..54 cover the whole 42..49 overlap, so the runs share no moving frame to line up
    // by.
    for (int i = 40; i < 55; ++i)
        still[static_cast<std::size_t>(i)] = empty;
    auto one_moving = still;
    // Both runs now see frame 45 moving and the rest of the overlap still; the case expects a
    // single shared moving frame not to be enough.
    one_moving[45] = motion(45);
    const std::string tail = run_over(clip, 42, 100);
    // Dropping the last 10 characters cuts the final frame's line partway, so the text no longer
    // ends on a whole line.
    std::string cut_short = tail.substr(0, tail.size() - 10);
    std::string first_has_motions = run_over(clip, 42, 100);
    // The header holds no empty motion list, so find hits the run's first frame and puts
    // motion(42) where a run's first frame is always empty.
    first_has_motions.replace(first_has_motions.find(empty), empty.size(), motion(42));
    struct Case
    {
        const char* shows;
        std::vector<StretchTransforms> stretches;
        // Defaults to the clip's 100 frames; only the "go past the clip" case lowers it to 99.
        long long total = 100;
    };
    // Hand-built stretches claim start 42 and length 58 while their text differs: 57 or 59 frames
    // in the late and early runs. With a start of 48 the overlap is frames 48 and 49, but the
    // later run's frame 48 is empty, so only frame 49 has motions in both. A start of 50 leaves no
    // shared frame at all.
    const Case cases[] = {
        {"nothing to merge", {}},
        {"the later run landed one frame late",
         {stretch(clip, 0, 50), {run_over(clip, 43, 100), 42, 58}}},
        {"the later run landed one frame early",
         {stretch(clip, 0, 50), {run_over(clip, 41, 100), 42, 58}}},
        {"the frames both analysed are still", {stretch(still, 0, 50), stretch(still, 42, 100)}},
        {"only one of the frames both analysed has motions",
         {stretch(one_moving, 0, 50), stretch(one_moving, 42, 100)}},
        {"only one frame both analysed", {stretch(clip, 0, 50), stretch(clip, 48, 100)}},
        {"a gap between the stretches", {stretch(clip, 0, 50), stretch(clip, 50, 100)}},
        {"the counts fall short of the clip", {stretch(clip, 0, 50), stretch(clip, 42, 99)}},
        {"the counts go past the clip", {stretch(clip, 0, 50), stretch(clip, 42, 100)}, 99},
        {"the first stretch does not start the clip", {{run_over(clip, 0, 100), 1, 99}}},
        {"a run cut off in the middle of a line", {stretch(clip, 0, 50), {cut_short, 42, 58}}},
        {"a run whose file is missing", {stretch(clip, 0, 50), {"", 42, 58}}},
        {"the later run's first frame has motions",
         {stretch(clip, 0, 50), {first_has_motions, 42, 58}}},
        {"the runs' headers differ",
         {stretch(clip, 0, 50),
          {run_over(clip, 42, 100, "VID.STAB 1\n#      accuracy = 9\n"), 42, 58}}},
        {"a stretch ends a frame early and the next one covers for it",
         {stretch(clip, 0, 30), {run_over(clip, 22, 70), 22, 49}, stretch(clip, 63, 100)}},
        {"a later run that adds no frame", {stretch(clip, 0, 100), stretch(clip, 90, 100)}},
    };
    // merge_transforms returns an optional; EXPECT_FALSE passes only when it holds nothing.
    for (const auto& c : cases)
        EXPECT_FALSE(merge_transforms(c.stretches, c.total)) << c.shows;
}

TEST(TransformsMerge, ReadsOnlyWhatVidStabWrites)
{
    struct Case
    {
        const char* shows;
        std::string text;
        bool reads;
    };
    // Taken together, the cases require the VID.STAB line first, frames numbered from 1 with no
    // gap, a motion list on every frame, no header line after the first frame and a line break
    // after the last frame.
    const Case cases[] = {
        {"header and frames", header + "Frame 1 (List 0 [])\nFrame 2 " + motion(1) + "\n", true},
        {"header only", header, true},
        {"not a transforms file", "# accuracy = 15\nFrame 1 (List 0 [])\n", false},
        {"frames that do not start at 1", header + "Frame 2 (List 0 [])\n", false},
        {"a frame skipped", header + "Frame 1 (List 0 [])\nFrame 3 (List 0 [])\n", false},
        {"a frame without motions", header + "Frame 1\n", false},
        {"a header line among the frames",
         header + "Frame 1 (List 0 [])\n# more\nFrame 2 (List 0 [])\n", false},
        {"no line break after the last frame", header + "Frame 1 (List 0 [])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_transforms(c.text).has_value(), c.reads) << c.shows;
}

} // namespace
} // namespace calm
