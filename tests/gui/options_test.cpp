/*
 * Drives a shown, active OptionsDialog with QTest key and mouse events to fix its input behaviour:
 * the key filters of each edit, the check that runs when the focus leaves an edit, the Default and
 * OK buttons, closing, Enter and Escape, the tab order, and the layout of the three pages. Every
 * message the dialog raises is recorded in fake.dialogs, and the tests read back its text,
 * caption, icon and owner. The fixture's put sets a text through parameters() and set_parameters,
 * so it bypasses the key filters the way the settings file does. Each table row starts with reset,
 * which leaves valid texts everywhere, the focus on OK and no messages.
 */
#include "child.h"
#include "gui/options_dialog.h"

#include "core/settings/parameter_rules.h"
#include "core/settings/settings_file.h"
#include "fake_converter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using calm::test::child;

namespace calm {
namespace {

// The real window, shown and active, with the recording dialogs.
struct OptionsWindow : ::testing::Test
{
    // Declared before options because the dialog's initialiser takes fake.env, and members are
    // built in declaration order.
    test::FakeConverter fake{false};
    OptionsDialog options{fake.env};

    // Focus tests only work in an active window, so the fixture waits for activation and then
    // fixes the starting focus on OK, which the tab order test relies on.
    void SetUp() override
    {
        options.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
        ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(options, "ok_button"));
    }

    // Edits are found by the object name "<key>_edit", the same names the settings keys use.
    QLineEdit* edit(const std::string& key)
    {
        return options.findChild<QLineEdit*>(QString::fromStdString(key + "_edit"));
    }

    // Sets one text the way the settings file does: unfiltered, not cut.
    void put(const std::string& key, const std::string& text)
    {
        // Starts from the current values, so only the named parameter changes.
        Parameters p = options.parameters();
        // Each rule holds a member pointer to its text in Parameters, and the one whose key
        // matches gets the new text.
        for (const auto& rule : parameter_rules)
            if (rule.key == key)
                p.*rule.text = text;
        // The zoom has its own zoom_rule and is assigned directly.
        if (key == zoom_rule.key)
            p.zoom = text;
        options.set_parameters(p);
    }

    // Passing texts everywhere, then the focus on "OK", so that a row starts
    // without a check left to run.
    void reset()
    {
        // A default-constructed Parameters gives the default texts, which all pass their checks.
        options.set_parameters({});
        child<QPushButton>(options, "ok_button")->setFocus();
        // Messages are cleared last, so one raised when the focus moves from a row's edit to OK
        // does not reach the next row.
        fake.dialogs.messages.clear();
    }

    std::string text_of(const std::string& key) { return edit(key)->text().toStdString(); }

    void show_borders_page()
    {
        auto* pages = child<QTabWidget>(options, "pages");
        pages->setCurrentWidget(child<QWidget>(options, "borders_page"));
    }

    // Tab from the focused control visits these in turn, and no check complains.
    void expect_tab_order(const std::vector<QWidget*>& order)
    {
        // Each Tab goes to whatever holds the focus at that moment, so one wrong step leaves every
        // later check in the list wrong as well.
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected)
                << expected->objectName().toStdString();
        }
        // A refused leave check would also keep the focus in place, so no message may appear along
        // the whole order.
        EXPECT_TRUE(fake.dialogs.messages.empty());
    }

    void expect_defaults(const char* what)
    {
        const Parameters p = options.parameters();
        EXPECT_EQ(p.shakiness, "5") << what;
        EXPECT_EQ(p.accuracy, "15") << what;
        EXPECT_EQ(p.stepsize, "6") << what;
        EXPECT_EQ(p.mincontrast, "0.3") << what;
        EXPECT_EQ(p.smoothing, "10") << what;
    }
};

