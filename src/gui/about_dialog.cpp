/*
 * Builds the fixed-size About dialog from absolutely placed labels and an OK button, centred on
 * the primary screen. The year beside the maker's name is filled in on each show. The dialog's
 * event filter watches the two link labels. On a left-button release or Enter, Return or Space it
 * opens the web site or a mailto address. OK and the link actions run through guarded with the
 * environment's dialogs member.
 */
#include "about_dialog.h"

#include "error_report.h"
#include "gui/widgets/fonts.h"
#include "maker.h"
#include "shell.h"

#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace calm {

namespace {

// Makes an underlined label with a hand cursor that keyboard focus reaches by Tab only, not by a
// click.
QLabel* link_label(QWidget* parent, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    // Tab reaches a link and Enter or Space follows it; the outline shows which has the focus.
    l->setFocusPolicy(Qt::TabFocus);
    l->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted palette(text); }"));
    return l;
}

} // namespace

AboutDialog::AboutDialog(Environment& env, QWidget* parent) : QDialog(parent), env_(env)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(tr("About"));
    setFont(program_font());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The OK button's place below is computed from these 387 by 140 pixels.
    setFixedSize(387, 140);

    product_label_ = new QLabel(QString::fromLatin1(application_title), this);
    product_label_->setObjectName(QStringLiteral("product_label"));
    QFont bold = product_label_->font();
    bold.setBold(true);
    product_label_->setFont(bold);
    product_label_->setGeometry(12, 10, 360, 16);

    web_site_label_ = link_label(this, maker::web_site);
    web_site_label_->setObjectName(QStringLiteral("web_site_label"));
    web_site_label_->setGeometry(12, 30, 360, 16);
    support_mail_label_ = link_label(this, maker::support_mail);
    support_mail_label_->setObjectName(QStringLiteral("support_mail_label"));
    support_mail_label_->setGeometry(12, 48, 360, 16);
    web_site_label_->setAccessibleName(tr("Web site"));
    web_site_label_->setAccessibleDescription(tr("Opens the web site in the browser"));
    support_mail_label_->setAccessibleName(tr("Support mail"));
    support_mail_label_->setAccessibleDescription(tr("Writes a mail to the support"));
    // adjustSize shrinks each link to its text, so clicks beside the words miss it; the filter
    // then sees each link's events.
    for (QLabel* l : {web_site_label_, support_mail_label_}) {
        l->adjustSize();
        l->installEventFilter(this);
    }

    maker_label_ = new QLabel(this);
    maker_label_->setObjectName(QStringLiteral("maker_label"));
    maker_label_->setGeometry(12, 66, 360, 16);
    notice_label_ = new QLabel(tr(maker::notice), this);
    notice_label_->setObjectName(QStringLiteral("notice_label"));
    notice_label_->setWordWrap(true);
    notice_label_->setGeometry(12, 84, 270, 48);

    ok_button_ = new QPushButton(tr("OK"), this);
    ok_button_->setObjectName(QStringLiteral("ok_button"));
    // Ten pixels from the right and bottom edges: x = 387-81-10 = 296, y = 140-25-10 = 105.
    ok_button_->setGeometry(387 - 81 - 10, 140 - 25 - 10, 81, 25);
    ok_button_->setDefault(true);
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { guarded(*env_.dialogs, [this] { accept(); }); });

    // Without a primary screen the dialog keeps its default position.
    if (auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void AboutDialog::show_year()
{
    // Read at show time, so a dialog shown again in a later year shows that year.
    maker_label_->setText(QString::fromUtf8(maker::name) + QLatin1Char(' ') +
                          QDate::currentDate().toString(QStringLiteral("yyyy")));
}

void AboutDialog::open_web_site()
{
    open_address(env_, maker::web_site);
}

void AboutDialog::write_support_mail()
{
    // Prefixed with mailto: to form a mail address for open_address.
    open_address(env_, std::string("mailto:") + maker::support_mail);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // The year is set before the base class shows the dialog.
    guarded(*env_.dialogs, [this] { show_year(); });
    QDialog::showEvent(event);
}

namespace {

bool follows_link(const QEvent& event)
{
    // Only the left button's release follows a link; a press or any other button does not.
    if (event.type() == QEvent::MouseButtonRelease)
        return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
    if (event.type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    return false;
}

} // namespace

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == web_site_label_ || watched == support_mail_label_) && follows_link(*event)) {
        if (watched == web_site_label_)
            guarded(*env_.dialogs, [this] { open_web_site(); });
        else
            guarded(*env_.dialogs, [this] { write_support_mail(); });
        // Enter on a link follows it; it must not also press OK.
        return event->type() == QEvent::KeyPress;
    }
    // Other objects and events take the dialog's usual path.
    return QDialog::eventFilter(watched, event);
}

} // namespace calm
