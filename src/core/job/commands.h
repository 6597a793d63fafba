#pragma once
// The converter command lines of the two passes. Parameter texts go in
// unchanged; file names are atomic pieces, so none can add an argument.
//
//   client.exe -i "<source>" -y -vf vidstabdetect=shakiness=5:accuracy=15:
//       stepsize=6:mincontrast=0.3:result=calm.trf -f null -
//   client.exe -i "<source>" -c:a copy  -b:v 4500k -q:v 0 -y -vf
//       vidstabtransform=input=calm.trf:smoothing=10,unsharp=5:5:1.0:5:5:0.0 "<target>"
//
// The border and tripod options are added only when they differ from their
// defaults: ":tripod=1" before ":result=" in the analysis, and after the
// smoothing ":zoom=Z:optzoom=O:crop=black:tripod=1" in the transform.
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
#include "core/settings/parameters.h"

#include <string>
#include <vector>

namespace calm {

// vid.stab needs even frame sizes; a known odd width or height is cropped
// to the even size below it in both passes.
bool needs_even_crop(const MediaInfo& media);

inline constexpr const char* even_crop = "crop=trunc(iw/2)*2:trunc(ih/2)*2,";

// The analysis pass's whole filter chain, the -vf argument as passed. It
// holds every option that shapes the transforms file, and nothing that only
// the transform pass reads, so a saved analysis is good for as long as this
// text is the same.
std::string analysis_filters(const MediaInfo& media, const Parameters& parameters);

// vid.stab aborts on packed pixels (rgb24, pal8, ...), which the converter
// would hand it for such sources; a known format other than the planar ones
// it takes is converted in both passes, after the crop.
bool needs_planar_frames(const MediaInfo& media);

inline constexpr const char* planar_frames = "format=yuv420p,";

// What stands in front of the vid.stab filter (the even crop, the planar
// conversion), the same in both passes so that both see identical frames.
std::string prefix_for(const MediaInfo& media);

// The vid.stab filters with every option the parameters give, as both
// passes and the steady preview run them; the transform is followed by
// its sharpening.
std::string detect_filter(const Parameters& parameters);
std::string transform_filter(const Parameters& parameters);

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
