// The windows under a German locale: this program sets LANG=de_DE.UTF-8
// before its application starts, as a German desktop session does, and
// installs the translations as the program's main does. The command line
// stays English.
#include "child.h"
#include "core/job/pass_output.h"
#include "core/settings/parameter_rules.h"
#include "fake_converter.h"
#include "gui/about_dialog.h"
#include "gui/fix.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "gui/progress_dialog.h"
#include "gui/translations.h"
#include "run_program.h"
#include "started_windows.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <clocale>
#include <gtest/gtest.h>

using calm::test::child;

namespace calm {
namespace {

// Set in main from install_translations before any test runs, so a missing German catalogue shows
// up as one failure naming the locale and LANG.
bool german_installed = false;

TEST(GermanLocale, TheProgramHasATranslationForIt)
{
    EXPECT_TRUE(german_installed) << "locale " << QLocale::system().name().toStdString()
                                  << ", LANG=" << qgetenv("LANG").constData();
}

// Holds the save-dialog state and the cancel flag that each FixContext in these tests is built
// from, so they outlive the contexts.
class GermanWindows : public test::StartedWindows
{
  protected:
    SaveDialogState save_dialog;
    std::atomic<bool> cancel_flag{false};
};

TEST_F(GermanWindows, TheMainWindowAndItsMenusSpeakGerman)
{
    MainWindow& main = *program->main;
    // Widgets are found by object name, and their texts are compared exactly, including the
    // trailing dots.
    EXPECT_EQ(child<QPushButton>(main, "load_button")->text(), QStringLiteral("Video laden..."));
    EXPECT_EQ(child<QPushButton>(main, "fix_button")->text(), QStringLiteral("Stabilisieren"));
    QStringList menus;
    for (const QAction* a : main.menuBar()->actions())
        menus << a->text();
    // The menu titles carry a space on each side and an ampersand for the mnemonic, so the
    // comparison includes both.
    EXPECT_EQ(menus, QStringList({QStringLiteral(" &Datei "), QStringLiteral(" &Ansicht "),
                                  QStringLiteral(" &Hilfe ")}));
    EXPECT_EQ(main.findChild<QAction*>(QStringLiteral("compare_action"))->text(),
              QStringLiteral("&Vergleichen"));
    EXPECT_EQ(main.findChild<QAction*>(QStringLiteral("exit_action"))->text(),
              QStringLiteral("&Beenden"));
    // The slider shows no text, so its accessible name is what gets checked.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child<QWidget>(main, "time_slider"))
                  ->text(QAccessible::Name),
              QStringLiteral("Zeit"));
}

TEST_F(GermanWindows, TheOptionsSpeakGermanRefusalsIncluded)
{
    OptionsDialog& options = *program->options;
    EXPECT_EQ(options.windowTitle(), QStringLiteral("Optionen"));
    auto* pages = child<QTabWidget>(options, "pages");
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Allgemein"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Ränder"));
    EXPECT_EQ(child<QPushButton>(options, "default_button")->text(), QStringLiteral("Standard"));
    EXPECT_EQ(child<QComboBox>(options, "crop_choice")->itemText(1), QStringLiteral("Schwarz"));
    EXPECT_EQ(child<QCheckBox>(options, "tripod_check")->accessibleName(),
              QStringLiteral("Stativ"));
    EXPECT_EQ(child<QWidget>(options, "smoothing_edit")->accessibleName(),
              QStringLiteral("Glättung"));

    // The core keeps its refusals in English; each one has its German text.
    std::vector<ParameterRule> rules(parameter_rules.begin(), parameter_rules.end());
    // zoom_rule is kept apart from parameter_rules, so it is appended to check its refusal as
    // well.
    rules.push_back(zoom_rule);
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.key);
        const std::string english(rule.refusal);
        // The English refusal is looked up in the calm::ParameterRules context. With no
        // translation, translate returns the source text unchanged, which the next check catches.
        const QString german = QCoreApplication::translate("calm::ParameterRules", english.c_str());
        EXPECT_NE(german.toStdString(), english);
        // Each German refusal must still end with an exclamation mark.
        EXPECT_TRUE(german.endsWith(QLatin1Char('!'))) << german.toStdString();
    }
}

