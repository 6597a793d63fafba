/*
 * Installs Qt's own qtbase translation, from Qt's translations folder, and the program's, from the
 * ":/i18n" resources, each only if it loads for the locale.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace calm {

bool install_translations(const QLocale& locale)
{
    // Children of the application, so they live as long as it does.
    auto* qt = new QTranslator(QCoreApplication::instance());
    // QTranslator::load joins the name, the "_" prefix and the locale's languages, so it looks for
    // files such as qtbase_de.
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // The program's translator is handled the same way; one that fails to load is deleted rather
    // than installed.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (own->load(locale, QStringLiteral("calmora"), QStringLiteral("_"),
                  QStringLiteral(":/i18n"))) {
        QCoreApplication::installTranslator(own);
        // The result reflects only the program's own translation; a missing Qt translation is not
        // reported.
        return true;
    }
    delete own;
    return false;
}

} // namespace calm
