#pragma once
// Conversions between the program's byte strings and Qt's texts, written
// out. The program holds texts and file names as UTF-8 bytes on every
// system (on Windows the system layer turns them into UTF-16 for the
// system), which is also what Qt 6 takes a Linux file name's bytes for.

#include <QString>
#include <string>

namespace calm {

QString to_qstring(const std::string& bytes);
std::string from_qstring(const QString& text);
// A translated text as the program's bytes, its "%1" replaced by `argument`
// byte for byte: a file name or a converter's words need not be UTF-8.
std::string filled(const QString& text, const std::string& argument = {});

} // namespace calm
