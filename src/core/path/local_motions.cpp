/*
 * Parses the detection text line by line, each step consuming a prefix of a string_view and
 * failing as soon as the expected text is not there. A frame line becomes a list of local motions,
 * which is handed on before the next line is read.
 */
#include "local_motions.h"

#include <charconv>
#include <cmath>

namespace calm {

namespace {

bool starts_with(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// A number in the C locale's form, as vid.stab prints it; moves past it.
bool take_number(std::string_view& text, double& value)
{
    const auto* end = text.data() + text.size();
    // from_chars does not depend on the locale, so a decimal point reads the same everywhere.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars takes "nan" and "inf" too, which no field holds.
    if (error != std::errc() || stop == text.data() || !std::isfinite(value))
        return false;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return true;
}

bool take(std::string_view& text, std::string_view expected)
{
    if (!starts_with(text, expected))
        return false;
    text.remove_prefix(expected.size());
    return true;
}

// "(LM 2 -1 452 81 48 0.902945 5.037760)"
bool take_motion(std::string_view& text, LocalMotion& m)
{
    if (!take(text, "(LM"))
        return false;
    // The seven numbers are read in the order of the text, each after exactly one space.
    for (double* field : {&m.vx, &m.vy, &m.fx, &m.fy, &m.size, &m.contrast, &m.match})
        if (!take(text, " ") || !take_number(text, *field))
            return false;
    return take(text, ")");
}

} // namespace

bool read_frame_line(std::string_view line, long long number, FrameMotions& motions)
{
    motions.clear();
    double frame = 0, count = 0;
    if (!take(line, "Frame ") || !take_number(line, frame) ||
        frame != static_cast<double>(number) || !take(line, " (List ") ||
        !take_number(line, count) || !take(line, " ["))
        return false;
    // A line that ends before "]" makes take_motion fail on the empty rest, so a cut-off list is
    // refused.
    while (!starts_with(line, "]")) {
        // Commas are required only between entries.
        if (!motions.empty() && !take(line, ","))
            return false;
        LocalMotion m;
        if (!take_motion(line, m))
            return false;
        motions.push_back(m);
    }
    // Nothing may follow the closing "])", and the stated count must equal the entries read.
    return line == "])" && count == static_cast<double>(motions.size());
}

bool read_local_motions(std::istream& in, const std::function<void(const FrameMotions&)>& take)
{
    std::string line;
    // Reaching the end while reading the header means it had no line break, and nothing follows
    // it.
    if (!std::getline(in, line) || !starts_with(line, "VID.STAB ") || in.eof())
        return false;
    FrameMotions motions;
    long long frames = 0;
    while (std::getline(in, line)) {
        // The last line of a whole file ends in a line break.
        if (in.eof())
            return false;
        // Handles Windows line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comment lines are skipped without advancing the frame number.
        if (starts_with(line, "#"))
            continue;
        if (!read_frame_line(line, frames + 1, motions))
            return false;
        ++frames;
        // Each list is handed over only after its whole line has read, so the frames passed to
        // take are numbered 1, 2, 3, and so on.
        take(motions);
    }
    return true;
}

} // namespace calm
