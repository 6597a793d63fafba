#include "core/path/path_planner.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace calm {
namespace {

constexpr FrameSize size{640, 360};
constexpr double two_pi = 2 * std::numbers::pi;

// Where the output's centre and its up direction lie in frame 0: the path
// the viewer sees.
std::vector<PathPoint> shown_path(const std::vector<PathPoint>& path,
                                  const std::vector<Correction>& corrections)
{
    std::vector<PathPoint> shown;
    for (std::size_t n = 0; n < path.size(); ++n) {
        const double c = std::cos(path[n].angle), s = std::sin(path[n].angle);
        const Correction& k = corrections[n];
        shown.push_back({path[n].angle + k.angle, path[n].x + c * k.x - s * k.y,
                         path[n].y + s * k.x + c * k.y});
    }
    return shown;
}

// A slow pan to the right with a shake of the given size on top.
std::vector<PathPoint> shaky_pan(std::size_t frames, double shake_px, double shake_period = 9)
{
    std::vector<PathPoint> path;
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n);
        path.push_back({0.004 * std::sin(two_pi * t / 7),
                        0.5 * t + shake_px * std::sin(two_pi * t / shake_period),
                        shake_px * std::cos(two_pi * t / (shake_period + 2))});
    }
    return path;
}

// How much of a sine of this period the path's axis holds over its inner
// frames, once the straight line through them is taken off (least squares).
double amplitude_at(const std::vector<PathPoint>& shown, double PathPoint::*axis, double period)
{
    const std::size_t from = 30, to = shown.size() - 30;
    const double count = static_cast<double>(to - from);
    double st = 0, sy = 0, stt = 0, sty = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double t = static_cast<double>(n);
        st += t, sy += shown[n].*axis, stt += t * t, sty += t * shown[n].*axis;
    }
    const double b = (count * sty - st * sy) / (count * stt - st * st), a = (sy - b * st) / count;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double t = static_cast<double>(n);
        const double s = std::sin(two_pi * t / period), c = std::cos(two_pi * t / period);
        const double y = shown[n].*axis - (a + b * t);
        ss += s * s, sc += s * c, cc += c * c;
        ys += s * y, yc += c * y;
    }
    const double det = ss * cc - sc * sc;
    return std::hypot((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
}

double slope(const std::vector<PathPoint>& shown, double PathPoint::*axis)
{
    const std::size_t from = 30, to = shown.size() - 30;
    return (shown[to].*axis - shown[from].*axis) / static_cast<double>(to - from);
}

double largest_step_change(const std::vector<PathPoint>& shown, double PathPoint::*axis)
{
    double largest = 0;
    for (std::size_t n = 2; n < shown.size(); ++n)
        largest = std::max(largest,
                           std::abs(shown[n].*axis - 2 * shown[n - 1].*axis + shown[n - 2].*axis));
    return largest;
}

TEST(PathPlanner, KeepsTheCamerasOwnMoveAndTakesOutTheShake)
{
    const auto path = shaky_pan(300, 6);
    const auto corrections = plan_corrections(path, size, {120, 0.85});
    const auto shown = shown_path(path, corrections);
    EXPECT_NEAR(amplitude_at(path, &PathPoint::x, 9), 6, 0.1) << "the shake as filmed";
    EXPECT_LT(amplitude_at(shown, &PathPoint::x, 9), 0.03);
    EXPECT_LT(amplitude_at(shown, &PathPoint::y, 11), 0.03);
    EXPECT_LT(amplitude_at(shown, &PathPoint::angle, 7), 0.00001);
    EXPECT_NEAR(slope(shown, &PathPoint::x), 0.5, 0.005) << "the pan";
    EXPECT_NEAR(slope(shown, &PathPoint::y), 0, 0.005);
    // Nothing jumps, at the ends neither.
    EXPECT_LT(largest_step_change(shown, &PathPoint::x), 0.01);
    EXPECT_LT(largest_step_change(shown, &PathPoint::y), 0.01);
    EXPECT_EQ(border_shown(corrections, size).frame_share, 0);
}

TEST(PathPlanner, AShorterCutOffKeepsMoreOfTheSlowMotion)
{
    // A sway with a period of 60 frames: kept below a cut-off of 30 frames,
    // taken out above one of 240.
    const auto path = shaky_pan(300, 5, 60);
    auto sway_left = [&](double cut_off) {
        return amplitude_at(shown_path(path, plan_corrections(path, size, {cut_off, 0.85})),
                            &PathPoint::x, 60);
    };
    EXPECT_GT(sway_left(30), 4);
    EXPECT_LT(sway_left(240), 0.2);
}

TEST(PathPlanner, GivesWayWhereTheShakeLeavesNoRoomRatherThanShowTheBorder)
{
    // A 15 px shake where a crop of 0.95 leaves 9 px of room up and down: the
    // straight pan would show up to 6 px of border in most frames.
    const auto path = shaky_pan(300, 15, 40);
    std::vector<Correction> straight;
    for (std::size_t n = 0; n < path.size(); ++n) {
        const PathPoint& p = path[n];
        const double c = std::cos(p.angle), s = std::sin(p.angle);
        const double x = 0.5 * static_cast<double>(n) - p.x, y = -p.y;
        straight.push_back({-p.angle, c * x + s * y, -s * x + c * y, 0.95});
    }
    const BorderShown straight_border = border_shown(straight, size);
    const BorderShown border = border_shown(plan_corrections(path, size, {120, 0.95}), size);
    EXPECT_GT(straight_border.frame_share, 0.5);
    EXPECT_LT(border.mean_share, straight_border.mean_share / 1.5);
    // ... and where the shake fits, the window stays inside.
    EXPECT_EQ(
        border_shown(plan_corrections(shaky_pan(300, 6, 40), size, {120, 0.95}), size).frame_share,
        0);
}

TEST(PathPlanner, AFrameWhoseMotionIsUnknownDoesNotJump)
{
    std::vector<FrameMotion> motions(1);
    for (int i = 1; i < 200; ++i)
        motions.push_back({0, 2, 0.5, true});
    motions[100] = {}; // a cut: the path pauses for one frame
    const auto path = camera_path(motions);
    const auto shown = shown_path(path, plan_corrections(path, size, {120, 0.85}));
    EXPECT_LT(largest_step_change(shown, &PathPoint::x), 0.05);
    EXPECT_LT(largest_step_change(shown, &PathPoint::y), 0.05);
}

TEST(PathPlanner, EdgeCases)
{
    struct Case
    {
        const char* shows;
        std::vector<PathPoint> path;
    };
    const Case cases[] = {
        {"no frames", {}},
        {"one frame", {{}}},
        {"three frames, fewer than bending needs", std::vector<PathPoint>(3)},
        {"a still clip", std::vector<PathPoint>(500)},
    };
    for (const auto& c : cases) {
        const auto corrections = plan_corrections(c.path, size, {120, 0.9});
        ASSERT_EQ(corrections.size(), c.path.size()) << c.shows;
        for (const Correction& k : corrections) {
            EXPECT_NEAR(k.x, 0, 1e-9) << c.shows;
            EXPECT_NEAR(k.y, 0, 1e-9) << c.shows;
            EXPECT_NEAR(k.angle, 0, 1e-12) << c.shows;
            EXPECT_EQ(k.crop, 0.9) << c.shows;
        }
    }
}

TEST(PathPlanner, NoCutOffHoldsTheFirstFramesView)
{
    const auto path = shaky_pan(100, 4);
    const auto shown = shown_path(path, plan_corrections(path, size, {0, 0.9}));
    for (const PathPoint& p : shown) {
        EXPECT_NEAR(p.x, 0, 1e-9);
        EXPECT_NEAR(p.y, 0, 1e-9);
        EXPECT_NEAR(p.angle, 0, 1e-12);
    }
}

} // namespace
} // namespace calm