TEST_F(OptionsWindow, KeyFiltersLetInWhatEachParameterTakes)
{
    // One row of typing: start from start, put the cursor, type typed through the key filter, and
    // expect after.
    struct Case
    {
        const char* what;
        std::string key;
        std::string start;
        int cursor; // -1 selects the whole text
        const char* typed;
        std::string after;
    };
    // For example, "0.3.5" typed into an empty mincontrast gives "0.35" because the second dot is
    // dropped, and "0.12345" gives "0.12" because typing stops at four characters.
    const Case cases[] = {
        {"shakiness takes digits only", "shakiness", "", 0, "a1-, .\t2", "12"},
        {"shakiness stops at two characters", "shakiness", "", 0, "123", "12"},
        {"accuracy takes digits only", "accuracy", "", 0, "9z+9", "99"},
        {"stepsize stops at 999", "stepsize", "", 0, "9999", "999"},
        {"smoothing takes no minus", "smoothing", "", 0, "-15", "15"},
        {"mincontrast takes one dot", "mincontrast", "", 0, "0.3.5", "0.35"},
        {"mincontrast: no second dot before the first", "mincontrast", ".5", 0, ".", ".5"},
        {"mincontrast: no dot over a selection holding the only dot", "mincontrast", "0.3", -1, ".",
         "0.3"},
        {"mincontrast: a dot over a selection without one", "mincontrast", "12", -1, ".", "."},
        {"mincontrast takes no comma, letter or blank", "mincontrast", "", 0, "1,e 5", "15"},
        {"mincontrast stops at four characters", "mincontrast", "", 0, "0.12345", "0.12"},
    };
    // Each row starts from reset, so a leave check from the previous row's edit cannot raise a
    // message here.
    for (const auto& c : cases) {
        reset();
        QLineEdit* e = edit(c.key);
        e->setFocus();
        // The starting text is set by code, not typed, and only the clicks below go through the
        // filter.
        e->setText(QString::fromStdString(c.start));
        if (c.cursor < 0)
            e->selectAll();
        else
            e->setCursorPosition(c.cursor);
        QTest::keyClicks(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(text_of(c.key), c.after) << c.what;
    }
}

TEST_F(OptionsWindow, KeysThatEditOrMoveStillWork)
{
    // Keys that edit or move the cursor instead of entering a character.
    struct Case
    {
        const char* what;
        std::string key;
        std::string start;
        int cursor;
        Qt::Key pressed;
        Qt::KeyboardModifiers modifiers;
        std::string after;
    };
    const Case cases[] = {
        {"backspace removes", "shakiness", "15", 2, Qt::Key_Backspace, Qt::NoModifier, "1"},
        {"backspace removes the dot", "mincontrast", "0.3", 2, Qt::Key_Backspace, Qt::NoModifier,
         "03"},
        {"delete removes", "mincontrast", "0.3", 0, Qt::Key_Delete, Qt::NoModifier, ".3"},
        {"home moves before typing", "accuracy", "2", 1, Qt::Key_Home, Qt::NoModifier, "2"},
    };
    for (const auto& c : cases) {
        reset();
        QLineEdit* e = edit(c.key);
        e->setFocus();
        e->setText(QString::fromStdString(c.start));
        e->setCursorPosition(c.cursor);
        QTest::keyClick(e, c.pressed, c.modifiers);
        EXPECT_EQ(text_of(c.key), c.after) << c.what;
        // Home leaves the text as it was, so only the cursor position shows that the key was
        // handled.
        if (c.pressed == Qt::Key_Home) {
            EXPECT_EQ(e->cursorPosition(), 0) << c.what;
        }
    }
}

TEST_F(OptionsWindow, OnlyThePasteFromTheMenuGoesAroundTheFilter)
{
    // A value the smoothing filter would refuse by typing, since the filter takes no minus.
    QApplication::clipboard()->setText(QStringLiteral("-1"));
    QLineEdit* e = edit("smoothing");
    e->setFocus();
    e->clear();
    // Ctrl+V arrives as a key event with a control character, and the filter lets nothing in.
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text_of("smoothing"), "") << "Ctrl+V types a control character";
    // Some platforms give Ctrl+V no text at all; it is the same control character.
    QKeyEvent textless(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString());
    QApplication::sendEvent(e, &textless);
    EXPECT_EQ(text_of("smoothing"), "") << "Ctrl+V without text";
    // Calling paste() directly skips the key filter, so "-1" reaches the text.
    e->paste(); // what the context menu's Paste does
    EXPECT_EQ(text_of("smoothing"), "-1");
    // The leave check still catches the pasted value when the focus tries to move on.
    QTest::keyClick(e, Qt::Key_Tab);
    ASSERT_EQ(fake.dialogs.message_texts(),
              std::vector<std::string>{"Smoothing accepts an integer more than -1 !"});
    EXPECT_EQ(QApplication::focusWidget(), e);
}

