/*
 * Reads and writes the options section of the settings file through the profile calls, mapping the
 * five parameter texts, the zoom and four choices to and from Parameters. Choices are stored as
 * texts whose index in their array is the enum value, so reading and writing both depend on that
 * order. settings_to_read picks the file, and read_settings falls back to the defaults in
 * Parameters for anything missing or unknown.
 */
#include "settings_file.h"

#include "core/text/ascii_case.h"
#include "core/text/numbers.h"
#include "core/text/path_name.h"
#include "core/text/trim.h"
#include "parameter_rules.h"
#include "system/profile.h"

#include <filesystem>

namespace calm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view section = "options";

// A choice's texts in the file, in the order of its values.
constexpr std::array<std::string_view, 3> optzoom_texts = {"0", "1", "2"};
// Index order must match the enum (keep is 0, black is 1), as both the cast on reading and the
// index on writing assume.
constexpr std::array<std::string_view, 2> crop_texts = {"keep", "black"};
constexpr std::array<std::string_view, 2> tripod_texts = {"0", "1"};
constexpr std::array<std::string_view, 2> camera_path_texts = {"vidstab", "steady"};
constexpr std::array<std::string_view, 2> analysis_texts = {"full", "1080p"};

// The index of the file's text among a choice's texts (letters compared
// without case, as the keys are), or the default's.
template <std::size_t N>
std::size_t read_choice(const std::string& path, std::string_view key,
                        const std::array<std::string_view, N>& texts, std::size_t fallback)
{
    // A missing key yields the default's own text, which then matches at index fallback.
    const std::string value = read_profile_string(path, section, key, texts[fallback]);
    // Letters are compared in upper case, so "STEADY" matches "steady" at 1; no match returns
    // fallback.
    for (std::size_t i = 0; i < N; ++i)
        if (ascii_upper(value) == ascii_upper(std::string(texts[i])))
            return i;
    return fallback;
}

// A whole number in the zoom's range, written the plain way; anything else
// is the default.
std::string read_zoom(const std::string& path)
{
    const std::string value =
        read_profile_string(path, section, zoom_rule.key, zoom_rule.default_text);
    // whole_number also takes a sign and hex, and the result is written back in decimal: "0x10"
    // reads as "16", "+5" as "5", and "150" as the default "0".
    const auto n = whole_number(value);
    if (!n || *n < zoom_rule.low || *n > zoom_rule.high)
        return std::string(zoom_rule.default_text);
    return std::to_string(*n);
}

} // namespace

std::string settings_path(const std::string& folder)
{
    return folder + "calmview.ini";
}

std::string settings_to_read(const std::string& config_folder, const std::string& program_folder)
{
    const std::string own = settings_path(config_folder);
    std::error_code ec;
    // symlink_status counts any entry, even a dangling link, as the user's own file; an error
    // reported into ec reads as absent.
    if (fs::exists(fs::symlink_status(as_path(own), ec)))
        return own;
    const std::string earlier = settings_path(program_folder);
    // The earlier file is used only when it is a regular file. Otherwise the user's path is
    // returned though missing, and reading it gives the defaults.
    return fs::is_regular_file(as_path(earlier), ec) ? earlier : own;
}

Parameters read_settings(const std::string& path)
{
    Parameters values;
    // The five are only trimmed here, not range checked.
    for (const auto& rule : parameter_rules)
        values.*rule.text =
            trimmed(read_profile_string(path, section, rule.key, rule.default_text));
    values.zoom = read_zoom(path);
    // A fresh Parameters supplies each choice's default index.
    const Parameters defaults;
    values.optzoom = static_cast<AutoZoom>(
        read_choice(path, "optzoom", optzoom_texts, static_cast<std::size_t>(defaults.optzoom)));
    values.crop = static_cast<Borders>(
        read_choice(path, "crop", crop_texts, static_cast<std::size_t>(defaults.crop)));
    values.tripod = read_choice(path, "tripod", tripod_texts, defaults.tripod ? 1 : 0) == 1;
    values.camera_path = static_cast<CameraPath>(read_choice(
        path, camera_path_key, camera_path_texts, static_cast<std::size_t>(defaults.camera_path)));
    values.analysis_at_1080p =
        read_choice(path, analysis_key, analysis_texts, defaults.analysis_at_1080p ? 1 : 0) == 1;
    return values;
}

void write_settings(const Parameters& values, const std::string& path)
{
    // A folder that cannot be made shows as the write that fails next.
    std::error_code ec;
    // Errors go to ec and are not acted on here.
    fs::create_directories(as_path(path).parent_path(), ec);
    for (const auto& rule : parameter_rules)
        write_profile_string(path, section, rule.key, trimmed(values.*rule.text));
    write_profile_string(path, section, zoom_rule.key, trimmed(values.zoom));
    write_profile_string(path, section, "optzoom",
                         optzoom_texts[static_cast<std::size_t>(values.optzoom)]);
    write_profile_string(path, section, "crop", crop_texts[static_cast<std::size_t>(values.crop)]);
    write_profile_string(path, section, "tripod", tripod_texts[values.tripod ? 1 : 0]);
    write_profile_string(path, section, camera_path_key,
                         camera_path_texts[static_cast<std::size_t>(values.camera_path)]);
    write_profile_string(path, section, analysis_key,
                         analysis_texts[values.analysis_at_1080p ? 1 : 0]);
}

std::optional<CameraPath> camera_path_named(std::string_view text)
{
    for (std::size_t i = 0; i < camera_path_texts.size(); ++i)
        if (ascii_upper(std::string(trimmed(text))) ==
            ascii_upper(std::string(camera_path_texts[i])))
            return static_cast<CameraPath>(i);
    return std::nullopt;
}

std::string camera_path_text(const std::string& path)
{
    // Returned untrimmed and unchecked, unlike in read_settings, so a caller can see an unknown
    // path value.
    return read_profile_string(path, section, camera_path_key, camera_path_texts[0]);
}

} // namespace calm
