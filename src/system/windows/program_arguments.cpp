#include "system/program_arguments.h"

#include "wide_text.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace calm {

std::vector<std::string> program_arguments(int argc, char** argv)
{
    std::vector<std::wstring> words;
    int count = 0;
    if (wchar_t** wide_words = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        words.assign(wide_words, wide_words + count);
        ::LocalFree(wide_words);
    }
    std::vector<std::string> out;
    std::size_t next = 1;
    for (int i = 1; i < argc; ++i) {
        // The next word that argv still holds, in order, as the C runtime put it there.
        std::size_t at = next;
        while (at < words.size() && narrow(words[at], CP_ACP) != argv[i])
            ++at;
        if (at < words.size()) {
            out.push_back(narrow(words[at]));
            next = at + 1;
        } else {
            out.emplace_back(argv[i]);
        }
    }
    return out;
}

} // namespace calm