TEST_F(OptionsWindow, LeaveChecksReplaceBlanksAndRefuseValuesOutOfRange)
{
    struct Case
    {
        const char* what;
        std::string key;
        std::string text;
        std::string after;
        // An empty message means the text passes, or that a blank is replaced, without any
        // message.
        std::string message; // empty: none
    };
    const std::string shakiness = "Shakiness accepts an integer in the range 1-10 !";
    const std::string accuracy = "Accuracy accepts an integer in the range 1-15 !";
    const std::string stepsize = "Stepsize accepts an integer more than 0 !";
    const std::string mincontrast = "Mincontrast accepts a floating point value in the range 0-1 !";
    const std::string smoothing = "Smoothing accepts an integer more than -1 !";
    // Blank texts become the lowest passing value, 1 or 0; "05" passes and is kept as "05"; blanks
    // around a value are trimmed, but a blank inside is refused; mincontrast "5." and "." are
    // refused.
    const Case cases[] = {
        {"empty shakiness becomes 1", "shakiness", "", "1", ""},
        {"blank shakiness becomes 1", "shakiness", "  ", "1", ""},
        {"empty accuracy becomes 1", "accuracy", "", "1", ""},
        {"empty stepsize becomes 1", "stepsize", "", "1", ""},
        {"empty mincontrast becomes 0", "mincontrast", "", "0", ""},
        {"blank smoothing becomes 0", "smoothing", "\t ", "0", ""},
        {"shakiness 0 is refused", "shakiness", "0", "0", shakiness},
        {"shakiness 11 is refused", "shakiness", "11", "11", shakiness},
        {"shakiness 1 passes", "shakiness", "1", "1", ""},
        {"shakiness 10 passes", "shakiness", "10", "10", ""},
        {"shakiness 05 passes and stays 05", "shakiness", "05", "05", ""},
        {"blanks pasted around a value go", "shakiness", " 7\t", "7", ""},
        {"a blank pasted after a value goes", "stepsize", "4 ", "4", ""},
        {"a blank inside is refused", "shakiness", "1 0", "1 0", shakiness},
        {"a blank inside a decimal is refused", "mincontrast", "0. 3", "0. 3", mincontrast},
        {"accuracy 15 passes", "accuracy", "15", "15", ""},
        {"accuracy 16 is refused", "accuracy", "16", "16", accuracy},
        {"stepsize 0 is refused", "stepsize", "0", "0", stepsize},
        {"stepsize 00 is refused", "stepsize", "00", "00", stepsize},
        {"stepsize 000 is refused", "stepsize", "000", "000", stepsize},
        {"stepsize 999 passes", "stepsize", "999", "999", ""},
        {"mincontrast 1 passes", "mincontrast", "1", "1", ""},
        {"mincontrast 1.0 passes", "mincontrast", "1.0", "1.0", ""},
        {"mincontrast 0 passes", "mincontrast", "0", "0", ""},
        {"mincontrast .5 passes", "mincontrast", ".5", ".5", ""},
        {"mincontrast 0.3 passes", "mincontrast", "0.3", "0.3", ""},
        {"mincontrast 1.01 is refused", "mincontrast", "1.01", "1.01", mincontrast},
        {"mincontrast 5. is refused", "mincontrast", "5.", "5.", mincontrast},
        {"mincontrast . alone is refused", "mincontrast", ".", ".", mincontrast},
        {"smoothing 0 passes", "smoothing", "0", "0", ""},
        {"smoothing 999 passes", "smoothing", "999", "999", ""},
        {"smoothing -1 is refused", "smoothing", "-1", "-1", smoothing},
    };
    for (const auto& c : cases) {
        reset();
        // put bypasses the typing filter, so blanks, "1 0" and over-range values all reach the
        // leave check unchanged.
        put(c.key, c.text);
        QLineEdit* e = edit(c.key);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(text_of(c.key), c.after) << c.what;
        // A passing row raises no message and lets the focus move on.
        if (c.message.empty()) {
            EXPECT_TRUE(fake.dialogs.messages.empty()) << c.what;
            EXPECT_NE(QApplication::focusWidget(), e) << c.what << ": the focus moves on";
            continue;
        }
        ASSERT_EQ(fake.dialogs.messages.size(), 1u) << c.what;
        const auto& shown = fake.dialogs.messages[0];
        EXPECT_EQ(shown.text, c.message) << c.what;
        // Range messages have an empty caption and are owned by the dialog; a refused text stays
        // as it was and the focus is put back in its edit.
        EXPECT_EQ(shown.caption, "") << c.what;
        EXPECT_EQ(shown.icon, Icon::error) << c.what;
        EXPECT_EQ(shown.owner, &options) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), e) << c.what << ": the focus comes back";
    }
}

