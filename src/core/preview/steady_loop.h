#pragma once
// Making the steady preview's loop: the two converter runs of
// loop_commands.h in a private folder, then both sets of frames read into
// memory and their files removed. It blocks until done and pumps nothing,
// so it may run on a thread of its own; a set cancel flag ends the running
// converter within one of the runner's turns.

#include "core/media/media_info.h"
#include "core/settings/parameters.h"
#include "loop_plan.h"
#include "system/environment.h"

#include <atomic>
#include <string>
#include <vector>

namespace calm {

struct LoopRequest
{
    MediaInfo media;
    Parameters parameters;
    LoopWindow window;
    LoopSize size;
    std::string folder; // private to this running copy, with its trailing separator
};

// Raw 4:2:0 frames of one size, before and after the transform.
struct SteadyLoop
{
    int width = 0;
    int height = 0;
    int frames = 0;
    double rate = 0; // frames per second, as the clip's
    std::vector<unsigned char> before;
    std::vector<unsigned char> after;

    const unsigned char* before_frame(int i) const;
    const unsigned char* after_frame(int i) const;
};

// False with the reason when a run failed ("021".."024", or the converter's
// own words), or when the converter made no frames; false with an empty code
// when cancelled. The files are gone on every way out.
bool make_steady_loop(const LoopRequest& request, const Environment& env,
                      const std::atomic<bool>& cancel, SteadyLoop& loop, std::string& code);

// The files the runs write in the folder.
std::vector<std::string> loop_files(const std::string& folder);

} // namespace calm
