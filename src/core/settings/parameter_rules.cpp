/*
 * Holds the typing and leave rules of the five stabilization parameters and the zoom, and applies
 * them to edit texts. accepts_typed decides one keystroke from the text around the cursor.
 * leave_check trims the text, fills a blank edit, and refuses inner blanks and a lone "." or "-".
 * It then reads the number and tests it against low and high.
 */
#include "parameter_rules.h"

#include "core/text/numbers.h"
#include "core/text/trim.h"

#include <algorithm>
#include <limits>

namespace calm {

namespace {
// Stands for no upper bound: read_integer yields at most this value, so the high test never
// refuses.
constexpr std::int32_t unbounded = std::numeric_limits<std::int32_t>::max();
}

// Fields follow ParameterRule's order: key, member, default, blank text, length, decimal, low,
// high, message; takes_minus stays false.
const std::array<ParameterRule, 5> parameter_rules = {{
    {"shakiness", &Parameters::shakiness, "5", "1", 2, false, 1, 10,
     "Shakiness accepts an integer in the range 1-10 !"},
    {"accuracy", &Parameters::accuracy, "15", "1", 2, false, 1, 15,
     "Accuracy accepts an integer in the range 1-15 !"},
    {"stepsize", &Parameters::stepsize, "6", "1", 3, false, 1, unbounded,
     "Stepsize accepts an integer more than 0 !"},
    {"mincontrast", &Parameters::mincontrast, "0.3", "0", 4, true, 0, 1,
     "Mincontrast accepts a floating point value in the range 0-1 !"},
    {"smoothing", &Parameters::smoothing, "10", "0", 3, false, 0, unbounded,
     "Smoothing accepts an integer more than -1 !"},
}};

const ParameterRule zoom_rule = {"zoom",
                                 &Parameters::zoom,
                                 "0",
                                 "0",
                                 4,
                                 false,
                                 -100,
                                 100,
                                 "Zoom accepts an integer in the range -100 to 100 !",
                                 true};

bool accepts_typed(const ParameterRule& rule, char32_t c, const TypingPlace& place)
{
    constexpr auto none = std::string_view::npos;
    if (c == U'\b')
        return true;
    // With a sign allowed, a digit is refused while a "-" lies after the place, so none lands in
    // front of the minus. With after "-5", typing 3 at the start is refused.
    if (c >= U'0' && c <= U'9')
        return !rule.takes_minus || place.after.find('-') == none;
    // A "." inside the selection also refuses, though typing would replace it.
    if (rule.decimal && c == U'.') {
        return place.before.find('.') == none && place.selected.find('.') == none &&
               place.after.find('.') == none;
    }
    if (rule.takes_minus && c == U'-')
        return place.before.empty() && place.after.find('-') == none;
    return false;
}

bool accepts_typed(const ParameterRule& rule, char32_t c, std::string_view current)
{
    // The whole text counts as before, so a "-" passes only into an empty edit.
    return accepts_typed(rule, c, TypingPlace{current, {}, {}});
}

LeaveResult leave_check(const ParameterRule& rule, const std::string& text)
{
    // Blanks around a pasted value go; one inside ("1 0") would cut the
    // converter's filter argument in two, so it is refused.
    LeaveResult result{std::string(trimmed(text))};
    // An emptied smoothing edit becomes "0", which is then checked like any other text.
    if (result.text.empty())
        result.text = std::string(rule.blank_text);
    if (std::any_of(result.text.begin(), result.text.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
        result.refused = true;
        return result;
    }
    if (rule.decimal) {
        // A lone "." is no number and no value a converter filter could be
        // given: the range message says what the edit wants.
        if (trimmed(result.text) == ".") {
            result.refused = true;
            return result;
        }
        // A text that is no number, such as "abc", throws here; "1.5" for mincontrast reads and is
        // refused as above 1.
        const long double value = read_float(result.text);
        result.refused = value < rule.low || value > rule.high;
    } else {
        if (rule.takes_minus && trimmed(result.text) == "-") {
            result.refused = true;
            return result;
        }
        const std::int32_t value = read_integer(result.text);
        result.refused = value < rule.low || value > rule.high;
    }
    return result;
}

} // namespace calm
