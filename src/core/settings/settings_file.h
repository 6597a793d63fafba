#pragma once
// The settings file calmview.ini in the user's settings folder: section
// "options" with the five parameter keys, then zoom, optzoom, crop, tripod
// path (the camera path: "vidstab" or "steady") and analysis (the steady
// path's analysis of large frames: "full" or "1080p"). Loaded into the options window when the main
// window is first shown, saved from it when the main window closes. A file left beside the program
// by an earlier version is read until the user's own exists; it is never written. Earlier versions
// read the five and leave the other keys alone.

#include "parameters.h"

#include <optional>
#include <string>
#include <string_view>

namespace calm {

inline constexpr const char* camera_path_key = "path";
inline constexpr const char* analysis_key = "analysis";

// folder ends in its separator.
std::string settings_path(const std::string& folder);

// The file to read: the user's own, or while that does not exist yet and
// one stands beside the program, that one.
std::string settings_to_read(const std::string& config_folder, const std::string& program_folder);

// Each key's value, or its default when the file, the section or the key is
// missing. The five are taken as they stand but for blanks around them (a
// quoted value keeps them in the file); zoom, optzoom, crop and tripod
// read as their default when the value is outside their set; so do the path,
// which camera_path_text lets a caller refuse instead, and the analysis.
Parameters read_settings(const std::string& path);

// The camera path a text names ("vidstab", "steady", letters in any case,
// blanks around them ignored); nothing for any other text.
std::optional<CameraPath> camera_path_named(std::string_view text);

// The path key's text in the file as it stands; "vidstab" when missing.
std::string camera_path_text(const std::string& path);

// Writes the eleven keys in order, each value trimmed, making the file's
// folder when it is missing. Stops at the first key
// that cannot be written with std::runtime_error "Unable to write to <path>".
void write_settings(const Parameters& values, const std::string& path);

} // namespace calm
