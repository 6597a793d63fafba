/*
 * Exercises the steady-path pass end to end: plan_steady_path reads a vid.stab analysis from a
 * stream, plans corrections for a frame size and returns the transforms text, the crop and the
 * border shown, or nothing with reason filled in. analysis_of writes synthetic analyses in which
 * every field of a frame moves alike, plan wraps the text in a stream at 640 by 360, and
 * lines_of_text splits the transforms so single frames can be checked. steady_path_options turns
 * Parameters, whose numbers are held as text, into SteadyPathOptions, or refuses them with a
 * reason.
 */
#include "core/passes/steady_path_step.h"
#include "core/path/steady_path.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>

namespace calm {
namespace {

constexpr FrameSize size{640, 360};

// An analysis file as vid.stab writes it for a camera that shakes by a
// known motion each frame: a grid of fields, whole pixels.
std::string analysis_of(int frames, double shake_px)
{
    std::ostringstream text;
    // Frame 1 carries no motions; each later frame lists 40 fields, so the file reads as whole
    // frames numbered from 1 without gaps.
    text << "VID.STAB 1\n#      accuracy = 15\nFrame 1 (List 0 [])\n";
    for (int n = 2; n <= frames; ++n) {
        // Sines of n times 2.1 and 1.3 swing widely from one frame to the next, giving shake
        // rather than a smooth move; with shake_px 4, frame 2 gets dx lround(4 sin 4.2) = -3 and
        // dy lround(4 cos 2.6) = -3.
        const double dx = shake_px * std::sin(n * 2.1), dy = shake_px * std::cos(n * 1.3);
        text << "Frame " << n << " (List 40 [";
        // The 40 fields lie on a grid of 8 across and 5 down, 75 px apart from x 40 and 70 px
        // apart from y 40, so field 9 sits at (115, 110); all share the frame's motion, size 32,
        // contrast 0.5 and match 1.0.
        for (int i = 0; i < 40; ++i)
            text << (i ? "," : "") << "(LM " << std::lround(dx) << " " << std::lround(dy) << " "
                 << 40 + (i % 8) * 75 << " " << 40 + (i / 8) * 70 << " 32 0.5 1.0)";
        text << "])\n";
    }
    return text.str();
}

std::optional<SteadyPath> plan(const std::string& analysis, const SteadyPathOptions& options,
                               std::string& reason)
{
    std::istringstream in(analysis);
    return plan_steady_path(in, size, options, reason);
}

std::vector<std::string> lines_of_text(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SteadyPath, FromAnAnalysisToOneLinePerFrame)
{
    std::string reason;
    const auto path = plan(analysis_of(200, 4), {}, reason);
    ASSERT_TRUE(path) << reason;
    const auto lines = lines_of_text(path->transforms);
    // 200 analysed frames give 201 lines: a comment first, then frames numbered 0 to 199 although
    // the analysis counts them from 1 to 200.
    ASSERT_EQ(lines.size(), 201u) << "a comment, then each frame";
    EXPECT_EQ(lines[0][0], '#');
    EXPECT_EQ(lines[1].rfind("0 ", 0), 0u);
    EXPECT_EQ(lines[200].rfind("199 ", 0), 0u);
    EXPECT_GT(path->crop, 0.8);
    EXPECT_LT(path->crop, 1) << "a shaking camera needs some zoom";
    EXPECT_LE(path->border.frame_share, 0.02);
}

TEST(SteadyPath, TheOptionsKeepTheirMeaning)
{
    std::string reason;
    SteadyPathOptions no_automatic;
    // With automatic zoom off, the 5 percent zoom alone sets the crop, so the expected crop is
    // 0.95.
    no_automatic.automatic_zoom = false;
    no_automatic.zoom_percent = 5;
    const auto fixed = plan(analysis_of(100, 3), no_automatic, reason);
    ASSERT_TRUE(fixed);
    EXPECT_DOUBLE_EQ(fixed->crop, 0.95) << "the zoom alone";

    SteadyPathOptions still_camera;
    // Smoothing 0 holds the first frame's view, which has to cover the whole shake, so it cannot
    // need less zoom than the smoothed path; its transforms must differ too.
    still_camera.smoothing = 0;
    const std::string shaky = analysis_of(60, 3);
    const auto held = plan(shaky, still_camera, reason);
    SteadyPathOptions automatic_only;
    const auto smooth = plan(shaky, automatic_only, reason);
    ASSERT_TRUE(held && smooth);
    EXPECT_LE(held->crop, smooth->crop) << "holding still needs at least the zoom of a smooth path";
    EXPECT_NE(held->transforms, smooth->transforms);
}

TEST(SteadyPath, APathPlannedOnSmallerFramesIsScaledToTheRenderedOnes)
{
    std::string reason;
    const std::string shaky = analysis_of(120, 3);
    SteadyPathOptions doubled;
    // Planning still runs on the 640 by 360 frames of plan; scale_to doubles both sides, so the
    // shifts double while the crop and the angles stay unchanged.
    doubled.scale_to = {1280, 720};
    const auto small = plan(shaky, {}, reason);
    const auto large = plan(shaky, doubled, reason);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->crop, large->crop);
    const auto small_lines = lines_of_text(small->transforms);
    const auto large_lines = lines_of_text(large->transforms);
    ASSERT_EQ(small_lines.size(), large_lines.size());
    for (std::size_t i = 1; i < small_lines.size(); i += 17) {
        std::istringstream a(small_lines[i]), b(large_lines[i]);
        double frame_a, xa, ya, angle_a, frame_b, xb, yb, angle_b;
        // A frame line begins with the frame number, x, y and angle; only the two shifts scale.
        a >> frame_a >> xa >> ya >> angle_a;
        b >> frame_b >> xb >> yb >> angle_b;
        EXPECT_NEAR(xb, 2 * xa, 2e-6) << small_lines[i];
        EXPECT_NEAR(yb, 2 * ya, 2e-6) << small_lines[i];
        EXPECT_EQ(angle_a, angle_b) << small_lines[i];
    }
}

TEST(SteadyPath, AnAnalysisThatDoesNotReadIsRefused)
{
    std::string reason;
    std::string cut = analysis_of(50, 3);
    // Halving the text cuts it inside a frame, which the reader refuses; the empty text has no
    // first line at all, so it is refused too.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(plan(cut, {}, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(plan("", {}, reason));
}

TEST(SteadyPath, OptionsFromTheParameters)
{
    struct Case
    {
        const char* shows;
        Parameters parameters;
        bool readable;
        int smoothing;
        double zoom;
        bool automatic;
    };
    Parameters defaults;
    Parameters blank_zoom;
    // A zoom of only blanks reads as no zoom, and optzoom off turns automatic zoom off.
    blank_zoom.zoom = " ";
    blank_zoom.optzoom = AutoZoom::off;
    Parameters tripod;
    tripod.tripod = true;
    // Blanks around a number are allowed, and a negative zoom is kept as it stands.
    tripod.smoothing = " 25 ";
    tripod.zoom = "-10";
    Parameters bad_smoothing;
    // The letter O stands where a zero would be, so the value must be refused rather than read as
    // 1.
    bad_smoothing.smoothing = "1O";
    Parameters bad_zoom;
    bad_zoom.zoom = "five";
    const Case cases[] = {
        {"the defaults", defaults, true, 10, 0, true},
        {"a blank zoom is none", blank_zoom, true, 10, 0, false},
        {"blanks around a number", tripod, true, 25, -10, true},
        {"a smoothing that is no number", bad_smoothing, false, 0, 0, false},
        {"a zoom that is no number", bad_zoom, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto options = steady_path_options(c.parameters, reason);
        // A refused set must explain itself in reason; a readable one must carry each value
        // through unchanged, tripod included.
        ASSERT_EQ(options.has_value(), c.readable) << c.shows;
        if (!options) {
            EXPECT_FALSE(reason.empty()) << c.shows;
            continue;
        }
        EXPECT_EQ(options->smoothing, c.smoothing) << c.shows;
        EXPECT_EQ(options->zoom_percent, c.zoom) << c.shows;
        EXPECT_EQ(options->automatic_zoom, c.automatic) << c.shows;
        EXPECT_EQ(options->tripod, c.parameters.tripod) << c.shows;
    }
}

} // namespace
} // namespace calm
