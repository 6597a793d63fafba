#pragma once
// The filter pieces that the job's two passes and the steady preview's two
// runs share, so that each of them steadies with the same options, the
// same frames and the same camera path:
//
//   vidstabdetect=shakiness=5:accuracy=15:stepsize=6:mincontrast=0.3:result=calm.trf
//   vidstabtransform=input=calm.trf:smoothing=10,unsharp=5:5:1.0:5:5:0.0
//
// and with the steady path, whose transforms file holds every frame's whole
// correction (its zoom included), to be applied as it stands:
//
//   vidstabtransform=input=calm-path.trf:relative=0:smoothing=0:optzoom=0:zoom=0,unsharp=...
//
// The border and tripod options are added only when they differ from their
// defaults: ":tripod=1" before ":result=" in the analysis, and after the
// smoothing ":zoom=Z:optzoom=O:crop=black:tripod=1" in the transform (with
// the steady path only ":crop=black": its file carries the rest).

#include "core/media/media_info.h"
#include "core/path/frame_size.h"
#include "core/settings/parameters.h"

#include <string>

namespace calm {

// The files the two passes write and read in their working folder.
inline constexpr const char* analysis_file_name = "calm.trf";
inline constexpr const char* steady_path_file_name = "calm-path.trf";

// vid.stab needs even frame sizes; a known odd width or height is cropped
// to the even size below it in both passes.
bool needs_even_crop(const MediaInfo& media);

inline constexpr const char* even_crop = "crop=trunc(iw/2)*2:trunc(ih/2)*2,";

// vid.stab aborts on packed pixels (rgb24, pal8, ...), which the converter
// would hand it for such sources; a known format other than the planar ones
// it takes is converted in both passes, after the crop.
bool needs_planar_frames(const MediaInfo& media);

inline constexpr const char* planar_frames = "format=yuv420p,";

// What stands in front of the vid.stab filter (the even crop, the planar
// conversion), the same in both passes so that both see identical frames.
std::string prefix_for(const MediaInfo& media);

// The vid.stab filters with every option the parameters give; the
// transform is followed by its sharpening.
std::string detect_filter(const Parameters& parameters);
std::string transform_filter(const Parameters& parameters);

// The analysis pass's whole filter chain, the -vf argument as passed. It
// holds every option that shapes the transforms file, and nothing that only
// the transform pass reads, so a saved analysis is good for as long as this
// text is the same. A reduced analysis scales the frames down after the
// prefix: "scale=1920:1080,".
std::string analysis_filters(const MediaInfo& media, const Parameters& parameters);

// The size of the frames vid.stab sees in either pass: the steadied video's
// own, upright when the clip is stored turned (the converter turns it),
// cropped to even. Zero when the description gives no size.
FrameSize filtered_frame_size(const MediaInfo& media);

// The largest frames the steady path's reduced analysis looks at, on the
// long side and the short side.
inline constexpr FrameSize reduced_analysis_size{1920, 1080};

// The size the analysis pass sees: the filtered size, or for the steady path
// with analysis_at_1080p and larger frames, that size scaled to fit
// reduced_analysis_size with its aspect kept, even on both sides.
FrameSize analysed_frame_size(const MediaInfo& media, const Parameters& parameters);

} // namespace calm