// Unlike a range refusal, a text that does not parse goes to the error report with the caption
// "Calmora", and the focus is not put back.
TEST_F(OptionsWindow, TextsThatAreNoNumberReachTheErrorReport)
{
    struct Case
    {
        const char* what;
        std::string key;
        std::string text;
        std::string report;
    };
    const Case cases[] = {
        {"letters in shakiness, as from the settings file", "shakiness", "abc",
         "'abc' is not a valid integer value."},
        {"a comma in mincontrast, as from the settings file", "mincontrast", "0,3",
         "'0,3' is not a valid floating point value."},
        {"letters in mincontrast", "mincontrast", "x", "'x' is not a valid floating point value."},
    };
    for (const auto& c : cases) {
        reset();
        // Such texts can only come from put or the settings file, because the key filters would
        // not let them be typed.
        put(c.key, c.text);
        QLineEdit* e = edit(c.key);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Tab);
        ASSERT_EQ(fake.dialogs.messages.size(), 1u) << c.what;
        EXPECT_EQ(fake.dialogs.messages[0].text, c.report) << c.what;
        EXPECT_EQ(fake.dialogs.messages[0].caption, "Calmora") << c.what;
        EXPECT_EQ(fake.dialogs.messages[0].icon, Icon::error) << c.what;
        EXPECT_EQ(text_of(c.key), c.text) << c.what << ": the text stays";
        EXPECT_NE(QApplication::focusWidget(), e) << c.what << ": the focus is not put back";
    }
}

TEST_F(OptionsWindow, AClickWhoseLeaveCheckFailsDoesNotActOnTheButton)
{
    struct Case
    {
        const char* what;
        // false means the row clicks Default.
        bool ok; // else "Default"
        std::string shakiness;
        std::string message; // empty: none
        bool acts;
    };
    const Case cases[] = {
        {"Default over a refused value", false, "11",
         "Shakiness accepts an integer in the range 1-10 !", false},
        {"Default over letters", false, "abc", "'abc' is not a valid integer value.", false},
        {"Default over a passing value", false, "7", "", true},
        {"OK over a refused value", true, "0", "Shakiness accepts an integer in the range 1-10 !",
         false},
        {"OK over a passing value", true, "7", "", true},
    };
    for (const auto& c : cases) {
        // An earlier OK row that acted hides the window, so each row shows it again and waits for
        // activation.
        options.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&options)) << c.what;
        reset();
        // Accuracy 3 differs from its default of 15, so a Default that acted is visible in that
        // field.
        options.set_parameters({"5", "3", "2", "0.9", "1"});
        put("shakiness", c.shakiness);
        edit("shakiness")->setFocus();
        QPushButton* button = c.ok ? child<QPushButton>(options, "ok_button")
                                   : child<QPushButton>(options, "default_button");
        // The click takes the focus from the shakiness edit, so its leave check runs before the
        // button can act.
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.message.empty())
            EXPECT_TRUE(fake.dialogs.messages.empty()) << c.what;
        else
            EXPECT_EQ(fake.dialogs.message_texts(), std::vector<std::string>{c.message}) << c.what;
        // An OK that acts hides the dialog; a Default that acts restores shakiness 5 and accuracy
        // 15, and one that does not leaves both texts as they were.
        if (c.ok) {
            EXPECT_EQ(options.isVisible(), !c.acts) << c.what;
        } else {
            EXPECT_EQ(options.parameters().accuracy, c.acts ? "15" : "3") << c.what;
            EXPECT_EQ(text_of("shakiness"), c.acts ? "5" : c.shakiness) << c.what;
        }
    }
}

TEST_F(OptionsWindow, DefaultSetsTheFiveDefaultsOverValuesFromTheFile)
{
    struct Case
    {
        const char* what;
        // null means the focus starts on the Default button itself.
        const char* focus; // an edit holding a passing value, or the button itself
    };
    const Case cases[] = {
        {"the focus on the button", nullptr},
        {"the focus in an edit whose value passes", "accuracy"},
    };
    for (const auto& c : cases) {
        reset();
        const std::string path = settings_path(fake.program_folder());
        // Every value is bad here, but none of them sits in the focused edit, so no leave check
        // refuses the click.
        test::write_file(path, "[options]\nshakiness=abc\naccuracy=12\nstepsize=0\n"
                               "mincontrast=0.123456\nsmoothing=-1\n");
        options.set_parameters(read_settings(path));
        if (c.focus)
            edit(c.focus)->setFocus();
        else
            child<QPushButton>(options, "default_button")->setFocus();
        // Default replaces all five texts without raising a message for the bad values they
        // replace.
        QTest::mouseClick(child<QPushButton>(options, "default_button"), Qt::LeftButton);
        EXPECT_TRUE(fake.dialogs.messages.empty()) << c.what;
        expect_defaults(c.what);
        EXPECT_TRUE(options.isVisible()) << c.what;
        // Default only changes the dialog; the file still holds the value it was given.
        EXPECT_EQ(test::read_file(path).find("shakiness=abc") != std::string::npos, true)
            << c.what << ": the file is not written";
    }
}

