#pragma once
// Whether an analysis is whole before the job uses or keeps it. On a full
// file system vid.stab's detection loses the end of its file and still ends
// well; a transform pass that reads such a file steadies the frames it lacks
// wrongly ("Cannot parse localmotion!") and ends well too. A whole file
// ends with a line break, numbers its frames 1, 2, 3 ... and holds as many
// as the clip has:
//
//   VID.STAB 1
//   ...
//   Frame 92 (List 38 [(LM 7 3 179 56 32 0.887194 0.000000),...])

#include <optional>
#include <string>
#include <string_view>

namespace calm {

// The frames of a whole transforms file; nothing for one cut off or not
// shaped so.
std::optional<long long> whole_analysis_frames(std::string_view text);

// The frames of the file at path when it is whole and, where frames is
// given, holds exactly that many; nothing, with why, otherwise.
std::optional<long long> checked_analysis(const std::string& path, std::optional<long long> frames,
                                          std::string& why);

} // namespace calm
