#pragma once
// The converter command lines of the two passes. Parameter texts go in
// unchanged; file names are atomic pieces, so none can add an argument.
//
//   client.exe -i "<source>" -y -vf vidstabdetect=shakiness=5:accuracy=15:
//       stepsize=6:mincontrast=0.3:result=calm.trf -f null -
//   client.exe -i "<source>" -c:a copy  -b:v 4500k -q:v 0 -y -vf
//       vidstabtransform=input=calm.trf:smoothing=10,unsharp=5:5:1.0:5:5:0.0 "<target>"
//
// The filters are those of vidstab_filters.h; with the steady path the
// transform reads calm-path.trf, which the job plans between the passes.
//
// A source whose cover the target keeps gets a quick step more that copies
// the transformed file and the cover together; into MP4 or M4V:
//
//   client.exe -i "<transformed>" -i "<source>" -map 0 -map -0:d -map 1:2
//       -c copy -map_metadata 0 -map_chapters 0 -disposition:v:1 attached_pic
//       -y "<output>"
//
// into MKV, where the converter writes a cover only as an attachment made
// from a file, the picture is copied out into the job's folder first:
//
//   client.exe -i "<source>" -map 0:2 -c copy -f image2 -update 1 -y "<job>cover.png"
//   client.exe -i "<transformed>" -attach "<job>cover.png" -map 0 -map -0:d
//       -c copy -map_metadata 0 -map_chapters 0 -metadata:s:t:0 mimetype=image/png
//       -y "<output>"

#include "core/converter/command_line.h"
#include "core/media/media_info.h"
#include "core/passes/vidstab_filters.h"
#include "core/settings/parameters.h"

#include <string>
#include <vector>

namespace calm {

CommandLine analysis_command(const std::string& program, const MediaInfo& media,
                             const Parameters& parameters);

// " -b:v <video rate>k", else the overall rate, else nothing.
std::string bitrate_option(const MediaInfo& media);

// Audio is copied when the output's extension equals the source's, letters
// compared without case; otherwise both streams are encoded at top quality.
// What else of the source is kept stands right after the source (see
// transform_streams.h).
CommandLine transform_command(const std::string& program, const MediaInfo& media,
                              const std::string& output, const Parameters& parameters);

// The cover step's command lines, to run in order; none when the target
// keeps no cover of the source (kept_covers). Everything of the transformed
// file is copied as it is but its data tracks (a time code track is written
// anew from the video's tag, and the muxer refuses to copy one); the tags
// and the chapters are the transformed file's. Pictures copied out go into
// folder (with its trailing separator).
std::vector<CommandLine> cover_commands(const std::string& program, const MediaInfo& media,
                                        const std::string& transformed, const std::string& output,
                                        const std::string& folder);

} // namespace calm
