#pragma once
// Clips made the way phones, cameras and editors make them, each with what a
// steadied copy must keep of it: every audio and subtitle track with its
// language and flags (default, forced), the chapters, the recording date and place, the codec
// family, the colours and the bit depth, and the cover where the target holds one. Both front ends
// run the same table through the real program and Debian's converter.

#include <filesystem>
#include <string>
#include <vector>

namespace calm::test {

struct KeptSource
{
    const char* name;   // the source's file name, saying what it holds
    const char* target; // the steadied copy's file name
};

const std::vector<KeptSource>& kept_sources();

// Writes the source into folder (with the subtitle and chapter files it is
// made from). False, with the converter's output in log, when it failed.
bool make_kept_source(const KeptSource& source, const std::filesystem::path& folder,
                      std::string* log);

// Checks, with ffprobe, that target kept what source holds; reports each
// difference as a test failure.
void expect_kept(const KeptSource& source, const std::filesystem::path& source_file,
                 const std::filesystem::path& target_file);

} // namespace calm::test
