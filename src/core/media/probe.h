#pragma once
// probe_media: the media probe. It runs the converter with nothing but an
// input ("client.exe -i <file>"), collects the description it prints and
// reads the video's duration, bit rates and frame size from it.

#include "media_info.h"
#include "system/environment.h"

#include <string>
#include <string_view>

namespace calm {

// True when a usable duration was found. On failure code is the runner's
// "011" to "014" (info untouched), "No duration!" (info holds whatever
// the description gave) or, for a description that file's tags or name
// have broken, unclear_description(). filename is never written.
bool probe_media(std::string& code, const std::string& path, MediaInfo& info,
                 const Environment& env);

// The probe's reading of the converter's output for the file at path. A
// description whose structure is broken fails with unclear_description().
bool read_probe_output(std::string_view output, const std::string& path, MediaInfo& info,
                       std::string& code);

std::string unclear_description(const std::string& why);

} // namespace calm
