#include "core/path/frame_motion.h"
#include "core/path/local_motions.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace calm {
namespace {

constexpr FrameSize size{640, 360};

// The fields vid.stab would report for a rigid motion of the picture: a
// grid of fields, each moved by the motion at its centre, rounded to whole
// pixels as vid.stab reports them.
FrameMotions fields_moved_by(const FrameMotion& motion, int columns = 10, int rows = 6,
                             double match = 1, FrameSize frame = size)
{
    FrameMotions fields;
    const double c = std::cos(motion.angle), s = std::sin(motion.angle);
    const double step_x = frame.width / columns, step_y = frame.height / rows;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const double fx = (i + 0.5) * step_x, fy = (j + 0.5) * step_y;
            const double px = fx - frame.width / 2, py = fy - frame.height / 2;
            const double qx = c * px - s * py + motion.x, qy = s * px + c * py + motion.y;
            fields.push_back({std::round(qx - px), std::round(qy - py), fx, fy, 32, 0.5, match});
        }
    return fields;
}

TEST(FrameMotion, FindsTheTurnAndShiftOfThePicture)
{
    struct Case
    {
        const char* shows;
        FrameMotion motion;
    };
    const Case cases[] = {
        {"still", {0, 0, 0, true}},
        {"a shift", {0, -7, 3, true}},
        {"a turn", {0.02, 0, 0, true}},
        {"a turn and a shift", {-0.015, 4, -9, true}},
    };
    for (const auto& c : cases) {
        const FrameMotion found = estimate_frame_motion(fields_moved_by(c.motion), size);
        ASSERT_TRUE(found.known) << c.shows;
        // Whole-pixel fields, spread by the turn, still pin the motion down
        // to well within a pixel.
        EXPECT_NEAR(found.x, c.motion.x, 0.3) << c.shows;
        EXPECT_NEAR(found.y, c.motion.y, 0.3) << c.shows;
        EXPECT_NEAR(found.angle, c.motion.angle, 0.002) << c.shows;
    }
}

// A hand's quick turn at 1920x1080, as vid.stab measured it on a clip of
// known shake (0.90 degrees and 16.5 pixels down): the turn moves the edges
// 15 pixels against the middle, which a fit that starts from the shift alone
// and keeps only fields within a few pixels of it never finds.
TEST(FrameMotion, AQuickTurnOfAWideFrameIsFoundWhole)
{
    std::ifstream file(CALM_SOURCE_DIR "/tests/core/path/fixtures/quick_turn_1080p.trf");
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    FrameMotions fields;
    ASSERT_TRUE(read_frame_line(line, 1, fields));
    const FrameMotion found = estimate_frame_motion(fields, {1920, 1080});
    ASSERT_TRUE(found.known);
    EXPECT_NEAR(found.x, 0.0, 0.5);
    EXPECT_NEAR(found.y, 16.5, 0.5);
    EXPECT_NEAR(found.angle * 180 / std::numbers::pi, 0.90, 0.05);
}

TEST(FrameMotion, FieldsThatMoveOnTheirOwnDoNotMoveTheCamera)
{
    const FrameMotion camera{0.01, 3, -2, true};
    FrameMotions fields = fields_moved_by(camera);
    // A person walking through a third of the picture, poorly matched.
    for (std::size_t i = 0; i < fields.size(); i += 3) {
        fields[i].vx += 14;
        fields[i].vy -= 5;
        fields[i].match = 6;
    }
    const FrameMotion found = estimate_frame_motion(fields, size);
    ASSERT_TRUE(found.known);
    EXPECT_NEAR(found.x, camera.x, 0.3);
    EXPECT_NEAR(found.y, camera.y, 0.3);
    EXPECT_NEAR(found.angle, camera.angle, 0.002);
}

TEST(FrameMotion, NoAgreementOrTooFewFieldsIsNoMotion)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anywhere(-30, 30);
    FrameMotions scattered = fields_moved_by({0, 0, 0, true});
    for (auto& f : scattered)
        f.vx = anywhere(random), f.vy = anywhere(random);
    FrameMotions three = fields_moved_by({0, 5, 5, true});
    three.resize(3);
    EXPECT_FALSE(estimate_frame_motion({}, size).known) << "no fields: the first frame";
    EXPECT_FALSE(estimate_frame_motion(three, size).known) << "three fields";
    EXPECT_FALSE(estimate_frame_motion(scattered, size).known)
        << "every field elsewhere: a scene cut";
}

} // namespace
} // namespace calm
