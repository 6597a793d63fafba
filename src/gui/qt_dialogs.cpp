/*
 * Implements the Dialogs interface with Qt's QMessageBox and QFileDialog. Filter strings are split
 * by filter_pairs into Qt name filters whose globs match either letter case. Message texts have
 * carriage returns turned into newlines. The file dialogs start from the fields of their state
 * struct and write the chosen names back only on acceptance.
 */
#include "qt_dialogs.h"

#include "text.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace calm {

namespace {

QMessageBox::Icon qt_icon(Icon icon)
{
    switch (icon) {
    case Icon::error:
        return QMessageBox::Critical;
    case Icon::warning:
        return QMessageBox::Warning;
    case Icon::question:
        return QMessageBox::Question;
    case Icon::information:
        return QMessageBox::Information;
    // Icon::none, and any value not listed, give a box with no icon.
    case Icon::none:
        break;
    }
    return QMessageBox::NoIcon;
}

// Patterns match regardless of letter case, as on the system the lists were made for.
QString any_case(const std::string& pattern)
{
    QString out;
    for (QChar c : to_qstring(pattern)) {
        // Only letters with distinct lower and upper forms become a bracket class, so "*.mp4"
        // becomes "*.[mM][pP]4"; digits and symbols stay as they are.
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QStringList qt_filters(const std::string& filter)
{
    QStringList out;
    // Each pair becomes one entry such as "Video (*.[mM][pP]4 *.[aA][vV][iI])". Patterns are split
    // on ';' and empty pieces are dropped.
    for (const auto& [description, patterns] : filter_pairs(filter)) {
        QStringList globs;
        for (const auto& p : to_qstring(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            globs << any_case(p.toStdString());
        out << to_qstring(description) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
    }
    return out;
}

// A lone carriage return breaks the line, as it does in the system's own boxes.
QString shown_text(const std::string& text)
{
    QString shown = to_qstring(text);
    // "\r\n" is replaced first, so that a pair gives one newline and not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

void QtDialogs::message(QWidget* owner, const std::string& text, const std::string& caption,
                        Icon icon)
{
    QMessageBox box(qt_icon(icon), to_qstring(caption), shown_text(text), QMessageBox::Ok, owner);
    box.exec();
}

bool QtDialogs::confirm(QWidget* owner, const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Question, to_qstring(caption), shown_text(text),
                    QMessageBox::Yes | QMessageBox::No, owner);
    // Enter answers Yes, while Esc and closing answer No; only Yes returns true.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::open_file(QWidget* owner, OpenDialogState& dialog)
{
    QFileDialog fd(owner);
    fd.setAcceptMode(QFileDialog::AcceptOpen);
    fd.setFileMode(dialog.multi_select ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    fd.setNameFilters(qt_filters(dialog.filter));
    if (!dialog.file_name.empty())
        fd.selectFile(to_qstring(dialog.file_name));
    // On cancel, or when nothing was selected, the state is left untouched.
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty())
        return false;
    dialog.file_names.clear();
    for (const auto& f : fd.selectedFiles())
        dialog.file_names.push_back(from_qstring(f));
    // file_name takes the first of the selected files.
    dialog.file_name = dialog.file_names.front();
    return true;
}

bool QtDialogs::save_file(QWidget* owner, SaveDialogState& dialog)
{
    QFileDialog fd(owner);
    fd.setAcceptMode(QFileDialog::AcceptSave);
    fd.setFileMode(QFileDialog::AnyFile);
    // Replacing an existing file is asked by the caller, in its own words.
    fd.setOption(QFileDialog::DontConfirmOverwrite);
    const auto filters = qt_filters(dialog.filter);
    fd.setNameFilters(filters);
    // An index out of range leaves the filter choice to Qt.
    if (dialog.filter_index >= 0 && dialog.filter_index < filters.size())
        fd.selectNameFilter(filters.at(dialog.filter_index));
    fd.setDefaultSuffix(to_qstring(dialog.default_ext));
    if (!dialog.file_name.empty())
        fd.selectFile(to_qstring(dialog.file_name));
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty())
        return false;
    // The chosen name also passes through with_default_extension, with the same extension that Qt
    // was given as its default suffix.
    dialog.file_name =
        with_default_extension(from_qstring(fd.selectedFiles().front()), dialog.default_ext);
    return true;
}

} // namespace calm
