/*
 * Checks how the settings file is named, written and read back into Parameters. Each test writes
 * text at the fixture's path with test::write_file and reads it back through read_settings or
 * camera_path_text. Together they fix the parsing rules: blanks and quotes are trimmed around
 * values, values outside their sets fall back to their defaults, a file in the user's folder wins
 * over the one beside the program, and an unknown camera path can be told apart from a missing
 * one.
 */
#include "core/settings/settings_file.h"

#include "fake_converter.h"
#include "test_system.h"

#include <gtest/gtest.h>
#include <optional>

namespace calm {
namespace {

// Members are initialised in declaration order, so fake must stay above path, which is computed
// from fake's program folder.
struct SettingsFile : ::testing::Test
{
    test::FakeConverter fake{false};
    std::string path = settings_path(fake.program_folder());
};

TEST_F(SettingsFile, LivesBesideTheProgram)
{
    // The folder is given with its trailing slash and the file name is appended to it directly.
    EXPECT_EQ(settings_path("/opt/calmora/bin/"), "/opt/calmora/bin/calmview.ini");
}

// The five are shakiness, accuracy, stepsize, mincontrast and smoothing; blanks here include the
// tab inside the single quotes around 12.
TEST_F(SettingsFile, BlanksAroundTheFiveGoEvenInQuotesAndABlankInsideStays)
{
    // Left as the file has it, " 7" would reach the converter as "shakiness= 7".
    test::write_file(path, "[options]\nshakiness=\" 7\"\naccuracy='\t12 '\nstepsize=\"1 0\"\n"
                           "mincontrast= 0.5 \n");
    const Parameters p = read_settings(path);
    EXPECT_EQ(p.shakiness, "7");
    EXPECT_EQ(p.accuracy, "12");
    // Only blanks at the ends are dropped, so the blank between 1 and 0 survives and the value
    // stays invalid as written.
    EXPECT_EQ(p.stepsize, "1 0") << "for its check to refuse";
    EXPECT_EQ(p.mincontrast, "0.5");
    // The file has no smoothing key, so it reads as its default of 10.
    EXPECT_EQ(p.smoothing, "10");
}

// A user called Jürgen: his own file is made, found and read, never the one
// beside the program.
TEST_F(SettingsFile, AUserFolderNamedOutsideAsciiIsMadeFoundAndRead)
{
    // A user folder whose name holds non-ASCII UTF-8 bytes, under the fake's root.
    const std::string config = fake.root().string() + "/J\xC3\xBCrgen \xE6\x97\xA5/Calmora/";
    // The file beside the program holds 3, so reading 8 below can only come from the user's file.
    test::write_file(path, "[options]\nshakiness=3\n");
    Parameters mine;
    mine.shakiness = "8";
    write_settings(mine, settings_path(config));
    // settings_to_read must choose the user folder's file over the program folder's.
    EXPECT_EQ(settings_to_read(config, fake.program_folder()), settings_path(config));
    EXPECT_EQ(read_settings(settings_to_read(config, fake.program_folder())).shakiness, "8");
}

TEST_F(SettingsFile, BorderAndTripodValuesOutsideTheirSetsReadAsTheDefaults)
{
    // One row per file: the lines under [options], then the zoom, automatic zoom, borders and
    // tripod that read_settings must yield.
    struct Case
    {
        const char* what;
        std::string lines; // of section options
        std::string zoom;
        AutoZoom optzoom;
        Borders crop;
        bool tripod;
    };
    // The zoom is accepted from -100 to 100: 101 and -101 both read as "0". optzoom 0 reads as off
    // and 2 as adaptive, and anything else as fixed. crop matches black without regard to case,
    // and tripod is true only for 1. Missing keys give "0", fixed, keep and false.
    const Case cases[] = {
        {"a file of an earlier version: the five only", "shakiness=7\n", "0", AutoZoom::fixed,
         Borders::keep, false},
        {"every value in its set", "zoom=100\noptzoom=0\ncrop=black\ntripod=1\n", "100",
         AutoZoom::off, Borders::black, true},
        {"the lowest zoom, blanks and quotes around values",
         "zoom = -100 \noptzoom=\"2\"\ncrop= Black\n", "-100", AutoZoom::adaptive, Borders::black,
         false},
        {"a zoom written another way is written plainly", "zoom=007\n", "7", AutoZoom::fixed,
         Borders::keep, false},
        {"values outside their sets", "zoom=101\noptzoom=3\ncrop=blur\ntripod=2\n", "0",
         AutoZoom::fixed, Borders::keep, false},
        {"below the zoom's range, a negative choice", "zoom=-101\noptzoom=-1\ntripod=-1\n", "0",
         AutoZoom::fixed, Borders::keep, false},
        {"no numbers", "zoom=abc\noptzoom=static\ntripod=yes\n", "0", AutoZoom::fixed,
         Borders::keep, false},
        {"empty values", "zoom=\noptzoom=\ncrop=\ntripod=\n", "0", AutoZoom::fixed, Borders::keep,
         false},
    };
    for (const auto& c : cases) {
        test::write_file(path, "[options]\n" + c.lines);
        const Parameters p = read_settings(path);
        EXPECT_EQ(p.zoom, c.zoom) << c.what;
        EXPECT_EQ(p.optzoom, c.optzoom) << c.what;
        EXPECT_EQ(p.crop, c.crop) << c.what;
        EXPECT_EQ(p.tripod, c.tripod) << c.what;
        // Only the first row, a file with just the five, also checks that shakiness is still read.
        if (c.lines == "shakiness=7\n") {
            EXPECT_EQ(p.shakiness, "7") << c.what << ": the five read as before";
        }
    }
}

TEST_F(SettingsFile, TheCameraPathIsKeptAndAnUnknownOneIsToldApart)
{
    Parameters steady;
    steady.camera_path = CameraPath::steady;
    steady.analysis_at_1080p = true;
    // The written file must hold the path key directly followed by the analysis key.
    write_settings(steady, path);
    // Windows' profile functions write UTF-16 with CRLF.
    EXPECT_NE(
        test::comparable_settings_text(test::read_file(path)).find("path=steady\nanalysis=1080p\n"),
        std::string::npos);
    EXPECT_EQ(read_settings(path).camera_path, CameraPath::steady);
    EXPECT_TRUE(read_settings(path).analysis_at_1080p);
    // Default Parameters carry the vidstab path, which reads back as written.
    write_settings(Parameters{}, path);
    EXPECT_EQ(read_settings(path).camera_path, CameraPath::vidstab);

    // named is empty when the text names no known path, but a file without the key names vidstab.
    struct Case
    {
        const char* line;
        std::optional<CameraPath> named;
    };
    const Case cases[] = {
        {"path=steady", CameraPath::steady},
        {"path = Steady ", CameraPath::steady},
        {"path=vidstab", CameraPath::vidstab},
        {"", CameraPath::vidstab}, // an earlier version's file
        {"path=sideways", std::nullopt},
        {"path=", std::nullopt},
    };
    for (const auto& c : cases) {
        test::write_file(path, std::string("[options]\n") + c.line + "\n");
        // camera_path_named keeps an unknown name such as sideways or an empty value apart as
        // nullopt, while read_settings turns it into vidstab.
        EXPECT_EQ(camera_path_named(camera_path_text(path)), c.named) << c.line;
        EXPECT_EQ(read_settings(path).camera_path, c.named.value_or(CameraPath::vidstab))
            << c.line << ": the window reads an unknown path as the default";
    }
}

} // namespace
} // namespace calm
