#include "core/job/time_left.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace calm {
namespace {

// Progress reports every half second at a steady rate, as the converter
// prints them.
void feed(TimeLeft& estimate, Pass pass, double from_wall, double to_wall, double from_media,
          double rate)
{
    for (double t = from_wall; t <= to_wall + 1e-9; t += 0.5)
        estimate.sample(t, pass, from_media + (t - from_wall) * rate);
}

TEST(TimeLeft, NothingUntilTheAnalysisHasShownProgressForTwoSeconds)
{
    TimeLeft estimate(60, true, 3);
    estimate.pass_started(Pass::analysis, 0);
    EXPECT_FALSE(estimate.seconds_left()) << "no report yet";
    feed(estimate, Pass::analysis, 0, 5, 0, 0);
    EXPECT_FALSE(estimate.seconds_left()) << "reports, but no progress";
    feed(estimate, Pass::analysis, 5.5, 7, 1, 2);
    EXPECT_FALSE(estimate.seconds_left()) << "1.5 s of progress";
    estimate.sample(7.5, Pass::analysis, 5.0);
    EXPECT_TRUE(estimate.seconds_left()) << "2 s of progress";
}

TEST(TimeLeft, AnalysisCountsTheTransformStillToCome)
{
    struct Case
    {
        const char* shows;
        double cost;
        double expected;
    };
    // 60 s clip, the first report at 2 s, then 2 clip seconds per second;
    // at 8 s, 12 s of the clip are done: 48 / 2 = 24 s of analysis left, and
    // the analysis as a whole takes 8 + 24 s, the transform cost times that.
    const double none = default_transform_cost;
    const Case cases[] = {
        {"a measured ratio", 1.5, 24 + 1.5 * 32},
        {"another", 3, 24 + 3 * 32},
        {"no plausible ratio: the default", -1, 24 + none * 32},
        {"not a number: the default", std::numeric_limits<double>::quiet_NaN(), 24 + none * 32},
    };
    for (const auto& c : cases) {
        TimeLeft estimate(60, true, c.cost);
        estimate.pass_started(Pass::analysis, 0);
        feed(estimate, Pass::analysis, 2, 8, 0, 2);
        ASSERT_TRUE(estimate.seconds_left()) << c.shows;
        EXPECT_NEAR(*estimate.seconds_left(), c.expected, 1e-6) << c.shows;
    }
}

TEST(TimeLeft, TransformOnlyJobCountsItsOwnPassAlone)
{
    TimeLeft estimate(30, false, 3);
    estimate.pass_started(Pass::transform, 99);
    feed(estimate, Pass::transform, 100, 101.5, 0, 0.5);
    EXPECT_FALSE(estimate.seconds_left()) << "no analysis to expect the transform's time from";
    feed(estimate, Pass::transform, 102, 104, 1, 0.5);
    ASSERT_TRUE(estimate.seconds_left());
    EXPECT_NEAR(*estimate.seconds_left(), (30 - 2) / 0.5, 1e-6);
    // An analysis report in a job without analysis changes nothing.
    estimate.sample(104.5, Pass::analysis, 29);
    EXPECT_NEAR(*estimate.seconds_left(), (30 - 2) / 0.5, 1e-6);
}

TEST(TimeLeft, TheExpectedTransformGivesWayToItsOwnSpeed)
{
    // Analysed in 30 s; the ratio says the transform takes 90 s. It takes
    // 120 s: 60 s of clip at 0.5 a second after 0.5 s without progress.
    TimeLeft estimate(60, true, 3);
    estimate.pass_started(Pass::analysis, 0);
    feed(estimate, Pass::analysis, 0, 30, 0, 2);
    estimate.pass_ended(Pass::analysis, 30);
    estimate.pass_started(Pass::transform, 30);
    estimate.sample(30.5, Pass::transform, 0);
    ASSERT_TRUE(estimate.seconds_left()) << "told across the passes";
    EXPECT_NEAR(*estimate.seconds_left(), 90 - 0.5, 1e-6) << "the expectation, counting down";
    // A late analysis report does not take the job back.
    estimate.sample(31, Pass::analysis, 60);
    EXPECT_NEAR(*estimate.seconds_left(), 90 - 0.5, 1e-6);

    feed(estimate, Pass::transform, 31, 90.5, 0.25, 0.5);
    ASSERT_TRUE(estimate.seconds_left());
    // Half way: 30 s of clip left, 60 s at its own speed, 45 s at the one expected.
    const double own = 30 / 0.5;
    const double expected = 30 / (60.0 / 90);
    EXPECT_GT(*estimate.seconds_left(), expected);
    EXPECT_LT(*estimate.seconds_left(), own);
    EXPECT_NEAR(*estimate.seconds_left(), own, 0.05 * own) << "mostly its own speed by half way";
}

TEST(TimeLeft, OddReportsGiveNoNonsense)
{
    {
        TimeLeft stalled(60, false, 3);
        feed(stalled, Pass::transform, 0, 10, 5, 0);
        EXPECT_FALSE(stalled.seconds_left()) << "no progress at all";
    }
    {
        TimeLeft beyond(10, false, 3);
        feed(beyond, Pass::transform, 0, 3, 9, 1);
        ASSERT_TRUE(beyond.seconds_left());
        EXPECT_EQ(*beyond.seconds_left(), 0) << "a time past the duration leaves nothing";
    }
    {
        TimeLeft zero(0, false, 3);
        feed(zero, Pass::transform, 0, 3, 0, 1);
        EXPECT_FALSE(zero.seconds_left()) << "no duration";
    }
    {
        TimeLeft back(60, false, 3);
        feed(back, Pass::transform, 0, 3, 0, 1);
        back.sample(1.0, Pass::transform, 50); // arrives out of order: ignored
        back.sample(3.5, Pass::transform, std::numeric_limits<double>::quiet_NaN());
        ASSERT_TRUE(back.seconds_left());
        EXPECT_NEAR(*back.seconds_left(), 57, 1e-6);
    }
}

// A job as its converters report it, every half second: each pass a list
// of legs, each so many seconds at so many clip seconds a second (0: no
// progress); the last leg lasts until the clip is done.
struct Leg
{
    double seconds;
    double speed;
};

struct JobShape
{
    const char* shows;
    double duration;
    double cost; // the ratio the estimate is given
    std::vector<Leg> analysis;
    std::vector<Leg> transform;
    // From this share of the job's time on, while more than 5 s are really
    // left, the told time is within 30 % of the time really left.
    double accurate_from;
    // A clip with sound: the transform's reports run this far (in seconds
    // of the clip) ahead of its video, and stop at the clip's end while the
    // encoder finishes.
    double lead = 0;
};

struct Told
{
    double wall;
    double seconds;
};

// Runs the job's reports through the estimate: what it told and when, and
// when the job really ended.
std::vector<Told> run_job(const JobShape& job, double& end)
{
    TimeLeft estimate(job.duration, true, job.cost, job.lead > 0 ? transform_lead_with_sound : 0.0);
    std::vector<Told> told;
    double wall = 0;
    const auto run_pass = [&](Pass pass, const std::vector<Leg>& legs, double lead) {
        estimate.pass_started(pass, wall);
        double media = 0;
        std::size_t leg = 0;
        double leg_left = legs[0].seconds;
        while (media < job.duration) {
            wall += 0.5;
            double step = 0.5;
            while (step > 0) {
                const double here = leg + 1 < legs.size() ? std::min(step, leg_left) : step;
                media = std::min(job.duration, media + here * legs[leg].speed);
                step -= here;
                leg_left -= here;
                if (leg + 1 < legs.size() && leg_left <= 1e-9)
                    leg_left = legs[++leg].seconds;
            }
            estimate.sample(wall, pass, media);
            if (const auto left = estimate.seconds_left())
                told.push_back({wall, *left});
        }
        wall += lead / legs.back().speed;
        estimate.pass_ended(pass, wall);
    };
    run_pass(Pass::analysis, job.analysis, 0);
    run_pass(Pass::transform, job.transform, job.lead);
    end = wall;
    return told;
}

TEST(TimeLeft, JobsAsTheyGoStayCloseAndNeverJump)
{
    // A 120 s clip analysed at 2 clip seconds a second and transformed at
    // 0.6, each pass starting up first: 61 s and 203 s, a ratio of 3.33.
    const std::vector<Leg> analysis = {{1, 0}, {1, 2}};
    const std::vector<Leg> transform = {{3, 0}, {1, 0.6}};
    const JobShape jobs[] = {
        {"steady, with the ratio this machine measured", 120, 3.33, analysis, transform, 0.2},
        {"steady, with a ratio a fifth too high", 120, 4.0, analysis, transform, 0.2},
        {"a slow first pass: the analysis crawls for its first 10 s",
         120,
         3.0,
         {{1, 0}, {10, 0.4}, {1, 2}},
         transform,
         0.2},
        {"a stall: the transform stands still for 30 s half way",
         120,
         3.33,
         analysis,
         {{3, 0}, {100, 0.6}, {30, 0}, {1, 0.6}},
         0.2},
        {"a wrong ratio: the analysis took twice its share",
         120,
         3.33,
         {{1, 0}, {1, 1}},
         transform,
         0.6},
        {"a short clip with sound: the encoder finishes 3.4 s after the last report",
         10,
         0.8,
         {{0.3, 0}, {1, 0.25}},
         {{0.3, 0}, {1, 0.35}},
         0.2,
         1.2},
        {"the same with the ratio a fifth too high",
         10,
         0.96,
         {{0.3, 0}, {1, 0.25}},
         {{0.3, 0}, {1, 0.35}},
         0.2,
         1.2},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.shows);
        double end = 0;
        const auto told = run_job(job, end);
        ASSERT_FALSE(told.empty());
        EXPECT_LT(told.front().wall, 0.2 * end) << "told early";
        double worst = 0;
        for (std::size_t i = 0; i < told.size(); ++i) {
            const double real = end - told[i].wall;
            if (told[i].wall >= job.accurate_from * end && real > 5)
                worst = std::max(worst, std::fabs(told[i].seconds - real) / real);
            if (i > 0) {
                const double ratio = told[i].seconds / told[i - 1].seconds;
                EXPECT_TRUE(ratio >= 0.5 && ratio <= 2)
                    << "at " << told[i].wall << " s: " << told[i - 1].seconds << " then "
                    << told[i].seconds;
            }
        }
        EXPECT_LE(worst, 0.3);
    }
}

