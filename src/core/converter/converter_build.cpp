/*
 * Finds the configure options in the converter's banner text and replays them in order to tell
 * whether a build has a given encoder. converter_configuration reads lines only up to the first
 * input description. has_encoder tracks a blanket encoder switch, per-encoder enables and
 * disables, and, for encoders named "lib…", whether their library was enabled, so the last option
 * touching each setting wins.
 */
#include "converter_build.h"

#include "core/text/lines.h"
#include "core/text/trim.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace calm {

namespace {

constexpr std::string_view configuration_word = "configuration:";

bool starts_with(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// configure's names have "_" where the converter's have "-" (libvpx_vp9).
std::string component_name(std::string_view encoder)
{
    std::string name(encoder);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace

std::string converter_configuration(std::string_view output)
{
    // Only the banner's line: a file's own tag could say "configuration:" too,
    // and its description comes after "Input #0".
    for (const std::string_view line : lines_of(output)) {
        const std::string_view text = trimmed(line);
        if (starts_with(text, "Input #"))
            break;
        if (starts_with(text, configuration_word))
            return std::string(trimmed(text.substr(configuration_word.size())));
    }
    return {};
}

bool has_encoder(std::string_view configuration, std::string_view encoder)
{
    if (trimmed(configuration).empty())
        return true;
    const std::string name = component_name(encoder);
    // libvpx_vp9 comes from libvpx, libx265 from libx265.
    const std::string library =
        starts_with(name, "lib") ? name.substr(0, name.find('_')) : std::string();
    bool all = true;
    bool library_enabled = false;
    std::map<std::string, bool> named;
    std::istringstream options{std::string(configuration)};
    // Later options win, as they do for configure.
    for (std::string option; options >> option;) {
        if (option == "--disable-everything" || option == "--disable-encoders") {
            all = false;
            // A blanket switch clears the named settings, so an --enable-encoder= given before it
            // stops counting.
            named.clear();
        } else if (option == "--enable-encoders") {
            all = true;
            named.clear();
        } else if (!library.empty() && option == "--enable-" + library) {
            library_enabled = true;
        } else if (!library.empty() && option == "--disable-" + library) {
            library_enabled = false;
        } else {
            for (const bool on : {true, false}) {
                const std::string head = on ? "--enable-encoder=" : "--disable-encoder=";
                if (!starts_with(option, head))
                    continue;
                std::istringstream list(option.substr(head.size()));
                // Items are stored as written and compared with the underscore form of the asked
                // name.
                for (std::string item; std::getline(list, item, ',');)
                    named[item] = on;
            }
        }
    }
    // An outside-library encoder is refused without its library, even when an --enable-encoder=
    // list names it.
    if (!library.empty() && !library_enabled)
        return false;
    const auto found = named.find(name);
    // A named setting beats the blanket one: "--disable-everything --enable-encoder=mpeg4" gives
    // true for mpeg4 and false for any other encoder.
    return found != named.end() ? found->second : all;
}

} // namespace calm
