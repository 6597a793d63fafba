#pragma once
// Joins the transforms files of an analysis run as several converter runs
// over consecutive stretches of a clip into the file one run over the whole
// clip writes. vid.stab compares each frame only with the one before it,
// so a frame's motions do not depend on where its run began, except that a
// run's first frame has no predecessor and gets an empty list:
//
//   VID.STAB 1
//   #      accuracy = 15
//   ...
//   Frame 1 (List 0 [])
//   Frame 2 (List 52 [(LM 7 3 179 56 32 0.887194 0.000000),...])
//
// Each later run starts a few frames before the frame where the previous
// run ends. The frames both runs analysed (after the later run's empty
// first frame) must agree, which shows that both runs saw the same frames.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calm {

// Views into the text it was read from, which must outlive it: a long
// clip's files run to hundreds of megabytes and are not copied.
struct TransformsFile
{
    std::string_view header;               // the lines before the first frame, line breaks kept
    std::vector<std::string_view> motions; // per frame, what follows "Frame N ", e.g. "(List 0 [])"
};

// Nothing for a text that is not such a file: no "VID.STAB" first line,
// frames not numbered 1, 2, 3, ... or anything but frames after them.
std::optional<TransformsFile> parse_transforms(std::string_view text);

std::string format_transforms(const TransformsFile& file);

// A stretch's run: its transforms file, the index (from 0) in the whole
// clip of the first frame it analysed, and how many frames it was to analyse.
struct StretchTransforms
{
    std::string text;
    long long first_frame = 0;
    long long frames = 0;
};

// The stretches in order make up a clip of total_frames frames. Each
// stretch's frames up to where the next one takes over are kept, the later
// ones renumbered; the later stretch takes over right after the last frame
// the earlier one analysed. Nothing when any doubt remains: a file that
// does not parse, headers that differ, a first stretch that does not start
// at the clip's start, a run that holds more or fewer frames than it was
// to analyse, a later run whose first frame has motions, frames
// both runs analysed that differ or of which fewer than two have motions
// (a seam among still or featureless frames proves nothing), or frame
// counts that do not end at total_frames.
std::optional<std::string> merge_transforms(const std::vector<StretchTransforms>& stretches,
                                            long long total_frames);

} // namespace calm