TEST_F(OptionsWindow, ClosingByTheTitleBarRunsTheChecksOfOk)
{
    const std::string shakiness = "Shakiness accepts an integer in the range 1-10 !";
    struct Case
    {
        const char* what;
        std::string key;
        std::string text;
        bool focused; // typed in the edit, else given by the settings file
        std::string message;
        // The page expected to be current afterwards: close moves to the page that holds the
        // refused edit.
        QWidget* page;
    };
    const Case cases[] = {
        {"a refused value in the edit being typed in", "shakiness", "0", true, shakiness,
         child<QWidget>(options, "general_page")},
        {"a refused value the settings file gave", "shakiness", "0", false, shakiness,
         child<QWidget>(options, "general_page")},
        {"a blank inside", "smoothing", "1 0", true, "Smoothing accepts an integer more than -1 !",
         child<QWidget>(options, "general_page")},
        {"a refused zoom on the other page", "zoom", "200", false,
         "Zoom accepts an integer in the range -100 to 100 !",
         child<QWidget>(options, "borders_page")},
        {"letters the settings file gave", "mincontrast", "0,3", false,
         "'0,3' is not a valid floating point value.", child<QWidget>(options, "general_page")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The mended close at the end of the previous row hid the window, so each row shows it
        // again.
        options.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
        reset();
        put(c.key, c.text);
        if (c.focused)
            edit(c.key)->setFocus();
        // What the title bar's close box and Alt+F4 do.
        options.close();
        EXPECT_TRUE(options.isVisible()) << "the window stays open";
        EXPECT_EQ(fake.dialogs.message_texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(child<QTabWidget>(options, "pages")->currentWidget(), c.page);
        EXPECT_EQ(QApplication::focusWidget(), edit(c.key)) << "the focus is on the value";

        // Mended, it closes without a word.
        fake.dialogs.messages.clear();
        // " 1 " trims to "1", which passes for each key in the table: shakiness, smoothing, zoom
        // and mincontrast.
        edit(c.key)->setText(QStringLiteral(" 1 "));
        options.close();
        EXPECT_FALSE(options.isVisible());
        EXPECT_TRUE(fake.dialogs.messages.empty());
        EXPECT_EQ(text_of(c.key), "1");
    }
}

TEST_F(OptionsWindow, EnterAndEscapePressNoButton)
{
    // Values that differ from the defaults, so a Default press would show in shakiness and
    // accuracy.
    options.set_parameters({"7", "3", "2", "0.9", "1"});
    for (QWidget* focus : std::initializer_list<QWidget*>{
             child<QPushButton>(options, "ok_button"),
             child<QPushButton>(options, "default_button"), edit("accuracy")}) {
        focus->setFocus();
        // With no default or autoDefault button, none of these keys triggers OK or Default, so the
        // dialog stays open and the values stay the same.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(focus, key);
        EXPECT_TRUE(options.isVisible()) << focus->objectName().toStdString();
        EXPECT_EQ(options.parameters().shakiness, "7") << focus->objectName().toStdString();
    }
    EXPECT_EQ(options.parameters().accuracy, "3");
}

TEST_F(OptionsWindow, TabVisitsTheButtonsThenThePageThenTheEditsWithSmoothingThird)
{
    // The tab bar is the QTabWidget's own child, found by its type.
    QWidget* tab = child<QTabWidget>(options, "pages")->findChild<QTabBar*>();
    // The order starts after OK, where SetUp put the focus, and ends on OK again; smoothing comes
    // before stepsize and mincontrast.
    const std::vector<QWidget*> order = {
        child<QPushButton>(options, "default_button"), tab,
        child<QLineEdit>(options, "shakiness_edit"),   child<QLineEdit>(options, "accuracy_edit"),
        child<QLineEdit>(options, "smoothing_edit"),   child<QLineEdit>(options, "stepsize_edit"),
        child<QLineEdit>(options, "mincontrast_edit"), child<QPushButton>(options, "ok_button")};
    expect_tab_order(order);
}

TEST_F(OptionsWindow, AnOverLongTextStaysWholeWhileTypingIsLimited)
{
    // Eight characters, twice the four that typing allows.
    put("mincontrast", "0.123456");
    QLineEdit* e = edit("mincontrast");
    EXPECT_EQ(text_of("mincontrast"), "0.123456");
    e->setFocus();
    e->end(false);
    QTest::keyClicks(e, QStringLiteral("7"));
    // The text is already past the limit, so the typed 7 is refused even at the end.
    EXPECT_EQ(text_of("mincontrast"), "0.123456") << "no room to type more";
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(e, Qt::Key_Backspace);
    // Five backspaces take 8 characters down to 3, "0.1".
    EXPECT_EQ(text_of("mincontrast"), "0.1");
    QTest::keyClicks(e, QStringLiteral("2345"));
    // From "0.1", only "2" fits before the text reaches four characters, so "345" is dropped.
    EXPECT_EQ(text_of("mincontrast"), "0.12") << "the limit of four is back";
    e->setCursorPosition(1);
    // With the cursor at 1, Backspace removes the leading "0" and leaves ".12", with the cursor at
    // 0.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->cursorPosition(), 0) << "editing inside keeps the cursor";
}

TEST_F(OptionsWindow, IsAFixedDialogWithItsPagesAndTwoPlainButtons)
{
    EXPECT_EQ(options.windowTitle(), QStringLiteral("Options"));
    // The minimum size equals the maximum, so the window cannot be resized.
    EXPECT_EQ(options.size(), QSize(440, 488));
    EXPECT_EQ(options.minimumSize(), options.maximumSize());
    ASSERT_EQ(child<QTabWidget>(options, "pages")->count(), 3);
    EXPECT_EQ(child<QTabWidget>(options, "pages")->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(child<QTabWidget>(options, "pages")->tabText(1), QStringLiteral("Borders"));
    EXPECT_EQ(child<QTabWidget>(options, "pages")->tabText(2), QStringLiteral("Camera path"));
    EXPECT_EQ(child<QTabWidget>(options, "pages")->currentIndex(), 0) << "General comes first";
    EXPECT_EQ(child<QPushButton>(options, "default_button")->text(), QStringLiteral("Default"));
    EXPECT_EQ(child<QPushButton>(options, "ok_button")->text(), QStringLiteral("OK"));
    EXPECT_LT(child<QPushButton>(options, "default_button")->x(),
              child<QPushButton>(options, "ok_button")->x());
    EXPECT_GT(child<QPushButton>(options, "ok_button")->y(),
              child<QTabWidget>(options, "pages")->geometry().bottom());
    for (QPushButton* b : {child<QPushButton>(options, "ok_button"),
                           child<QPushButton>(options, "default_button")}) {
        EXPECT_EQ(b->size(), QSize(92, 28));
        // Neither button is default or autoDefault, which is why Enter presses no button.
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
}

TEST_F(OptionsWindow, ARefusedEditDoesNotCheckTheEditTheFocusBrieflyReached)
{
    // Shakiness and accuracy both hold refused values, and accuracy is next in the tab order.
    options.set_parameters({"0", "16", "6", "0.3", "10"});
    child<QLineEdit>(options, "shakiness_edit")->setFocus();
    // Tab briefly moves the focus to accuracy, but the refusal puts it back; accuracy's own check
    // must not run, so exactly one message appears.
    QTest::keyClick(child<QLineEdit>(options, "shakiness_edit"), Qt::Key_Tab);
    EXPECT_EQ(fake.dialogs.message_texts(),
              std::vector<std::string>{"Shakiness accepts an integer in the range 1-10 !"});
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(options, "shakiness_edit"));
}

TEST_F(OptionsWindow, AClickOnThePagesTabEndsTheEdit)
{
    options.set_parameters({"5", "15", "0", "0.3", "10"});
    child<QLineEdit>(options, "stepsize_edit")->setFocus();
    auto* tab = child<QTabWidget>(options, "pages")->findChild<QTabBar*>();
    // A click on the tab bar takes the focus out of the stepsize edit, so stepsize 0 is refused
    // and the focus returns to it.
    QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(0).center());
    EXPECT_EQ(fake.dialogs.message_texts(),
              std::vector<std::string>{"Stepsize accepts an integer more than 0 !"});
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(options, "stepsize_edit"));
}

TEST_F(OptionsWindow, TheZoomTakesDigitsAndOneLeadingMinus)
{
    struct Case
    {
        const char* what;
        std::string start;
        // -1 selects the whole text.
        int cursor; // -1 selects the whole text
        const char* typed;
        std::string after;
    };
    // A minus is only taken at position 0 and only while none is present; typing stops at four
    // characters, so "-1000" gives "-100", and typing a minus over a selection that holds the
    // minus replaces it.
    const Case cases[] = {
        {"a minus in front, then digits", "", 0, "-15", "-15"},
        {"no minus after a digit", "", 0, "1-5", "15"},
        {"no second minus", "", 0, "--5", "-5"},
        {"stops at four characters", "", 0, "-1000", "-100"},
        {"a minus put in front of digits", "25", 0, "-", "-25"},
        {"no minus behind a digit", "25", 1, "-", "25"},
        {"no digit in front of the minus", "-5", 0, "3", "-5"},
        {"a digit behind the minus", "-5", 1, "3", "-35"},
        {"a minus over a selection holding the minus", "-5", -1, "-", "-"},
        {"no dot, comma, plus, letter or blank", "", 0, ".,+e 7", "7"},
    };
    // The zoom edit sits on the Borders page, which has to be current for the edit to take the
    // focus, as the assertion in the loop checks.
    show_borders_page();
    for (const auto& c : cases) {
        reset();
        QLineEdit* e = edit("zoom");
        e->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), e) << c.what;
        e->setText(QString::fromStdString(c.start));
        if (c.cursor < 0)
            e->selectAll();
        else
            e->setCursorPosition(c.cursor);
        QTest::keyClicks(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(text_of("zoom"), c.after) << c.what;
    }
}

