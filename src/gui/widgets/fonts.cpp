/*
 * Chooses the program's font from what is installed.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace calm {

QFont program_font()
{
    QFont f(QStringLiteral("Verdana"), 8);
    // Without Verdana, the SansSerif hint lets Qt map the generic "Sans Serif" family onto the
    // system's sans-serif font.
    if (!QFontDatabase::families().contains(QStringLiteral("Verdana"))) {
        f = QFont(QStringLiteral("Sans Serif"), 8);
        f.setStyleHint(QFont::SansSerif);
    }
    return f;
}

} // namespace calm
