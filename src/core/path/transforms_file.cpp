/*
 * Writes one text line per correction, numbered by its index, after a header line.
 */
#include "transforms_file.h"

#include <charconv>

namespace calm {

namespace {

void append_number(std::string& text, double value, int precision)
{
    char buffer[64];
    // -0.000000 reads the same as 0; write it as such.
    if (value == 0)
        value = 0;
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    // If to_chars fails, nothing is appended for this number.
    text.append(buffer, error == std::errc() ? end : buffer);
}

} // namespace

std::string format_transforms_file(const std::vector<Correction>& corrections)
{
    std::string text = "# frame x y alpha zoom extra\n";
    text.reserve(corrections.size() * 48 + text.size());
    for (std::size_t k = 0; k < corrections.size(); ++k) {
        const Correction& c = corrections[k];
        text += std::to_string(k);
        text += ' ';
        // The shift is written negated, because the file's x and y are subtracted from the source
        // point.
        append_number(text, -c.x, 6);
        text += ' ';
        append_number(text, -c.y, 6);
        text += ' ';
        append_number(text, c.angle, 9);
        text += ' ';
        // A crop of 0.9 is written as zoom 10.000000, and the pass's z = 1 - 10 / 100 gives back
        // 0.9.
        append_number(text, 100 * (1 - c.crop), 6);
        text += " 0\n";
    }
    return text;
}

} // namespace calm
