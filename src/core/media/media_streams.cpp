/*
 * Reads the streams and global tag names out of the converter's input description.
 * parse_media_streams walks the lines through the places before, input, global_tags and done: it
 * gathers tag names from a "Metadata:" block that comes before any stream, and turns each "Stream
 * #0:" line into a MediaStream with read_stream_line. For video streams the text after the codec
 * is split into top-level fields, from which the pixel format and colours, the frame size and the
 * frame rate are read. main_video and bit_depth then answer questions on the result.
 */
#include "media_streams.h"

#include "core/text/lines.h"
#include "core/text/numbers.h"
#include "core/text/trim.h"

#include <cctype>

namespace calm {

namespace {

constexpr auto npos = std::string_view::npos;

std::size_t indent_of(std::string_view line)
{
    std::size_t n = 0;
    // Tabs count as indent here as well as blanks.
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
        ++n;
    return n;
}

// The fields of a stream's description after its kind, split at the commas
// that stand outside parentheses: "yuv420p(tv, bt709)" is one field.
std::vector<std::string_view> top_level_fields(std::string_view text)
{
    std::vector<std::string_view> fields;
    int depth = 0;
    std::size_t start = 0;
    // The loop runs one past the end and treats that spot as a comma, so the last field is pushed
    // too: "h264 (High), yuv420p(tv, bt709), 1920x1080" gives three fields.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ',';
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            fields.push_back(trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

StreamKind kind_named(std::string_view name)
{
    if (name == "Video")
        return StreamKind::video;
    if (name == "Audio")
        return StreamKind::audio;
    if (name == "Subtitle")
        return StreamKind::subtitle;
    if (name == "Data")
        return StreamKind::data;
    if (name == "Attachment")
        return StreamKind::attachment;
    // Any other name, such as "Unknown", becomes other.
    return StreamKind::other;
}

// "yuv420p10le(tv, bt2020nc/bt2020/arib-std-b67, progressive)": the format's
// name, then inside the parentheses the range, the colour description (one
// name when matrix, primaries and transfer share it) and the field order.
void read_pixel_field(std::string_view field, MediaStream& stream)
{
    std::size_t n = 0;
    while (n < field.size() &&
           (std::islower(static_cast<unsigned char>(field[n])) ||
            std::isdigit(static_cast<unsigned char>(field[n])) || field[n] == '_'))
        ++n;
    const std::string_view name = field.substr(0, n);
    // A format name starts with a lower-case letter; "none" means no format and sets nothing.
    if (name.empty() || !std::islower(static_cast<unsigned char>(name[0])) || name == "none")
        return;
    stream.pixel_format = std::string(name);
    if (n >= field.size() || field[n] != '(')
        return;
    const auto close = field.rfind(')');
    if (close == npos || close <= n)
        return;
    // Tokens "tv" and "pc" are the range. "bt2020nc/bt2020/arib-std-b67" gives matrix bt2020nc,
    // primaries bt2020 and transfer arib-std-b67. A lone "bt709" sets all three. A token with one
    // slash is skipped.
    for (const std::string_view token : top_level_fields(field.substr(n + 1, close - n - 1))) {
        if (token == "tv" || token == "pc") {
            stream.range = std::string(token);
        } else if (const auto slash = token.find('/'); slash != npos) {
            const auto second = token.find('/', slash + 1);
            if (second == npos)
                continue;
            stream.matrix = std::string(token.substr(0, slash));
            stream.primaries = std::string(token.substr(slash + 1, second - slash - 1));
            stream.transfer = std::string(token.substr(second + 1));
        } else if (!token.empty() && !token.starts_with("progressive") &&
                   !token.starts_with("top ") && !token.starts_with("bottom ") &&
                   token.find(' ') == npos) {
            stream.matrix = stream.primaries = stream.transfer = std::string(token);
        }
    }
}

// "1920x1080 [SAR 1:1 DAR 16:9]" as its two numbers; nothing for any other field.
void read_size_field(std::string_view field, MediaStream& stream)
{
    // Cutting at the first blank drops " [SAR 1:1 DAR 16:9]".
    field = field.substr(0, field.find(' '));
    const auto x = field.find('x');
    if (x == npos || x == 0 || x + 1 == field.size())
        return;
    const auto number = [](std::string_view digits) {
        int n = 0;
        for (const char c : digits) {
            // Refusing once n passes 100000, before it is multiplied again, keeps it within int. A
            // non-digit gives 0, which the positive test below refuses, so "0x1" sets no size.
            if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000)
                return 0;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    const int width = number(field.substr(0, x)), height = number(field.substr(x + 1));
    if (width > 0 && height > 0)
        stream.width = width, stream.height = height;
}

// "25 fps", "29.97 fps", "1k fps": the field of the frame rate.
void read_frame_rate(const std::vector<std::string_view>& fields, MediaStream& stream)
{
    // The search starts after the codec field and stops at the first rate found; "1k fps" becomes
    // 1000.
    for (std::size_t i = 1; i < fields.size() && stream.frame_rate == 0; ++i) {
        const std::string_view field = fields[i];
        if (!field.ends_with(" fps"))
            continue;
        std::string number(field.substr(0, field.size() - 4));
        double scale = 1;
        if (!number.empty() && number.back() == 'k') {
            number.pop_back();
            scale = 1000;
        }
        try {
            const auto rate = read_float(number);
            if (rate > 0)
                stream.frame_rate = static_cast<double>(rate) * scale;
        } catch (const ConversionError&) {
        }
    }
}

// "Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, ..."
bool read_stream_line(std::string_view head, MediaStream& stream)
{
    constexpr std::string_view marker = "Stream #0:";
    // The caller has already checked the marker.
    std::string_view rest = head.substr(marker.size());
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    // At most six digits, so stoi cannot go beyond an int.
    if (digits == 0 || digits > 6)
        return false;
    stream.index = std::stoi(std::string(rest.substr(0, digits)));
    rest.remove_prefix(digits);

    const auto colon = rest.find(": ");
    if (colon == npos)
        return false;
    const std::string_view label = rest.substr(0, colon); // "[0x2](eng)"
    // From "[0x2](eng)" the language is "eng"; a label without parentheses leaves it empty.
    if (const auto open = label.rfind('('); open != npos && label.back() == ')')
        stream.language = std::string(label.substr(open + 1, label.size() - open - 2));
    rest.remove_prefix(colon + 2);

    // The kind ends at the next ':', e.g. "Audio" in "Audio: aac (LC), ...". The codec is the
    // first word after it, "aac".
    const auto kind_end = rest.find(':');
    if (kind_end == npos)
        return false;
    stream.kind = kind_named(rest.substr(0, kind_end));
    const std::string_view description = trimmed(rest.substr(kind_end + 1));
    stream.codec = std::string(description.substr(0, description.find_first_of(" ,")));
    stream.picture = description.find("(attached pic)") != npos;
    if (stream.kind == StreamKind::video) {
        const auto fields = top_level_fields(description);
        if (fields.size() > 1)
            read_pixel_field(fields[1], stream);
        // The first field that reads as a size wins.
        for (std::size_t i = 1; i < fields.size() && stream.width == 0; ++i)
            read_size_field(fields[i], stream);
        read_frame_rate(fields, stream);
    }
    return true;
}

} // namespace

// The pointer is into streams and holds only while that vector is left unchanged.
const MediaStream* MediaStreams::main_video() const
{
    for (const auto& s : streams)
        if (s.kind == StreamKind::video && !s.picture)
            return &s;
    return nullptr;
}

MediaStreams parse_media_streams(std::string_view description)
{
    MediaStreams found;
    enum class Place { before, input, global_tags, done } place = Place::before;
    for (const std::string_view line : lines_of(description)) {
        const std::string_view head = trimmed(line);
        const std::size_t indent = indent_of(line);
        // Only the first input is read: a later "Input #" or "Output #" header ends the reading,
        // and one before it is passed over.
        if (line.starts_with("Input #0")) {
            place = Place::input;
            continue;
        }
        if (line.starts_with("Input #") || line.starts_with("Output #")) {
            if (place != Place::before)
                place = Place::done;
            continue;
        }
        // A blank line (a CR LF gives one) neither opens nor closes a block.
        if (place == Place::before || place == Place::done || head.empty())
            continue;
        // A line at indent 2 or less closes the tag block and is then read as an input line.
        if (place == Place::global_tags && indent <= 2)
            place = Place::input;
        if (place == Place::global_tags) {
            // "    creation_time   : 2024-05-01T10:20:30Z"; a value's later
            // lines stand under it with no name before their ":".
            const auto colon = head.find(':');
            // "creation_time   : ..." gives "creation_time". A value's later lines have nothing
            // before their ':' and add no name.
            const std::string_view name = trimmed(head.substr(0, colon));
            if (colon != npos && !name.empty())
                found.global_tags.emplace_back(name);
            continue;
        }
        // Only a "Metadata:" at indent 2 before any stream holds the global tags; a stream's own
        // block is deeper, and its lines are dropped below because they are not stream lines.
        if (indent == 2 && head == "Metadata:" && found.streams.empty()) {
            place = Place::global_tags;
            continue;
        }
        MediaStream stream;
        if (head.starts_with("Stream #0:") && read_stream_line(head, stream))
            found.streams.push_back(std::move(stream));
    }
    return found;
}

int bit_depth(std::string_view pixel_format)
{
    std::string_view name = pixel_format;
    // A name without an "le" or "be" ending, such as "yuv420p", counts as 8 bits.
    if (name.size() > 2 && (name.ends_with("le") || name.ends_with("be")))
        name.remove_suffix(2);
    else
        return 8;
    std::size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    const std::string_view digits = name.substr(start);
    // Three digits name each sample's bits (rgb565le), unless they are a
    // depth written out (p010le).
    if (digits.empty() || digits.size() > 3 || (digits.size() == 3 && digits[0] != '0'))
        return 8;
    const int bits = std::stoi(std::string(digits));
    // Packed formats name the whole pixel: rgb48le holds 16 bits a sample.
    return bits > 16 ? 16 : (bits < 8 ? 8 : bits);
}

} // namespace calm
