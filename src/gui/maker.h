#pragma once
// Who makes Calmora and where to reach them: one place to change.

#include <QtGlobal>

namespace calm::maker {

inline constexpr const char* name = "The Calmora developers";
inline constexpr const char* web_site = "https://calmora.example.org/";
inline constexpr const char* support_mail = "support@calmora.example.org";
// Shown in the user's language by the About window.
inline constexpr const char* notice = QT_TRANSLATE_NOOP(
    "calm::AboutDialog",
    "This program is protected by copyright law. Unauthorized reproduction or distribution "
    "of it, or of any part of it, is not permitted.");

} // namespace calm::maker
