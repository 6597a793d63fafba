#include "input_description.h"

#include "core/text/lines.h"
#include "core/text/trim.h"

#include <cctype>
#include <map>
#include <vector>

namespace calm {

namespace {

constexpr auto npos = std::string_view::npos;
constexpr std::string_view input_head = "Input #0, ";

struct Line
{
    std::string_view text;
    std::size_t indent = 0; // leading blanks
};

std::size_t indent_of(std::string_view text)
{
    std::size_t n = 0;
    while (n < text.size() && text[n] == ' ')
        ++n;
    return n;
}

// "    Last message repeated 1 times": the log's note on a line it left out.
bool repeat_note(std::string_view text)
{
    const std::string_view head = trimmed(text);
    return head.starts_with("Last message repeated ") && head.ends_with(" times");
}

std::vector<Line> lines_after(std::string_view text)
{
    std::vector<Line> lines;
    for (const std::string_view line : lines_of(text))
        if (!trimmed(line).empty() && !repeat_note(line))
            lines.push_back({line, indent_of(line)});
    return lines;
}

bool at_line_start(std::string_view text, std::size_t at)
{
    return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
}

// The header "Input #0, <formats>, from '<name>':" and where the text after
// it starts. A name cut by line breaks is only found whole; without the
// name, the first header on one line is taken, and a name cut by a line
// break then breaks the structure after it.
struct Header
{
    std::string_view formats;
    std::size_t end = 0;
};

std::optional<Header> find_header(std::string_view output, std::string_view name)
{
    const std::string named = printed_name(name) + "':";
    std::optional<Header> first_line;
    for (auto at = output.find(input_head); at != npos; at = output.find(input_head, at + 1)) {
        if (!at_line_start(output, at))
            continue;
        const std::string_view rest = output.substr(at + input_head.size());
        const auto from = rest.find(", from '");
        const auto line_end = rest.find_first_of("\r\n");
        if (from == npos || from > line_end)
            continue;
        const std::string_view formats = rest.substr(0, from);
        const std::string_view after = rest.substr(from + 8);
        const std::size_t base = at + input_head.size() + from + 8;
        if (!name.empty() && after.starts_with(named) &&
            (after.size() == named.size() || after[named.size()] == '\n' ||
             after[named.size()] == '\r'))
            return Header{formats, base + named.size()};
        if (!first_line && line_end != npos && rest.substr(0, line_end).ends_with("':"))
            first_line = Header{formats, at + input_head.size() + line_end};
        if (!first_line && line_end == npos && rest.ends_with("':"))
            first_line = Header{formats, output.size()};
    }
    return first_line;
}

bool is_digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

constexpr std::string_view stream_kinds[] = {
    ": Video: ", ": Audio: ", ": Subtitle: ", ": Data: ", ": Attachment: ", ": Unknown: "};

// How often a kind's marker stands in the text.
std::size_t kind_markers(std::string_view text)
{
    std::size_t n = 0;
    for (const std::string_view kind : stream_kinds)
        for (auto at = text.find(kind); at != npos; at = text.find(kind, at + 1))
            ++n;
    return n;
}

// "Stream #0:1[0x2](eng): Audio: ..." after its indent: the stream's number,
// or nothing when the line is not shaped so. Only the language is the
// file's own text: letters, digits, "-" and "_" pass for one, and the one
// kind marker must follow it, so "(x): Audio: aac (): Video: h264" is no
// audio stream.
std::optional<int> stream_number(std::string_view head)
{
    constexpr std::string_view marker = "Stream #0:";
    if (!head.starts_with(marker))
        return std::nullopt;
    std::string_view rest = head.substr(marker.size());
    std::size_t digits = 0;
    while (digits < rest.size() && is_digit(rest[digits]))
        ++digits;
    if (digits == 0 || digits > 6)
        return std::nullopt;
    const int number = std::stoi(std::string(rest.substr(0, digits)));
    rest.remove_prefix(digits);
    if (rest.starts_with("[0x")) {
        const auto close = rest.find(']');
        if (close == npos || close == 3)
            return std::nullopt;
        for (const char c : rest.substr(3, close - 3))
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        rest.remove_prefix(close + 1);
    }
    if (rest.starts_with("(")) {
        const auto close = rest.find(')');
        if (close == npos)
            return std::nullopt;
        for (const char c : rest.substr(1, close - 1))
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
                return std::nullopt;
        rest.remove_prefix(close + 1);
    }
    if (kind_markers(rest) != 1)
        return std::nullopt;
    for (const std::string_view kind : stream_kinds)
        if (rest.starts_with(kind))
            return number;
    return std::nullopt;
}

class Reader
{
  public:
    Reader(std::vector<Line> lines, Followed followed)
        : lines_(std::move(lines)), followed_(followed)
    {
    }

