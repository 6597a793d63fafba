/*
 * Checks the round trip between the settings file and the options dialog: read_settings feeds
 * set_parameters, and parameters() feeds write_settings, after which the file on disk is compared
 * with an expected text. Each test gets its own FakeConverter, and the file path comes from that
 * fake's program folder through settings_path. The cases cover a missing file giving the defaults,
 * values outliving the dialog that set them, loading texts without filtering, saving with trimming
 * while keeping other sections, the border and camera path choices, an older file gaining the
 * newer keys, and a failed write reaching the dialogs through guarded.
 */
#include "child.h"
#include "core/settings/settings_file.h"

#include "fake_converter.h"
#include "gui/error_report.h"
#include "gui/options_dialog.h"
#include "test_system.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <gtest/gtest.h>

using calm::test::child;

namespace calm {
namespace {

namespace fs = std::filesystem;

// The whole file expected when the defaults are saved where no file existed: the five texts first,
// then the zoom, border, tripod, path and analysis keys.
const char* const defaults_file = "[options]\nshakiness=5\naccuracy=15\nstepsize=6\n"
                                  "mincontrast=0.3\nsmoothing=10\nzoom=0\noptzoom=1\ncrop=keep\n"
                                  "tripod=0\npath=vidstab\nanalysis=full\n";

// Both sides go through test::comparable_settings_text before comparing, so the check covers
// whatever that function keeps of the two texts rather than their raw bytes.
void expect_settings_file(const std::string& path, const std::string& text)
{
    EXPECT_EQ(test::comparable_settings_text(test::read_file(path)),
              test::comparable_settings_text(text));
}

// Fresh fake and path for every test; fake is declared first so it is built before path, whose
// initialiser calls fake.program_folder().
struct SettingsFile : ::testing::Test
{
    test::FakeConverter fake{false};
    std::string path = settings_path(fake.program_folder());
};

// No file is written here, so read_settings reads a path that does not exist yet, and the edits
// show what it returns then.
TEST_F(SettingsFile, NoFileGivesTheDefaultsAndSavingWritesThemInOrder)
{
    OptionsDialog options(fake.env);
    options.set_parameters(read_settings(path));
    EXPECT_EQ(child<QLineEdit>(options, "shakiness_edit")->text(), QStringLiteral("5"));
    EXPECT_EQ(child<QLineEdit>(options, "accuracy_edit")->text(), QStringLiteral("15"));
    EXPECT_EQ(child<QLineEdit>(options, "stepsize_edit")->text(), QStringLiteral("6"));
    EXPECT_EQ(child<QLineEdit>(options, "mincontrast_edit")->text(), QStringLiteral("0.3"));
    EXPECT_EQ(child<QLineEdit>(options, "smoothing_edit")->text(), QStringLiteral("10"));
    // Saving also writes the keys that have no edit on the General page, which is why the result
    // must equal all of defaults_file.
    write_settings(options.parameters(), path);
    expect_settings_file(path, defaults_file);
}

TEST_F(SettingsFile, ValuesSurviveARestart)
{
    {
        OptionsDialog options(fake.env);
        options.set_parameters(read_settings(path));
        // The five texts in order are shakiness, accuracy, stepsize, mincontrast and smoothing, as
        // the checks below read them back.
        options.set_parameters({"7", "12", "4", "0.25", "30"});
        write_settings(options.parameters(), path);
    }
    OptionsDialog next_run(fake.env);
    next_run.set_parameters(read_settings(path));
    const Parameters p = next_run.parameters();
    EXPECT_EQ(p.shakiness, "7");
    EXPECT_EQ(p.accuracy, "12");
    EXPECT_EQ(p.stepsize, "4");
    EXPECT_EQ(p.mincontrast, "0.25");
    EXPECT_EQ(p.smoothing, "30");
}

TEST_F(SettingsFile, LoadTakesTheFilesTextsUnfilteredAndWhole)
{
    // The section header and a key differ in case, blanks surround a value, one value is quoted,
    // one is longer than the typing limit and one is negative; the checks show each reaches the
    // dialog matched, trimmed and unquoted, but otherwise unchanged.
    test::write_file(path, "[Options]\nSHAKINESS=abc\naccuracy =   12   \nstepsize=\"8\"\n"
                           "mincontrast=0.123456\nsmoothing=-1\n");
    OptionsDialog options(fake.env);
    options.set_parameters(read_settings(path));
    const Parameters p = options.parameters();
    EXPECT_EQ(p.shakiness, "abc");
    EXPECT_EQ(p.accuracy, "12");
    EXPECT_EQ(p.stepsize, "8");
    // Mincontrast holds eight characters here, although the edit takes only four by typing.
    EXPECT_EQ(p.mincontrast, "0.123456") << "the length limit is for typing only";
    EXPECT_EQ(p.smoothing, "-1");
}

TEST_F(SettingsFile, SaveTrimsAndKeepsTheRestOfTheFile)
{
    // A comment line, a section before [options] and one after it, with the shakiness key in
    // [other] acting as a decoy.
    test::write_file(path, "; written by hand\n[window]\nleft=10\n\n[options]\nsmoothing = 3\n"
                           "\n[other]\nshakiness=2\n");
    OptionsDialog options(fake.env);
    // The texts carry blanks and tabs around them; parameters() already hands them back trimmed,
    // before any save.
    options.set_parameters({" 7\t", "12 ", "  4", "0.5", "3 "});
    EXPECT_EQ(options.parameters().shakiness, "7") << "the job gets the text trimmed";
    write_settings(options.parameters(), path);
    // Smoothing stays where the file had it, without the spaces around "=", and the other keys
    // follow it inside [options], ahead of the blank line; [other] keeps shakiness=2.
    expect_settings_file(
        path, "; written by hand\n[window]\nleft=10\n\n[options]\nsmoothing=3\nshakiness=7\n"
              "accuracy=12\nstepsize=4\nmincontrast=0.5\nzoom=0\noptzoom=1\ncrop=keep\ntripod=0\n"
              "path=vidstab\nanalysis=full\n\n[other]\nshakiness=2\n");
}

TEST_F(SettingsFile, BorderTripodAndPathChoicesSurviveARestart)
{
    // A default-constructed Parameters keeps the five default texts, as the expected file shows;
    // only the border fields are changed.
    Parameters set;
    set.zoom = "-25";
    set.optzoom = AutoZoom::adaptive;
    set.crop = Borders::black;
    set.tripod = true;
    {
        OptionsDialog options(fake.env);
        options.set_parameters(set);
        // Index 1 of path_choice is written as path=steady, and the checked analysis box as
        // analysis=1080p.
        child<QComboBox>(options, "path_choice")->setCurrentIndex(1);
        child<QCheckBox>(options, "analysis_check")->setChecked(true);
        write_settings(options.parameters(), path);
    }
    // The adaptive automatic zoom is written as 2 and the tripod as 1.
    expect_settings_file(path, "[options]\nshakiness=5\naccuracy=15\nstepsize=6\n"
                               "mincontrast=0.3\nsmoothing=10\nzoom=-25\noptzoom=2\n"
                               "crop=black\ntripod=1\npath=steady\nanalysis=1080p\n");
    OptionsDialog next_run(fake.env);
    next_run.set_parameters(read_settings(path));
    const Parameters p = next_run.parameters();
    EXPECT_EQ(p.zoom, "-25");
    EXPECT_EQ(p.optzoom, AutoZoom::adaptive);
    EXPECT_EQ(p.crop, Borders::black);
    EXPECT_TRUE(p.tripod);
    EXPECT_EQ(p.camera_path, CameraPath::steady);
    EXPECT_TRUE(p.analysis_at_1080p);
    EXPECT_EQ(child<QComboBox>(next_run, "path_choice")->currentText(),
              QStringLiteral("Steady path"));
}

TEST_F(SettingsFile, AnEarlierVersionsFileKeepsItsKeysAndGainsTheNewOnesAtTheEnd)
{
    // Only the five keys that have edits, with no zoom, border, tripod, path or analysis key.
    test::write_file(path, "[options]\nshakiness=7\naccuracy=12\nstepsize=4\n"
                           "mincontrast=0.25\nsmoothing=30\n");
    OptionsDialog options(fake.env);
    options.set_parameters(read_settings(path));
    write_settings(options.parameters(), path);
    // The five old values keep their place, and the newer keys are added after them with their
    // default values.
    expect_settings_file(path, "[options]\nshakiness=7\naccuracy=12\nstepsize=4\n"
                               "mincontrast=0.25\nsmoothing=30\nzoom=0\noptzoom=1\n"
                               "crop=keep\ntripod=0\npath=vidstab\nanalysis=full\n");
}

TEST_F(SettingsFile, AFailedWriteReachesTheErrorReport)
{
    // A plain file stands where a folder is needed, so creating plain/calmview.ini beneath it has
    // to fail.
    test::write_file(fake.root() / "plain", "a file, not a folder");
    const std::string unwritable = (fake.root() / "plain" / "calmview.ini").string();
    OptionsDialog options(fake.env);
    // guarded turns the failure into a message in fake.dialogs, so the test can read its text,
    // caption and icon back.
    guarded(fake.dialogs, [&] { write_settings(options.parameters(), unwritable); });
    ASSERT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_EQ(fake.dialogs.messages[0].text, "Unable to write to " + unwritable + ".");
    EXPECT_EQ(fake.dialogs.messages[0].caption, "Calmora");
    EXPECT_EQ(fake.dialogs.messages[0].icon, Icon::error);
}

} // namespace
} // namespace calm
