#pragma once
// The check under every job: before a steadied copy replaces or becomes the
// target, the converter describes it and counts its video's frames without
// decoding any (the packets of the first stream copied into nothing):
//
//   client.exe -i "<copy>" -map 0:0 -map_metadata -1 -c copy -f null -
//
// and the copy must hold what the job planned: the tracks (their kinds, in
// order, and languages), the steadied video's frame size, its frames (within
// one of the source's) and the duration. A copy that differs fails the job
// with what differs, whatever the converters said of their work.

#include "core/converter/command_line.h"
#include "core/media/media_info.h"
#include "system/environment.h"
#include "transform_streams.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace calm {

struct PlannedCopy
{
    std::optional<std::vector<PlannedTrack>> tracks; // nothing: not known
    int width = 0; // the steadied video's frame size as shown; 0: not known
    int height = 0;
    long long frames = 0; // the source's, as the analysis counted them; 0: not known
    double duration = 0;  // seconds; 0: not known
};

// The plan for the copy of media written to target, of a clip of frames frames.
PlannedCopy planned_copy(const MediaInfo& media, const std::string& target, long long frames);

CommandLine copy_check_command(const std::string& program, const std::string& copy);

// What the copy (its description and its video's frames) differs in, in a
// few words each, joined by "; "; empty when it is as planned.
std::string copy_differences(const PlannedCopy& plan, const MediaInfo& copy,
                             std::optional<long long> frames);

struct CopyCheck
{
    const Environment& env;
    std::string program;
    std::string folder; // the job's, where the converter runs
    const std::atomic<bool>& cancel;
    int niceness = 0;
};

// Runs the check on the copy. False, with the reason in code, when the
// copy differs or cannot be checked; false with the code untouched when
// cancelled.
bool check_copy(const CopyCheck& check, const PlannedCopy& plan, const std::string& copy,
                std::string& code);

} // namespace calm
