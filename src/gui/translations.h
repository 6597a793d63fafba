#pragma once
// The windows speak the user's language: the program's own translation
// (built into its resources) and Qt's for its standard buttons and dialogs,
// chosen by the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English needs
// none: the source texts are English.

class QLocale;

namespace calm {

// Installs the translators for the locale on the application; returns
// whether the program has a translation for it.
bool install_translations(const QLocale& locale);

} // namespace calm
