#include "system/program_arguments.h"

#include "wide_text.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace calm {

namespace {

// A word as the C runtime put it into argv.
std::string in_code_page(const std::wstring& word)
{
    const int count = static_cast<int>(word.size());
    const int n =
        ::WideCharToMultiByte(CP_ACP, 0, word.data(), count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, word.data(), count, out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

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
        // The next word that argv still holds, in order.
        std::size_t at = next;
        while (at < words.size() && in_code_page(words[at]) != argv[i])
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