TEST_F(GermanWindows, MessagesReachTheDialogsInGermanWithTheFileNameAsItIs)
{
    // With the main window's media as the fixture leaves it, run_fix is expected to stop with
    // exactly one message box.
    FixContext fix{fake.env,    program->main.get(), program->main->media(),
                   save_dialog, cancel_flag,         *program->progress};
    run_fix(fix);
    ASSERT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_EQ(fake.dialogs.messages[0].text, "Bitte zuerst eine Datei laden!");
    EXPECT_EQ(fake.dialogs.messages[0].caption, "Fehler");

    // A name that is no UTF-8 comes through byte for byte.
    MediaInfo media;
    // The expected message is built by plain std::string concatenation, so the comparison is
    // byte-exact on the name.
    media.filename = fake.program_folder() + "gone-\xe9.mp4";
    FixContext gone{fake.env,    program->main.get(), media,
                    save_dialog, cancel_flag,         *program->progress};
    run_fix(gone);
    ASSERT_EQ(fake.dialogs.messages.size(), 2u);
    EXPECT_EQ(fake.dialogs.messages[1].text,
              "Die Quelldatei wurde nicht gefunden: " + media.filename);
}

TEST_F(GermanWindows, TheProgressWindowTellsItsStepAndTheTimeLeftInGerman)
{
    ProgressDialog& progress = *program->progress;
    // progress_step returns an optional, so it is asserted before it is dereferenced.
    const auto step = progress_step("00:00:12.40", 40, Pass::analysis);
    ASSERT_TRUE(step);
    EXPECT_EQ(step_text(*step), QStringLiteral("Analyse 00:00:12.40 ......"));
    // Time left is shown coarsened: 42 seconds reads as 40 s, and 200 seconds as 3 min.
    EXPECT_EQ(time_left_caption(42), QStringLiteral("noch etwa 40 s"));
    EXPECT_EQ(time_left_caption(200), QStringLiteral("noch etwa 3 min"));
    EXPECT_EQ(child<QPushButton>(progress, "cancel_button")->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(program->about->windowTitle(), QStringLiteral("Über"));
}

TEST(GermanCommandLine, HelpAndTheBatchReportStayEnglish)
{
    // The child inherits LANG=de_DE.UTF-8 from main, so English output here shows that the command
    // line ignores the locale.
    const auto help = test::run_program(CALM_PROGRAM_PATH, {"--help"});
    ASSERT_TRUE(help.ok);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
    const auto batch = test::run_program(CALM_PROGRAM_PATH, {"--fix", "--no-such-option"});
    // An unknown option makes the batch mode exit with code 2 and write an error that names the
    // program.
    EXPECT_EQ(batch.exit_code, 2);
    EXPECT_NE(batch.err.find("calmora"), std::string::npos);
    EXPECT_EQ(QString::fromUtf8(batch.err.c_str()).contains(QStringLiteral("Fehler")), false);
}

} // namespace

} // namespace calm

int main(int argc, char** argv)
{
    // The offscreen platform lets the windows be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // LANG is set, and LC_ALL, LC_MESSAGES and LANGUAGE are removed because they take precedence
    // over it, so the system locale is German whatever environment runs the tests.
    qputenv("LANG", "de_DE.UTF-8");
    for (const char* overriding : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(overriding);
    // The environment is changed before QApplication is created, as a desktop session's would be.
    QApplication app(argc, argv);
    // As main() does: the locale chooses the language of the windows.
    calm::german_installed = calm::install_translations(QLocale::system());
    // After the translations are chosen, the C library locale is put back to C, so C formatting
    // and parsing keep a decimal point rather than a comma.
    std::setlocale(LC_ALL, "C");
    // Gives the test helpers a way to run queued Qt events and timers while they wait.
    calm::test::event_pump = [] { QCoreApplication::processEvents(); };
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
