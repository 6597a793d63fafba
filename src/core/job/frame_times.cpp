/*
 * Builds the converter command that lists a clip's video packets, parses that listing into a time
 * base and sorted presentation times, and derives from those times a constant-rate test, a
 * duration and frame-exact seek points. parse_frame_times must succeed first, and every other
 * function only reads the FrameTimes it returns.
 */
#include "frame_times.h"

#include "core/text/trim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace calm {

namespace {

// The whole trimmed text must be a decimal integer, so "12x" or an empty field gives nothing
// rather than a partial value.
std::optional<long long> integer(std::string_view text)
{
    text = trimmed(text);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Splits at every comma and keeps empty fields untrimmed: a line without a comma gives one field,
// and "a,,b" gives three.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const auto comma = line.find(',', at);
        out.push_back(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos)
            return out;
        at = comma + 1;
    }
}

// "F=0x4": the flags column that follows the checksum; 0 when there is none.
constexpr long long discard_flag = 0x4;

// Flags are optional: a six-column line, like the first packet line in the header's example,
// counts as flags 0. A seventh column must be "F=0x" and hex digits, so "F=0x5" gives 5, which has
// the discard bit set.
std::optional<long long> packet_flags(const std::vector<std::string_view>& columns)
{
    if (columns.size() < 7)
        return 0;
    const std::string_view flags = trimmed(columns[6]);
    if (flags.substr(0, 4) != "F=0x")
        return std::nullopt;
    long long value = 0;
    const std::string_view digits = flags.substr(4);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

// -an -sn -dn leave only video packets in the listing, and -y overwrites a listing from an earlier
// run in the converter's working folder.
CommandLine frame_list_command(const std::string& program, const std::string& source,
                               const std::string& stream_option)
{
    CommandLine line(program);
    line.text(" -i ").file(source).text(stream_option + " -an -sn -dn -c copy -y -f framecrc " +
                                        frame_list_name);
    return line;
}

std::optional<FrameTimes> parse_frame_times(std::string_view listing)
{
    FrameTimes frames;
    // Set by a time base line; a listing without one is rejected at the end.
    bool based = false;
    constexpr std::string_view base_tag = "#tb 0:";
    for (std::size_t at = 0; at < listing.size();) {
        auto end = listing.find('\n', at);
        if (end == std::string_view::npos)
            end = listing.size();
        const std::string_view line = trimmed(listing.substr(at, end - at));
        at = end + 1;
        if (line.empty())
            continue;
        // Zero or negative parts in the time base would make every time meaningless, so they
        // reject the whole listing.
        if (line.substr(0, base_tag.size()) == base_tag) {
            const std::string_view base = line.substr(base_tag.size());
            const auto slash = base.find('/');
            if (slash == std::string_view::npos)
                return std::nullopt;
            const auto numerator = integer(base.substr(0, slash));
            const auto denominator = integer(base.substr(slash + 1));
            if (!numerator || !denominator || *numerator <= 0 || *denominator <= 0)
                return std::nullopt;
            frames.base_numerator = *numerator;
            frames.base_denominator = *denominator;
            based = true;
            continue;
        }
        // Other header lines, such as "#media_type", carry nothing needed here.
        if (line.front() == '#')
            continue;
        const auto columns = fields(line);
        // Only stream 0 may appear, because the command lists a single video stream; fewer than
        // six columns means a cut-off line.
        if (columns.size() < 6 || trimmed(columns[0]) != "0")
            return std::nullopt;
        // A packet without a time is written with the smallest number.
        const auto time = integer(columns[2]);
        if (!time || *time == std::numeric_limits<long long>::min())
            return std::nullopt;
        const auto flags = packet_flags(columns);
        if (!flags)
            return std::nullopt;
        // The decoder drops what the demuxer flagged for discarding: the
        // frames before an edit's start, as a lossless cut leaves them.
        if (*flags & discard_flag)
            continue;
        frames.times.push_back(*time);
    }
    if (!based || frames.times.empty())
        return std::nullopt;
    // Packets come in decoding order, and reordered frames leave presentation times out of order;
    // sorting gives the showing order that the seek and duration functions index by.
    std::sort(frames.times.begin(), frames.times.end());
    return frames;
}

bool constant_rate(const FrameTimes& frames)
{
    const auto& t = frames.times;
    if (t.size() < 2)
        return false;
    long long least = std::numeric_limits<long long>::max();
    long long most = 0;
    // Example: times 0, 512, 1024 and 1537 step by 512, 512 and 513, so least is 512, most is 513,
    // and the rate counts as constant. A repeated time gives a zero step and fails.
    for (std::size_t i = 1; i < t.size(); ++i) {
        least = std::min(least, t[i] - t[i - 1]);
        most = std::max(most, t[i] - t[i - 1]);
    }
    // 30000/1001 frames a second in milliseconds step by 33 and 34.
    return least > 0 && most - least <= 1;
}

double frames_duration(const FrameTimes& frames)
{
    const auto& t = frames.times;
    if (t.size() < 2)
        return 0;
    // The average step stands in for the last frame's showing time. Example: times 0, 512 and 1024
    // at 1/12800 give a step of 512 and a duration of (1024 + 512) / 12800 = 0.12 s.
    const long double step = static_cast<long double>(t.back() - t.front()) / (t.size() - 1);
    return static_cast<double>((t.back() - t.front() + step) * frames.base_numerator /
                               frames.base_denominator);
}

std::optional<long long> seek_micro_before(const FrameTimes& frames, std::size_t frame)
{
    if (frame == 0 || frame >= frames.times.size())
        return std::nullopt;
    // Adding in long double keeps the sum of two large tick counts from overflowing. Example:
    // times 0 and 512 at 1/12800 meet at 256 ticks, which is 0.02 s or 20000 microseconds.
    const long double ticks =
        (static_cast<long double>(frames.times[frame - 1]) + frames.times[frame]) / 2;
    const long double seconds = ticks * frames.base_numerator / frames.base_denominator;
    // !(seconds >= 0) also rejects NaN, and the upper bound keeps the microsecond count within
    // what llround can return.
    if (!(seconds >= 0) || seconds > 1e12)
        return std::nullopt;
    return std::llround(seconds * 1000000);
}

std::optional<std::string> seek_text_before(const FrameTimes& frames, std::size_t frame)
{
    const auto micro = seek_micro_before(frames, frame);
    if (!micro)
        return std::nullopt;
    // Written out by hand: the user's locale must not turn "." into ",".
    std::string fraction = std::to_string(1000000 + *micro % 1000000).substr(1);
    // Adding a million pads the fraction to six digits: 5 microseconds gives "1000005", then
    // "000005", then "0.000005".
    return std::to_string(*micro / 1000000) + "." + fraction;
}

long double frame_seconds(const FrameTimes& frames, std::size_t frame)
{
    // at() throws std::out_of_range for a frame past the end.
    return static_cast<long double>(frames.times.at(frame)) * frames.base_numerator /
           frames.base_denominator;
}

} // namespace calm
