/*
 * Checks two choices about the analysis pass. analysis_share takes the core count, the number of
 * passes allowed at once and what runs beside the pass, and gives whether the pass starts now and
 * into how many runs it splits. split_gains takes frames, pixels per frame and runs, and says
 * whether splitting pays against a least amount of work.
 */
#include "core/job/analysis_share.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

TEST(AnalysisShare, BesideATransformTheAnalysisLeavesItACore)
{
    struct Case
    {
        const char* shows;
        int cores;
        int jobs;
        Beside beside;
        AnalysisShare expected;
    };
    // Beside a transform, one core is left to it, 8 giving 7 and 2 giving 1, never fewer than 1.
    // Allowed one pass at a time, the analysis waits instead and keeps the full count. An unknown
    // core count gives one run.
    const Case cases[] = {
        {"alone on two cores", 2, 2, Beside::nothing, {true, 2}},
        {"alone, one pass at a time", 2, 1, Beside::nothing, {true, 2}},
        {"alone on eight cores", 8, 2, Beside::nothing, {true, 8}},
        {"beside a transform on two cores", 2, 2, Beside::transform, {true, 1}},
        {"beside a transform on eight cores", 8, 2, Beside::transform, {true, 7}},
        {"beside a transform on one core", 1, 2, Beside::transform, {true, 1}},
        {"one pass at a time waits for the transform", 4, 1, Beside::transform, {false, 4}},
        {"no cores known", 0, 2, Beside::nothing, {true, 1}},
        {"no cores known, beside a transform", 0, 2, Beside::transform, {true, 1}},
    };
    for (const auto& c : cases) {
        const auto share = analysis_share(c.cores, c.jobs, c.beside);
        EXPECT_EQ(share.start, c.expected.start) << c.shows;
        EXPECT_EQ(share.runs, c.expected.runs) << c.shows;
    }
}

// The light clip a split slowed (1280x720, 7.6 s) runs once; the heavy
// clip of the benchmark (1920x1080, 10 s) gains on two cores.
TEST(AnalysisShare, TheAnalysisSplitsOnlyWhereItGains)
{
    const double hd = 1280.0 * 720;
    // Pixels per frame.
    const double full_hd = 1920.0 * 1080;
    const struct
    {
        const char* shows;
        double frames;
        double pixels;
        int runs;
        bool splits;
    } cases[] = {
        {"a short light clip", 190, hd, 2, false},
        {"ten seconds of 1080p on two cores", 250, full_hd, 2, true},
        {"one core", 250, full_hd, 1, false},
        {"twelve seconds of 720p on two cores", 300, hd, 2, false},
        {"the same on eight cores", 300, hd, 8, true},
        {"a long small clip", 25 * 600, 320 * 240, 2, true},
        {"nothing known of its size", 250, 0, 2, false},
    };
    // 300 frames of 720p do not split on two runs but do on eight, so more runs lower the bar;
    // with no pixel count, nothing splits.
    for (const auto& c : cases)
        EXPECT_EQ(split_gains(c.frames, c.pixels, c.runs, measured_least_split_work), c.splits)
            << c.shows;
    // With a least work of zero, even two frames of one pixel split.
    EXPECT_TRUE(split_gains(2, 1, 2, 0)) << "tests split whatever can be split";
}

} // namespace
} // namespace calm
