#include "core/path/camera_path.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace calm {
namespace {

TEST(CameraPath, MotionsStringTogetherFromTheFirstFrame)
{
    const double quarter = std::numbers::pi / 2;
    // Frame 1 lies 10 px right of frame 0; frame 2 is frame 1 turned a
    // quarter and shifted 5 px along frame 1's x, which is frame 0's x too;
    // frame 3 shifts 5 px along frame 2's x, which is frame 0's y.
    const std::vector<FrameMotion> motions = {
        {}, {0, 10, 0, true}, {quarter, 5, 0, true}, {0, 5, 0, true}};
    const auto path = camera_path(motions);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_DOUBLE_EQ(path[0].x, 0);
    EXPECT_DOUBLE_EQ(path[1].x, 10);
    EXPECT_NEAR(path[2].x, 15, 1e-12);
    EXPECT_NEAR(path[2].angle, quarter, 1e-12);
    EXPECT_NEAR(path[3].x, 15, 1e-12);
    EXPECT_NEAR(path[3].y, 5, 1e-12);
}

TEST(CameraPath, AFrameWithoutMotionMovesNothingAndTurnsAreNeverWrapped)
{
    std::vector<FrameMotion> motions(1);
    for (int i = 0; i < 400; ++i)
        motions.push_back({0.01, 1, 0, true});
    motions[200] = {}; // a scene cut: nothing could be told
    const auto path = camera_path(motions);
    EXPECT_DOUBLE_EQ(path[200].angle, path[199].angle);
    EXPECT_DOUBLE_EQ(path[200].x, path[199].x);
    EXPECT_NEAR(path.back().angle, 3.99, 1e-9) << "past pi, still counting";
}

TEST(CameraPath, AnAnalysisAgainstTheFirstFrameIsThePathItself)
{
    const std::vector<FrameMotion> motions = {{}, {0.01, 3, 4, true}, {}, {-0.02, -1, 2, true}};
    const auto path = camera_path_from_reference(motions);
    EXPECT_DOUBLE_EQ(path[1].x, 3);
    EXPECT_DOUBLE_EQ(path[2].x, 3) << "an unknown frame stays where the one before was";
    EXPECT_DOUBLE_EQ(path[3].angle, -0.02);
    EXPECT_DOUBLE_EQ(path[3].y, 2);
}

} // namespace
} // namespace calm
