#pragma once
// How the analysis pass is cut into stretches that run at once, one
// converter each, and the command line of each. Every later stretch starts
// a few frames before its seam, so the frames around the seam are analysed
// twice and the merge can check that both runs saw the same frames:
//
//   client.exe -ss 3.860000 -i "<source>" -an -sn -dn -y -vf
//       split[calm][first];[first]trim=end_frame=1,showinfo@<tag>,nullsink;
//       [calm]trim=end_frame=108,vidstabdetect=...:result=calm-1.trf -f null -
//
// The trim counts the frames after the seek, so a stretch ends on an exact
// frame. The branch beside it prints the time of the stretch's first frame
// as the decoder shows it, under a name the clip's own text cannot know:
//
//   [showinfo@3f09a1c2 @ 0x55d6ca958140] config in time_base: 1/12800, frame_rate: 25/1
//   [showinfo@3f09a1c2 @ 0x55d6ca958140] n:   0 pts:    128 pts_time:0.01    pos: ...
//
// A stretch whose first frame is not the one asked for (a seek that lands
// elsewhere, frames the decoder drops) leaves the pass to one run over the
// whole clip.

#include "core/converter/command_line.h"
#include "core/media/media_info.h"
#include "core/settings/parameters.h"
#include "frame_times.h"

#include <optional>
#include <string>
#include <vector>

namespace calm {

inline constexpr int most_stretches = 8;
inline constexpr double least_stretch_seconds = 2.0;
// Frames a later stretch starts before its seam: its first has no motions,
// the others are compared with the earlier stretch's.
inline constexpr long long seam_lead = 8;

struct AnalysisStretch
{
    long long first_frame = 0; // from 0, in the whole clip
    long long end_frame = 0;   // past the last frame analysed
    std::string seek;          // -ss text; empty for the clip's start
    long long seek_micro = 0;  // the same in microseconds
};

// As many stretches as runs (at most most_stretches, at least
// least_stretch_seconds of video each) of about equal length; one stretch
// over the whole clip when the clip is too short, runs is 1 or less, or its
// frames do not follow at one rate.
std::vector<AnalysisStretch> plan_stretches(const FrameTimes& frames, int runs);

// The transforms file of stretch `index`: calm-<index>.trf.
std::string stretch_result_name(std::size_t index);

// The analysis command over one stretch, with the filters of the whole
// pass; the last stretch runs to the clip's end. tag names the branch that
// shows the first frame's time.
CommandLine stretch_command(const std::string& program, const MediaInfo& media,
                            const Parameters& parameters, const AnalysisStretch& stretch,
                            std::size_t index, bool last, const std::string& tag);

// The lines of the converter's output that the branch named tag prints.
std::string first_frame_marker(const std::string& tag);

// The first frame's time in seconds from where the stretch's seek put the
// clip's start, read from the branch's lines; nothing when they do not say.
std::optional<long double> first_frame_seconds(const std::vector<std::string>& lines,
                                               const std::string& tag);

} // namespace calm
