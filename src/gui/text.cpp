/*
 * UTF-8 conversions between std::string and QString, plus a raw-byte substitution into translated
 * texts.
 */
#include "text.h"

namespace calm {

QString to_qstring(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string from_qstring(const QString& text)
{
    return text.toUtf8().toStdString();
}

std::string filled(const QString& text, const std::string& argument)
{
    std::string out = from_qstring(text);
    // Only the first "%1" is replaced: "Cannot open %1" with "a.mp4" gives "Cannot open a.mp4". A
    // text without "%1" comes back unchanged, and the argument is dropped.
    if (const auto at = out.find("%1"); at != std::string::npos)
        out.replace(at, 2, argument);
    return out;
}

} // namespace calm
