/*
 * Checks outside_share, the share of the picture that a correction of angle, x, y and zoom leaves
 * uncovered, and the transforms file written for a list of corrections.
 */
#include "core/path/correction.h"
#include "core/path/transforms_file.h"

#include <clocale>
#include <gtest/gtest.h>

namespace calm {
namespace {

constexpr FrameSize size{641, 361}; // odd: 640 x 360 pixel steps between the edge centres

TEST(Correction, ShareOfThePictureOutsideTheFrame)
{
    struct Case
    {
        const char* shows;
        Correction correction;
        double share;
    };
    // 64 of 640 steps gives 0.1 and 90 of 360 gives 0.25. A zoom of 0.9 leaves 32 px on each side
    // across and 18 up and down, so 31 and -17 uncover nothing.
    const Case cases[] = {
        {"the frame itself", {0, 0, 0, 1}, 0},
        {"zoomed in, centred", {0, 0, 0, 0.9}, 0},
        {"zoomed in and moved within the room the zoom leaves", {0, 31, -17, 0.9}, 0},
        {"moved a tenth of the width", {0, 64, 0, 1}, 0.1},
        {"moved a quarter of the height up", {0, 0, -90, 1}, 0.25},
        {"zoomed out to twice the size", {0, 0, 0, 2}, 0.75},
        {"moved off the frame", {0, 700, 0, 1}, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(outside_share(c.correction, size), c.share, 1e-9) << c.shows;
    EXPECT_GT(outside_share({0.05, 0, 0, 1}, size), 0) << "turned, the corners leave";
    EXPECT_EQ(outside_share({0.05, 0, 0, 0.9}, size), 0) << "unless the zoom leaves room";
}

TEST(Correction, TransformsFileLinesInTheOlderFormat)
{
    // The user's locale writes numbers with a comma; the file never does.
    const char* before = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Each line holds the index, then x and y negated with six decimals, then the angle with nine.
    // The zoom is written as (1 − zoom) × 100, so 0.935 becomes 6.500000 and 1.05 becomes
    // -5.000000; a tiny negative still prints as -0.000000.
    const std::string text = format_transforms_file(
        {{0, 0, 0, 1}, {0.0123456789, -3.5, 2.25, 0.935}, {-0.001, 1e-9, -0.0000001, 1.05}});
    // Resets the numeric locale only when the switch succeeded.
    if (before)
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "# frame x y alpha zoom extra\n"
                    "0 0.000000 0.000000 0.000000000 0.000000 0\n"
                    "1 3.500000 -2.250000 0.012345679 6.500000 0\n"
                    "2 -0.000000 0.000000 -0.001000000 -5.000000 0\n");
}

} // namespace
} // namespace calm