    bool read(std::string& kept, std::string& why);

  private:
    enum class Stage { start, tags, duration, chapters, programs, no_program, streams };

    bool broken(std::string reason)
    {
        why_ = std::move(reason);
        return false;
    }
    const Line* peek() const { return at_ < lines_.size() ? &lines_[at_] : nullptr; }
    // The line at the indent given, with this text after it.
    bool next_is(std::size_t indent, std::string_view head) const
    {
        const Line* line = peek();
        return line && line->indent == indent && trimmed(line->text) == head;
    }
    void keep(std::string_view text) { kept_.append(text).append("\n"); }

    bool tags_block(std::size_t indent);
    bool side_data_block(std::size_t indent);
    bool chapters();
    bool program();
    bool stream(bool in_program);
    bool after_end();

    std::vector<Line> lines_;
    Followed followed_;
    std::size_t at_ = 0;
    std::string kept_;
    std::string why_;
    // Each stream's lines as printed, by number; a program may list one again.
    std::map<int, std::string> streams_;
    int last_outside_ = -1; // the last stream listed outside any program
};

// "Metadata:" at indent, its tags deeper. A tag line without ": " is a key
// that a line break cut: the lines up to the one that holds ": " (its last,
// "<key end>: value") belong to it, whatever they read like.
bool Reader::tags_block(std::size_t indent)
{
    keep(lines_[at_++].text);
    while (const Line* line = peek()) {
        if (line->indent <= indent)
            break;
        std::string joined(line->text);
        ++at_;
        while (joined.find(": ") == std::string::npos) {
            const Line* more = peek();
            if (!more)
                return broken("a tag's key runs to the end");
            joined.append(" ").append(trimmed(more->text));
            ++at_;
        }
        keep(joined);
    }
    return true;
}

// "Side data:" at indent, its entries deeper ("displaymatrix: rotation of
// -90.00 degrees"): the converter's own words on the stream.
bool Reader::side_data_block(std::size_t indent)
{
    keep(lines_[at_++].text);
    while (const Line* line = peek()) {
        if (line->indent <= indent)
            break;
        keep(line->text);
        ++at_;
    }
    return true;
}

//   Chapters:
//     Chapter #0:0: start 0.000000, end 1.000000
//       Metadata:
//         title           : one
bool Reader::chapters()
{
    keep(lines_[at_++].text);
    while (const Line* line = peek()) {
        if (line->indent <= 2)
            return true;
        if (line->indent != 4 || !trimmed(line->text).starts_with("Chapter #0:"))
            return broken("a line out of place among the chapters");
        keep(lines_[at_++].text);
        if (next_is(6, "Metadata:") && !tags_block(6))
            return false;
    }
    return true;
}

//   Program 1 <its name>
//     Metadata:
//       service_name    : Service01
bool Reader::program()
{
    keep(lines_[at_++].text);
    if (next_is(4, "Metadata:"))
        return tags_block(4);
    return true;
}

bool Reader::stream(bool in_program)
{
    const Line& line = lines_[at_];
    const auto number = stream_number(trimmed(line.text));
    if (!number)
        return broken("a stream line of an unknown shape");
    const std::size_t from = kept_.size();
    keep(line.text);
    ++at_;
    if (next_is(4, "Metadata:") && !tags_block(4))
        return false;
    if (next_is(4, "Side data:") && !side_data_block(4))
        return false;
    if (const Line* below = peek(); below && below->indent > 2)
        return broken("a line out of place under stream 0:" + std::to_string(*number));
    const std::string printed = kept_.substr(from);
    const auto [known, fresh] = streams_.emplace(*number, printed);
    if (!fresh) {
        // A program lists its streams again, each as it was listed before.
        if (!in_program || known->second != printed)
            return broken("stream 0:" + std::to_string(*number) + " is listed twice");
        kept_.resize(from);
        return true;
    }
    if (!in_program) {
        if (*number <= last_outside_)
            return broken("stream 0:" + std::to_string(*number) + " is out of order");
        last_outside_ = *number;
    }
    return true;
}

// What the converter prints after the description. A line of a tag that
// ends the description early leaves the description's later lines here.
bool Reader::after_end()
{
    if (followed_ == Followed::by_nothing_indented) {
        for (; at_ < lines_.size(); ++at_)
            if (lines_[at_].indent > 0)
                return broken("an indented line after the description");
        return true;
    }
    int outputs = 0;
    int streams = 0;
    for (; at_ < lines_.size(); ++at_) {
        const std::string_view head = trimmed(lines_[at_].text);
        if (lines_[at_].indent == 0 && head.starts_with("Output #"))
            ++outputs;
        if (lines_[at_].indent > 0 && head.starts_with("Duration:"))
            return broken("a duration line after the description");
        if (lines_[at_].indent > 0 && stream_number(head)) {
            if (*stream_number(head) != 0)
                return broken("a stream line after the description");
            ++streams;
        }
    }
    if (outputs != 1 || streams != 1)
        return broken("the copy's output is not the one stream asked for");
    return true;
}

bool Reader::read(std::string& kept, std::string& why)
{
    Stage stage = Stage::start;
    bool in_program = false;
    auto fail = [&] {
        why = why_;
        return false;
    };
    while (const Line* line = peek()) {
        if (line->indent == 0)
            break;
        const std::string_view head = trimmed(line->text);
        if (line->indent != 2) {
            why_ = "a line out of place";
            return fail();
        }
        bool fine = true;
        if (head == "Metadata:" && stage == Stage::start) {
            fine = tags_block(2);
            stage = Stage::tags;
        } else if (head.starts_with("Duration: ") &&
                   (stage == Stage::start || stage == Stage::tags)) {
            keep(line->text);
            ++at_;
            stage = Stage::duration;
        } else if (head == "Chapters:" && stage == Stage::duration) {
            fine = chapters();
            stage = Stage::chapters;
        } else if (head.starts_with("Program ") &&
                   (stage == Stage::duration || stage == Stage::chapters ||
                    stage == Stage::programs)) {
            fine = program();
            stage = Stage::programs;
            in_program = true;
        } else if (head == "No Program" && stage == Stage::programs) {
            keep(line->text);
            ++at_;
            stage = Stage::no_program;
            in_program = false;
        } else if (head.starts_with("Stream #") && stage != Stage::start && stage != Stage::tags) {
            fine = stream(in_program);
            if (stage != Stage::programs)
                stage = Stage::streams;
        } else {
            why_ = "a line out of place: " + std::string(head.substr(0, 40));
            return fail();
        }
        if (!fine)
            return fail();
    }
    // Streams a program listed and streams outside any: 0, 1, 2 ... each once.
    int expected = 0;
    for (const auto& [number, text] : streams_)
        if (number != expected++) {
            why_ = "stream 0:" + std::to_string(expected - 1) + " is missing";
            return fail();
        }
    if (!after_end())
        return fail();
    kept.append(kept_);
    return true;
}

} // namespace

std::string printed_name(std::string_view name)
{
    std::string printed(name);
    for (char& c : printed) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 1 && byte <= 7) || (byte >= 14 && byte <= 31))
            c = '?';
    }
    return printed;
}

std::optional<std::string> input_description(std::string_view output, std::string_view name,
                                             Followed followed, std::string& why)
{
    const auto header = find_header(output, name);
    if (!header)
        return std::string();
    std::string kept = std::string(input_head) + std::string(header->formats) + ", from '':\n";
    Reader reader(lines_after(output.substr(header->end)), followed);
    if (!reader.read(kept, why))
        return std::nullopt;
    return kept;
}

} // namespace calm
