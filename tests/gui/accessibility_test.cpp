// What a screen reader learns of the windows, read through QAccessible as
// it reads it, and the keyboard's way to every action.
#include "child.h"
#include "fake_converter.h"
#include "gui/about_dialog.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/gauge.h"
#include "started_windows.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

using calm::test::child;

namespace calm {
namespace {

// Returns an empty string when the widget has no accessible interface, so the checks fail instead
// of crashing.
QString accessible_text(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(which) : QString();
}

// The text of the label a reader names the control by (its buddy).
QString label_of(QWidget* widget)
{
    const auto labels =
        QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label);
    // The first Label relation's interface is the buddy label, and its name is trimmed of blanks.
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name).trimmed();
}

using AccessibilityTest = test::StartedWindows;

TEST_F(AccessibilityTest, TheMainWindowsControlsAreNamedAndDescribed)
{
    const struct
    {
        const char* control;
        const char* name;
    } rows[] = {
        {"load_button", "Load Video File..."},
        {"preview", "Preview"},
        {"time_slider", "Time"},
        {"fix_button", "Fix"},
        {"steady_button", "Steady preview"},
    };
    // Each control is found by object name and must have the exact name and some description.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        auto* control = child<QWidget>(*program->main, row.control);
        EXPECT_EQ(accessible_text(control, QAccessible::Name), QString::fromUtf8(row.name));
        EXPECT_FALSE(accessible_text(control, QAccessible::Description).isEmpty());
    }
}

// Each control of the options is named by its label and described by the
// explanation under it, as the page shows them. On Linux a reader names a
// list by its label and reads the chosen entry as the list's own name.
TEST_F(AccessibilityTest, EachOptionIsNamedByItsLabelAndDescribedByItsExplanation)
{
    const struct
    {
        const char* control;
        const char* name;
    } rows[] = {
        {"shakiness_edit", "Shakiness"},      {"accuracy_edit", "Accuracy"},
        {"stepsize_edit", "Stepsize"},        {"mincontrast_edit", "Mincontrast"},
        {"smoothing_edit", "Smoothing"},      {"zoom_edit", "Zoom"},
        {"optzoom_choice", "Automatic zoom"}, {"crop_choice", "Borders"},
        {"tripod_check", "Tripod"},
    };
    std::set<QString> descriptions;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        // These controls belong to the options window, not the main one.
        auto* control = child<QWidget>(*program->options, row.control);
        EXPECT_EQ(label_of(control), QString::fromUtf8(row.name));
        if (!control->inherits("QComboBox")) {
            EXPECT_EQ(accessible_text(control, QAccessible::Name), QString::fromUtf8(row.name));
        }
        const QString description = accessible_text(control, QAccessible::Description);
        bool shown = false;
        // The description counts as shown only if some label under the same parent has exactly
        // that text; an empty description never counts.
        for (const QLabel* label : control->parentWidget()->findChildren<QLabel*>())
            shown = shown || (label->text() == description && !description.isEmpty());
        EXPECT_TRUE(shown) << "described by a text the page does not show: "
                           << description.toStdString();
        descriptions.insert(description);
    }
    // The set keeps one copy of each text, so it has nine entries only when all nine descriptions
    // differ.
    EXPECT_EQ(descriptions.size(), std::size(rows)) << "two controls share a description";
}

TEST_F(AccessibilityTest, TheGaugeIsAProgressBarWhoseValueIsItsPercentage)
{
    auto* gauge = child<Gauge>(*program->progress, "gauge");
    // 150 out of 0 to 400 is 37.5 percent, which must read as 37 while the value interface reports
    // 0 to 100.
    gauge->set_range(0, 400);
    gauge->set_progress(150);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(gauge);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ProgressBar);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Progress"));
    EXPECT_FALSE(face->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("37%"));
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 37);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
}

// The letter after '&', lower case; none when the text has no mnemonic.
QChar mnemonic(const QString& text)
{
    // The loop stops one short of the end, so a trailing & gives no mnemonic; && is a literal
    // ampersand and is skipped whole, so "Save && &Quit" gives 'q'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        if (text[i] == QLatin1Char('&'))
            ++i;
    }
    return {};
}

// Menu titles must differ across the menu bar, and items must differ only within their own menu;
// separators have no text and are left out.
TEST_F(AccessibilityTest, EveryMenuAndActionHasAMnemonicOfItsOwn)
{
    std::set<QChar> titles;
    const auto menus = program->main->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    for (QAction* menu_action : menus) {
        SCOPED_TRACE(menu_action->text().toStdString());
        const QChar m = mnemonic(menu_action->text());
        EXPECT_FALSE(m.isNull()) << "no mnemonic";
        EXPECT_TRUE(titles.insert(m).second) << "mnemonic taken by another menu";
        ASSERT_NE(menu_action->menu(), nullptr);
        std::set<QChar> items;
        for (QAction* item : menu_action->menu()->actions()) {
            // Separators carry no mnemonic.
            if (item->isSeparator())
                continue;
            SCOPED_TRACE(item->text().toStdString());
            const QChar i = mnemonic(item->text());
            EXPECT_FALSE(i.isNull()) << "no mnemonic";
            EXPECT_TRUE(items.insert(i).second) << "mnemonic taken in the same menu";
        }
    }
}

// The links of the About window, reached with Tab and followed with Enter or
// Space; Enter on a link does not also close the window.
TEST_F(AccessibilityTest, TheAboutLinksFollowFromTheKeyboard)
{
    std::vector<std::string> opened;
    fake.env.open_address = [&](const std::string& a) { opened.push_back(a); };
    AboutDialog& about = *program->about;
    about.show();
    auto* web = child<QLabel>(about, "web_site_label");
    auto* mail = child<QLabel>(about, "support_mail_label");
    for (QLabel* link : {web, mail}) {
        EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(accessible_text(link, QAccessible::Name).isEmpty());
    }
    // The keys are sent to the link labels themselves, which must follow the links without
    // reaching the dialog's default button.
    QTest::keyClick(web, Qt::Key_Return);
    QTest::keyClick(mail, Qt::Key_Space);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], web->text().toStdString());
    EXPECT_EQ(opened[1], "mailto:" + mail->text().toStdString());
    // Still visible: Return on a link did not also close the window.
    EXPECT_TRUE(about.isVisible());
}

} // namespace
} // namespace calm
