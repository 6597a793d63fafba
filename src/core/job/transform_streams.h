#pragma once
// What the transform pass keeps of its source besides the steadied picture,
// as options that stand between "-i <source>" and the pass's own options:
//
//   -map 0:0 -map 0:1 -map 0:2 -map 0:3 -map_metadata 0 -disposition:0 -attached_pic
//       -c:1 copy -c:2 copy -c:3 mov_text -c:v libx265 -tag:v hvc1 -pix_fmt yuv420p10le
//       -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc
//       -color_range tv
//
// The steadied video is the first that is not a cover; every audio and
// subtitle track follows in the source's order, copied where the target's
// container carries it and converted where it does not (subtitles to the
// container's text format, audio to AAC or Opus), each with the flags
// (default, forced) the source gives it. Left out are camera data
// tracks, which no target takes back, and covers, which the pass's "-vf"
// would run through the steadying filters as well (a later step copies them
// in where the target keeps them: kept_covers). The global tags go
// along, in MP4 and MOV in the keys atom too when the source has names only
// it holds. The video is encoded in the source's codec family where the
// container carries it, at the source's bit depth where the encoder can, and
// with the source's colour description.
//
// A source whose description lists no streams gets no options: the pass
// then runs as it always did.

#include "core/media/media_info.h"

#include <optional>
#include <string>
#include <vector>

namespace calm {

// Keeps every track's flags exactly as the source has them. The converter
// copies them, but where a kind of track has several and none is marked
// default it marks the first one default, unless any flag is set by hand:
// so one is, to what it already is (the steadied video is no cover).
inline constexpr const char* keep_dispositions = " -disposition:0 -attached_pic";

// The options, each with a blank in front; empty when there are none.
std::string transform_stream_options(const MediaInfo& media, const std::string& output);

// A track the steadied copy is to hold, in its order.
struct PlannedTrack
{
    StreamKind kind = StreamKind::video;
    std::string language; // empty: the copy may show any (or none)
    bool picture = false; // a cover
    bool operator==(const PlannedTrack&) const = default;
};

// The tracks of the steadied copy, covers included: the steadied video, then
// what the pass keeps, then the covers. A language only where the source
// names one and the container stores it. Nothing when the description
// lists no streams: the pass then maps none and the converter chooses.
std::optional<std::vector<PlannedTrack>> planned_tracks(const MediaInfo& media,
                                                        const std::string& output);

// The stream numbers of the source's covers (attached pictures) that the
// target keeps, in order: PNG, JPEG or BMP pictures, in MKV as attachments,
// in MP4 and M4V as covers while the tags stay out of the keys atom (the
// converter writes no cover beside it). The converter writes none into MOV,
// WebM takes no attachment, and no other container holds a cover. Empty
// when there is none to keep.
std::vector<int> kept_covers(const MediaInfo& media, const std::string& output);

// " -map 0:N" when the source holds more than one video stream, so that the
// analysis looks at the same picture the transform steadies.
std::string analysis_stream_option(const MediaInfo& media);

// The encoder the transform pass names for the source's video in this
// target; empty when the container's own default is used.
std::string video_encoder_for(const MediaInfo& media, const std::string& output);

// For a source with more bits a sample than the 8 that vid.stab works in,
// one sentence that says so and at what depth the copy is stored; empty for
// any other source.
std::string depth_note(const MediaInfo& media, const std::string& output);

} // namespace calm
