#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calm {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// Drops leading blanks and an optional sign; answers whether it was "-".
bool take_sign(std::string_view& s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    if (s.empty() || (s.front() != '+' && s.front() != '-'))
        return false;
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
}

// from_chars for long double is not correctly rounded in every library (the
// MinGW one goes through double, so "0.3" misses 0.3L). A decimal of at most
// 19 significant digits and a small exponent is exact as whole digits and a
// power of ten, so one multiplication or division rounds it once, as a
// correct parser does. Nothing for any other form; s is already checked.
std::optional<long double> short_decimal(std::string_view s)
{
    if constexpr (std::numeric_limits<long double>::digits < 64)
        return std::nullopt;
    std::uint64_t digits = 0;
    int significant = 0, exponent = 0;
    std::size_t i = 0;
    bool fraction = false;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            fraction = true;
            continue;
        }
        if (digits == 0 && s[i] == '0') {
            exponent -= fraction ? 1 : 0;
            continue;
        }
        if (++significant > 19)
            return std::nullopt;
        digits = digits * 10 + static_cast<unsigned>(s[i] - '0');
        exponent -= fraction ? 1 : 0;
    }
    if (i < s.size()) {
        int written = 0;
        const auto r =
            std::from_chars(s.data() + i + 1 + (s[i + 1] == '+'), s.data() + s.size(), written);
        if (r.ec != std::errc() || written > 1000 || written < -1000)
            return std::nullopt;
        exponent += written;
    }
    if (digits == 0)
        return 0.0L;
    if (exponent < -27 || exponent > 27) // 10^27 still fits in 64 bits of mantissa
        return std::nullopt;
    long double power = 1;
    for (int n = 0; n < (exponent < 0 ? -exponent : exponent); ++n)
        power *= 10;
    const auto whole = static_cast<long double>(digits);
    return exponent < 0 ? whole / power : whole * power;
}

std::optional<long double> parse_float(std::string_view s)
{
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    const bool negative = take_sign(s);
    // Check the form ourselves: from_chars would take "inf", "nan" and hex.
    std::size_t i = 0, digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.')
        ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const std::size_t exp_start = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        if (j == exp_start)
            return std::nullopt;
        i = j;
    }
    if (i != s.size())
        return std::nullopt;
    // from_chars does not take "5." or ".5" in every library; give it "5.0" and "0.5".
    std::string normal(s);
    const auto dot = normal.find('.');
    if (dot != std::string::npos) {
        if (dot + 1 == normal.size() || !std::isdigit(static_cast<unsigned char>(normal[dot + 1])))
            normal.insert(dot + 1, "0");
        if (dot == 0)
            normal.insert(0, "0");
    }
    if (const auto exact = short_decimal(normal))
        return negative ? -*exact : *exact;
    long double value = 0;
    const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (r.ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (r.ec != std::errc() || r.ptr != normal.data() + normal.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

long double read_float(std::string_view text)
{
    if (auto v = parse_float(text))
        return *v;
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

std::optional<std::int32_t> whole_number(std::string_view s)
{
    const bool negative = take_sign(s);
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0x80000000ull)
            return std::nullopt;
    }
    if (negative)
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    if (value > 0x7fffffffull)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t read_integer(std::string_view text)
{
    if (auto v = whole_number(text))
        return *v;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

long long round_half_even(long double value)
{
    return std::llrint(value); // the default rounding mode is to nearest, ties to even
}

} // namespace calm
