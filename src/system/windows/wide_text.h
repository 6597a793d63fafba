#pragma once
// On Windows the program holds texts and paths as UTF-8 bytes; the system's
// wide-character functions take UTF-16. Every name crosses here, so a name
// outside the user's code page arrives whole.

#include <string>
#include <string_view>

namespace calm {

// Invalid UTF-8 turns into U+FFFD rather than into nothing.
std::wstring wide(std::string_view utf8);
// In UTF-8 unless another code page is asked for (CP_ACP: the user's, as
// the C runtime's narrow functions use it).
std::string narrow(std::wstring_view utf16, unsigned code_page = 65001 /* CP_UTF8 */);

// The system's message for an error code (GetLastError), without its line end.
std::string error_text(unsigned long code);

} // namespace calm