TEST_F(OptionsWindow, TheZoomsLeaveCheckNamesTheRangeAndKeepsTheFocus)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string after;
        bool refused;
    };
    // "-0" passes and stays as typed; an empty text becomes 0, and a lone minus is refused.
    const Case cases[] = {
        {"empty becomes 0", "", "0", false},         {"-100 passes", "-100", "-100", false},
        {"100 passes", "100", "100", false},         {"-0 passes", "-0", "-0", false},
        {"101 is refused", "101", "101", true},      {"-101 is refused", "-101", "-101", true},
        {"a lone minus is refused", "-", "-", true},
    };
    show_borders_page();
    for (const auto& c : cases) {
        reset();
        put("zoom", c.text);
        QLineEdit* e = edit("zoom");
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Tab);
        EXPECT_EQ(text_of("zoom"), c.after) << c.what;
        if (!c.refused) {
            EXPECT_TRUE(fake.dialogs.messages.empty()) << c.what;
            // A passing zoom lets Tab move on to the automatic zoom list, the next widget on the
            // page.
            EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(options, "optzoom_choice"))
                << c.what << ": the focus moves on";
            continue;
        }
        ASSERT_EQ(fake.dialogs.messages.size(), 1u) << c.what;
        EXPECT_EQ(fake.dialogs.messages[0].text,
                  "Zoom accepts an integer in the range -100 to 100 !")
            << c.what;
        // Like the range messages on General: no caption, error icon, focus put back.
        EXPECT_EQ(fake.dialogs.messages[0].caption, "") << c.what;
        EXPECT_EQ(fake.dialogs.messages[0].icon, Icon::error) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), e) << c.what << ": the focus comes back";
    }
}

