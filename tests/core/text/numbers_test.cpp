/*
 * Checks the number parsing the program relies on. read_float accepts decimal text with
 * surrounding blanks, a sign and an exponent, whatever the C locale is; anything else throws
 * ConversionError with a fixed message. whole_number yields an optional 32-bit value from decimal,
 * $ or 0x text, and round_half_even sends exact halves to the even neighbour.
 */
#include "core/text/numbers.h"

#include <clocale>
#include <gtest/gtest.h>

namespace calm {
namespace {

TEST(Numbers, FloatReading)
{
    const struct
    {
        const char* text;
        long double value;
    } good[] = {{"0.3", 0.3L},
                {" 70.52 ", 70.52L},
                {"5.", 5},
                {".5", 0.5L},
                {"-1", -1},
                {"+2.5", 2.5L},
                {"1e3", 1000},
                {"00", 0},
                // Nineteen significant digits and a small negative exponent
                // round to the nearest long double too.
                {"1234567890.123456789", 1234567890.123456789L},
                {"2.5e-20", 2.5e-20L}};
    // Comparison is exact, so the parsed value must equal the literal's nearest long double.
    for (const auto& g : good)
        EXPECT_EQ(read_float(g.text), g.value) << g.text;
    // A lone point, an exponent without digits, a comma, inf, nan, hex and inner blanks are all
    // refused.
    for (const char* bad : {"", " ", "1,5", "N/A", ".", "inf", "nan", "0x10", "1e", "1 2", "--1"}) {
        try {
            read_float(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid floating point value");
        }
    }
}

TEST(Numbers, FloatReadingIgnoresTheLocale)
{
    // setlocale returns null for a locale that is not installed, so two locales with a decimal
    // comma are tried.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(read_float("0.3"), 0.3L);
    EXPECT_THROW(read_float("0,3"), ConversionError);
    // Restores the C locale so later tests in this process parse under it.
    std::setlocale(LC_ALL, "C");
}

TEST(Numbers, WholeNumbers)
{
    const struct
    {
        const char* text;
        // Leading blanks pass but trailing ones do not ("  12" against "12 "); 2147483648
        // overflows int32 and gives no value.
        std::optional<std::int32_t> value;
    } cases[] = {
        {"1920", 1920},
        {"  12", 12},
        {"-5", -5},
        {"+7", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"0x", {}},
        {"12 ", {}},
        {"", {}},
        {"1080 [SAR", {}},
        {"2147483647", 2147483647},
        {"2147483648", {}},
        {"-2147483648", INT32_MIN},
        {"12a", {}},
        {"0x0000", 0},
        {"1.5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(whole_number(c.text), c.value) << c.text;
    EXPECT_EQ(read_integer("05"), 5);
    try {
        read_integer("abc");
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(Numbers, RoundingTiesGoToEven)
{
    // 214.5 and 215.5 are ties going to 214 and 216; 241.3125 is no tie and goes down to 241, and
    // -0.5 goes to 0.
    EXPECT_EQ(round_half_even(214.5L), 214);
    EXPECT_EQ(round_half_even(215.5L), 216);
    EXPECT_EQ(round_half_even(241.3125L), 241);
    EXPECT_EQ(round_half_even(-0.5L), 0);
}

} // namespace
} // namespace calm