TEST(TimeLeft, OneReportNeverHalvesOrDoublesWhatIsTold)
{
    struct Case
    {
        const char* shows;
        double wall;
        double media;
        double share; // of what was told before
    };
    // A transform alone over a 300 s clip at 10 clip seconds a second: 27 s
    // left at 3 s. Then one report that would change that beyond measure.
    const Case cases[] = {
        {"a report of nearly the whole clip done: halved", 3.5, 299, 0.5},
        {"a long silence with little progress: doubled", 200, 30.1, 2},
        {"a report that changes little: taken as it is", 3.5, 35, 26.5 / 27},
    };
    for (const auto& c : cases) {
        TimeLeft estimate(300, false, 3);
        feed(estimate, Pass::transform, 0, 3, 0, 10);
        ASSERT_TRUE(estimate.seconds_left());
        const double before = *estimate.seconds_left();
        ASSERT_NEAR(before, 27, 1e-6);
        estimate.sample(c.wall, Pass::transform, c.media);
        ASSERT_TRUE(estimate.seconds_left()) << c.shows;
        EXPECT_NEAR(*estimate.seconds_left(), c.share * before, 1e-6) << c.shows;
    }
}

TEST(TimeLeftText, RoundsToFiveSecondsThenToMinutes)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "about 5 s left"},
        {2, "about 5 s left"},
        {7.4, "about 5 s left"},
        {7.5, "about 10 s left"},
        {12.4, "about 10 s left"},
        {12.5, "about 15 s left"},
        {40, "about 40 s left"},
        {42.4, "about 40 s left"},
        {42.5, "about 45 s left"},
        {57.4, "about 55 s left"},
        {57.5, "about 1 min left"},
        {60, "about 1 min left"},
        {89.9, "about 1 min left"},
        {90, "about 2 min left"},
        {180, "about 3 min left"},
        {209, "about 3 min left"},
        {3599, "about 60 min left"},
        {7200, "about 120 min left"},
        {-1, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(time_left_text(c.seconds), c.text) << c.seconds;
}

TEST(TransformCost, MeasuredFromTheWallTimesOfBothPasses)
{
    struct Case
    {
        const char* shows;
        double analysis;
        double transform;
        std::optional<double> cost;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"three times as long", 10, 30, 3.0},
        {"faster than the analysis", 20, 10, 0.5},
        {"an analysis under a second says little", 0.5, 30, std::nullopt},
        {"a transform under a second", 10, 0.5, std::nullopt},
        {"a pass that did not run", 10, 0, std::nullopt},
        {"absurdly slow", 1, 200, std::nullopt},
        {"not a number", nan, 30, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measured_transform_cost(c.analysis, c.transform), c.cost) << c.shows;
}

} // namespace
} // namespace calm