TEST_F(OptionsWindow, TheBordersPageOffersOnlyTheValuesOfEachChoice)
{
    auto* optzoom = child<QComboBox>(options, "optzoom_choice");
    auto* crop = child<QComboBox>(options, "crop_choice");
    auto* tripod = child<QCheckBox>(options, "tripod_check");
    for (QComboBox* choice : {optzoom, crop})
        EXPECT_FALSE(choice->isEditable()) << "no text of the user's own";
    // Automatic zoom indices map 0 to off, 1 to fixed ("Static") and 2 to adaptive; the border
    // indices map 0 to keep and 1 to black.
    ASSERT_EQ(optzoom->count(), 3);
    EXPECT_EQ(optzoom->itemText(0), QStringLiteral("Off"));
    EXPECT_EQ(optzoom->itemText(1), QStringLiteral("Static"));
    EXPECT_EQ(optzoom->itemText(2), QStringLiteral("Adaptive"));
    ASSERT_EQ(crop->count(), 2);
    EXPECT_EQ(crop->itemText(0), QStringLiteral("Keep the last image"));
    EXPECT_EQ(crop->itemText(1), QStringLiteral("Black"));

    struct Case
    {
        int optzoom_index, crop_index;
        bool tripod_checked;
        AutoZoom optzoom;
        Borders borders;
    };
    const Case cases[] = {
        {0, 1, true, AutoZoom::off, Borders::black},
        {1, 0, false, AutoZoom::fixed, Borders::keep},
        {2, 1, false, AutoZoom::adaptive, Borders::black},
    };
    for (const auto& c : cases) {
        optzoom->setCurrentIndex(c.optzoom_index);
        crop->setCurrentIndex(c.crop_index);
        tripod->setChecked(c.tripod_checked);
        const Parameters p = options.parameters();
        EXPECT_EQ(p.optzoom, c.optzoom) << c.optzoom_index;
        EXPECT_EQ(p.crop, c.borders) << c.crop_index;
        EXPECT_EQ(p.tripod, c.tripod_checked);
        // Resetting to a default Parameters selects Static, then set_parameters(p) must bring back
        // the row's choices.
        options.set_parameters({});
        EXPECT_EQ(optzoom->currentIndex(), 1) << "Static is the default";
        options.set_parameters(p);
        EXPECT_EQ(optzoom->currentIndex(), c.optzoom_index) << "shown again";
        EXPECT_EQ(crop->currentIndex(), c.crop_index);
        EXPECT_EQ(tripod->isChecked(), c.tripod_checked);
    }
    // A key on a list moves within its items and never past them.
    show_borders_page();
    optzoom->setFocus();
    optzoom->setCurrentIndex(2);
    // Down on the last item stays on adaptive rather than wrapping around or leaving the list.
    QTest::keyClick(optzoom, Qt::Key_Down);
    EXPECT_EQ(options.parameters().optzoom, AutoZoom::adaptive);
}

