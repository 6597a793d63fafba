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

} // namespace
} // namespace calm
