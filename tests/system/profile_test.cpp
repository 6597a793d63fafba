/*
 * Tests the pure string functions behind the profile, table driven with a label printed on each
 * failure. profile_value parses file text and returns a key's value in a section, or std::nullopt.
 * profile_with_value returns new file text with one key set. Reading expects names matched without
 * case, blanks trimmed, matched quotes stripped, CR LF and any byte passed through, and the first
 * of two equal keys taken. Writing expects every other line kept byte for byte, the file's
 * spelling and line ending reused, and missing keys or sections appended.
 */
#include "system/profile.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

// One reading case: the whole file text, the section and key asked for, and the expected result.
struct ReadCase
{
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    // The optional keeps an empty value, which counts as present, apart from a missing key, which
    // is std::nullopt.
    std::optional<std::string> value;
};

// Example from the table: in "[options]\n  shakiness  =  7 \t\n" the blanks and tab around 7 are
// dropped, giving "7", while inside quotes they stay, so "\"  7 \"" gives "  7 ".
TEST(Profile, ReadsAValueAsTheSystemDoes)
{
    // A 3000-character value comes back cut to 2047 characters; the limit applies after quotes are
    // removed, since a quoted 2047-character value comes back whole.
    const ReadCase cases[] = {
        {"names match without regard to case", "[Options]\nShakiness=7\n", "options", "SHAKINESS",
         "7"},
        {"blanks around the value are dropped", "[options]\n  shakiness  =  7 \t\n", "options",
         "shakiness", "7"},
        {"double quotes are removed, blanks inside kept", "[options]\nshakiness = \"  7 \"\n",
         "options", "shakiness", "  7 "},
        {"single quotes are removed", "[options]\nshakiness='abc'\n", "options", "shakiness",
         "abc"},
        {"quotes that do not match are kept", "[options]\nshakiness=\"abc'\n", "options",
         "shakiness", "\"abc'"},
        {"a lone quote is kept", "[options]\nshakiness=\"\n", "options", "shakiness", "\""},
        {"lines ending in CR LF", "[options]\r\nshakiness=7\r\n", "options", "shakiness", "7"},
        {"an indented header with blanks inside, no final line break",
         "  [ options ]  \nshakiness=4", "options", "shakiness", "4"},
        {"a section after others", "[a]\nshakiness=1\n\n[options]\nshakiness=9\n", "options",
         "shakiness", "9"},
        {"the first of two equal keys", "[options]\nshakiness=1\nSHAKINESS=2\n", "options",
         "shakiness", "1"},
        {"an empty value is present", "[options]\nshakiness=\n", "options", "shakiness", ""},
        {"a value holding '='", "[options]\nshakiness=a=b\n", "options", "shakiness", "a=b"},
        {"bytes of any code page come back as they are", "[options]\nshakiness=caf\xe9\n",
         "options", "shakiness", "caf\xe9"},
        {"a key of another section is not taken", "[other]\nshakiness=7\n[options]\nsmooth=3\n",
         "options", "shakiness", std::nullopt},
        {"a key before any section is not taken", "shakiness=7\n[options]\n", "options",
         "shakiness", std::nullopt},
        {"a line without '=' is no key", "[options]\nshakiness\n", "options", "shakiness",
         std::nullopt},
        {"an empty file", "", "options", "shakiness", std::nullopt},
        {"at most 2047 characters", "[options]\nmincontrast=" + std::string(3000, 'x') + "\n",
         "options", "mincontrast", std::string(2047, 'x')},
        {"2047 characters after the quotes are gone",
         "[options]\nmincontrast=\"" + std::string(2047, 'y') + "\"\n", "options", "mincontrast",
         std::string(2047, 'y')},
    };
    // Comparing optionals means a case expecting std::nullopt fails if any value is found, even an
    // empty one.
    for (const auto& c : cases)
        EXPECT_EQ(profile_value(c.file, c.section, c.key), c.value) << c.what;
}

// One writing case: the file text before, the key set in section "options", the value, and the
// whole text expected after.
struct WriteCase
{
    const char* what;
    std::string before;
    const char* key;
    std::string value;
    std::string after;
};

// Example: in "[options]\nshakiness=3\n; note\n\n[other]\nx=1\n" a new accuracy=9 lands after ";
// note" but before the blank line that separates the sections.
TEST(Profile, WritesOnlyTheKeysLine)
{
    // The value "1\n[x]\r" is written as "1 [x] ": each LF and CR becomes a blank, so a value can
    // never start a line of its own such as a section header.
    const WriteCase cases[] = {
        {"an empty file gets the section and the key", "", "shakiness", "5",
         "[options]\nshakiness=5\n"},
        {"a present key is replaced in place, every other line kept",
         "; my settings\n[options]\nshakiness = 3\naccuracy=15\n\n[other]\nshakiness=1\n",
         "shakiness", "7",
         "; my settings\n[options]\nshakiness=7\naccuracy=15\n\n[other]\nshakiness=1\n"},
        {"a present key keeps the file's spelling", "[OPTIONS]\nShakiness=3\n", "shakiness", "7",
         "[OPTIONS]\nShakiness=7\n"},
        {"only the first of two equal keys changes", "[options]\nshakiness=1\nshakiness=2\n",
         "shakiness", "7", "[options]\nshakiness=7\nshakiness=2\n"},
        {"a missing key goes to its section's end, before the blank line",
         "[options]\nshakiness=3\n; note\n\n[other]\nx=1\n", "accuracy", "9",
         "[options]\nshakiness=3\n; note\naccuracy=9\n\n[other]\nx=1\n"},
        {"a missing section goes to the end of the file", "[other]\nx=1\n", "shakiness", "5",
         "[other]\nx=1\n\n[options]\nshakiness=5\n"},
        {"a last line without a line break gets one", "[options]\nshakiness=3", "accuracy", "9",
         "[options]\nshakiness=3\naccuracy=9\n"},
        {"a file with CR LF gets CR LF", "[options]\r\nshakiness=3\r\n", "accuracy", "9",
         "[options]\r\nshakiness=3\r\naccuracy=9\r\n"},
        {"a line break in the value adds no line", "[options]\n", "shakiness", "1\n[x]\r",
         "[options]\nshakiness=1 [x] \n"},
        {"bytes of any code page are kept and written", "[options]\nname=caf\xe9\n", "shakiness",
         "\xff", "[options]\nname=caf\xe9\nshakiness=\xff\n"},
    };
    // The section is always "options"; the case starting from "[OPTIONS]" shows the match ignores
    // case and keeps the file's own spelling.
    for (const auto& c : cases)
        EXPECT_EQ(profile_with_value(c.before, "options", c.key, c.value), c.after) << c.what;
}

} // namespace
} // namespace calm