TEST_F(OptionsWindow, DefaultActsOnBothPages)
{
    Parameters changed;
    changed.shakiness = "9";
    changed.zoom = "-40";
    changed.optzoom = AutoZoom::off;
    changed.crop = Borders::black;
    changed.tripod = true;
    for (bool on_borders : {false, true}) {
        // Every value differs from its default, so the click shows its effect on both pages.
        options.set_parameters(changed);
        if (on_borders)
            show_borders_page();
        // The click works the same whichever page is current, and it resets the zoom, automatic
        // zoom, borders and tripod along with the five texts.
        QTest::mouseClick(child<QPushButton>(options, "default_button"), Qt::LeftButton);
        const Parameters p = options.parameters();
        EXPECT_EQ(p.shakiness, "5") << on_borders;
        EXPECT_EQ(p.zoom, "0") << on_borders;
        EXPECT_EQ(p.optzoom, AutoZoom::fixed) << on_borders;
        EXPECT_EQ(p.crop, Borders::keep) << on_borders;
        EXPECT_FALSE(p.tripod) << on_borders;
        EXPECT_TRUE(fake.dialogs.messages.empty()) << on_borders;
    }
}

TEST_F(OptionsWindow, ARefusedZoomKeepsOkAndDefaultFromActing)
{
    show_borders_page();
    // 150 lies past the zoom's 100, and put avoids the four-character typing limit that would not
    // stop it anyway.
    put("zoom", "150");
    edit("zoom")->setFocus();
    QTest::mouseClick(child<QPushButton>(options, "default_button"), Qt::LeftButton);
    EXPECT_EQ(fake.dialogs.message_texts(),
              std::vector<std::string>{"Zoom accepts an integer in the range -100 to 100 !"});
    EXPECT_EQ(text_of("zoom"), "150");
    fake.dialogs.messages.clear();
    // With the zoom still refused, OK raises the message again and the window stays open.
    QTest::mouseClick(child<QPushButton>(options, "ok_button"), Qt::LeftButton);
    EXPECT_EQ(fake.dialogs.messages.size(), 1u);
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit("zoom"));
}

TEST_F(OptionsWindow, TabOnTheBordersPageGoesZoomAutomaticZoomBordersTripod)
{
    show_borders_page();
    // Starts in the zoom edit; Tab runs through the page's three choices and then reaches OK.
    edit("zoom")->setFocus();
    const std::vector<QWidget*> order = {
        child<QComboBox>(options, "optzoom_choice"), child<QComboBox>(options, "crop_choice"),
        child<QCheckBox>(options, "tripod_check"), child<QPushButton>(options, "ok_button")};
    expect_tab_order(order);
}

} // namespace
} // namespace calm
