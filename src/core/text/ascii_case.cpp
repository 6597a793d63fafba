/*
 * Upper- and lower-cases ASCII letters by copying the text and shifting only bytes in a-z or A-Z;
 * every other byte is kept.
 */
#include "ascii_case.h"

namespace calm {

std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace calm
