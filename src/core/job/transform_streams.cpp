/*
 * Turns the source's stream description and the target's extension into the transform pass's
 * converter options, and into the list of tracks the steadied copy will hold. The extension picks
 * a Container. Per-container tables then decide what becomes of each audio and subtitle stream
 * (copied, converted, given the default encoder, or dropped) and which codec family's encoder
 * takes the video. kept_streams is the single walk over the source streams that both
 * transform_stream_options and planned_tracks use, so the -map order and the planned track order
 * agree. kept_covers is shared in the same way between planned_tracks and the cover step.
 */
#include "transform_streams.h"

#include "core/converter/converter_build.h"
#include "core/media/video_extensions.h"
#include "core/text/ascii_case.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace calm {

namespace {

using Names = std::initializer_list<std::string_view>;

// An exact, case-sensitive match of the name against the list.
bool among(std::string_view name, Names names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Container { mp4, mov, matroska, webm, avi, program, transport, flash, other };

// The extension is compared upper-case, so ".Mp4" and ".mp4" both give mp4. M4V counts as mp4 and
// MTS as transport. Any other extension, or none, gives other.
Container container_of(const std::string& output)
{
    const std::string ext = ascii_upper(extension_of(output));
    if (ext == ".MP4" || ext == ".M4V")
        return Container::mp4;
    if (ext == ".MOV")
        return Container::mov;
    if (ext == ".MKV")
        return Container::matroska;
    if (ext == ".WEBM")
        return Container::webm;
    if (ext == ".AVI")
        return Container::avi;
    if (ext == ".MPG" || ext == ".MPEG" || ext == ".VOB")
        return Container::program;
    if (ext == ".TS" || ext == ".MTS")
        return Container::transport;
    if (ext == ".FLV")
        return Container::flash;
    return Container::other;
}

// Marks the containers that get the hvc1 tag and the use_metadata_tags flag.
bool quicktime(Container c)
{
    return c == Container::mp4 || c == Container::mov;
}

// The encoder of each codec family, where the target's container carries
// that codec and the converter was built with it; else nothing, and the
// container's own default encoder takes the video.
std::string family_encoder(std::string_view codec, Container c, const std::string& configuration)
{
    // A codec name as the description gives it, its encoder, and the containers whose extension
    // allows that encoder.
    struct Family
    {
        std::string_view codec, encoder;
        std::initializer_list<Container> carried_by;
    };
    using enum Container;
    // A codec missing from this table, or a container not listed for it, falls back to the
    // container's default. For example, an h264 source written to .webm finds no entry, so the
    // function returns empty.
    static const Family families[] = {
        {"h264", "libx264", {mp4, mov, matroska, avi, transport, flash}},
        {"hevc", "libx265", {mp4, mov, matroska, transport}},
        {"vp9", "libvpx-vp9", {mp4, matroska, webm}},
        {"av1", "libsvtav1", {mp4, matroska, webm}},
        {"mpeg4", "mpeg4", {mp4, mov, matroska, avi, transport}},
        {"mpeg2video", "mpeg2video", {mp4, mov, matroska, avi, program, transport}},
    };
    // All three tests must hold. An h264 source into .mkv also returns empty when has_encoder
    // turns down libx264 for this configuration.
    for (const auto& f : families)
        if (f.codec == codec &&
            std::find(f.carried_by.begin(), f.carried_by.end(), c) != f.carried_by.end() &&
            has_encoder(configuration, f.encoder))
            return std::string(f.encoder);
    return {};
}

// The format the encoder gets for a deeper picture: the steadying filters
// hand over 8-bit 4:2:0 frames, so only the depth is restored.
std::string deep_format(std::string_view encoder, int bits)
{
    // For a 12-bit source, x265 and VP9 get yuv420p12le, while x264 and SVT-AV1 still get 10 bits.
    // Any other encoder, including an empty name, gets "", so no -pix_fmt is added.
    if (among(encoder, {"libx265", "libvpx-vp9"}))
        return bits >= 12 ? "yuv420p12le" : "yuv420p10le";
    if (among(encoder, {"libx264", "libsvtav1"}))
        return "yuv420p10le";
    return {};
}

// Only text formats are listed here. Bitmap formats such as dvd_subtitle are absent, so they are
// never converted to a text format.
bool text_subtitle(std::string_view codec)
{
    return among(codec, {"subrip", "srt", "ass", "ssa", "webvtt", "mov_text", "text", "microdvd",
                         "subviewer", "subviewer1", "sami", "realtext", "mpl2", "pjs", "vplayer",
                         "jacosub", "stl"});
}

// What an audio or subtitle stream becomes: "copy", an encoder, "" for the
// container's default encoder, or nothing at all (left out).
struct Fate
{
    // With kept false the stream is left out altogether. An empty codec adds no -c option, so the
    // container's default encoder takes the stream.
    bool kept = true;
    std::string codec;
};

// For example, FLAC into .mp4 becomes "aac", and AAC into .avi gets "" (the default encoder).
// Matroska copies any audio, and an unknown container keeps the stream with its default encoder.
Fate audio_fate(std::string_view codec, Container c)
{
    using enum Container;
    switch (c) {
    case mp4:
        return {true, among(codec, {"aac", "mp3", "mp2", "ac3", "eac3", "alac", "opus"}) ? "copy"
                                                                                         : "aac"};
    case mov:
        return {true,
                among(codec, {"aac", "mp3", "mp2", "ac3", "eac3", "alac", "pcm_s16le", "pcm_s16be",
                              "pcm_s24le", "pcm_s24be", "pcm_f32le", "pcm_f32be"})
                    ? "copy"
                    : "aac"};
    case matroska:
        return {true, "copy"};
    case webm:
        return {true, among(codec, {"opus", "vorbis"}) ? "copy" : "libopus"};
    case avi:
        return {true, among(codec, {"mp3", "mp2", "ac3", "pcm_s16le", "pcm_u8"}) ? "copy" : ""};
    case program:
        return {true, among(codec, {"mp2", "mp3", "ac3"}) ? "copy" : ""};
    case transport:
        return {true, among(codec, {"aac", "mp3", "mp2", "ac3", "eac3", "opus"}) ? "copy" : ""};
    case flash:
        return {true, among(codec, {"aac", "mp3"}) ? "copy" : ""};
    case other:
        break;
    }
    return {true, ""};
}

Fate subtitle_fate(std::string_view codec, Container c)
{
    using enum Container;
    const bool text = text_subtitle(codec);
    switch (c) {
    case mp4:
    case mov:
        // MP4 and MOV take only mov_text, so other text formats are converted to it and bitmap
        // subtitles are dropped.
        return text ? Fate{true, codec == "mov_text" ? "copy" : "mov_text"} : Fate{false, ""};
    case matroska:
        // Matroska copies these text and bitmap formats unchanged. Any other text format, for
        // example mov_text, becomes srt.
        if (among(codec, {"subrip", "ass", "ssa", "webvtt", "dvd_subtitle", "hdmv_pgs_subtitle",
                          "dvb_subtitle"}))
            return {true, "copy"};
        return text ? Fate{true, "srt"} : Fate{false, ""};
    case webm:
        return text ? Fate{true, codec == "webvtt" ? "copy" : "webvtt"} : Fate{false, ""};
    case transport:
        // Transport keeps only DVB bitmaps and program streams keep only DVD bitmaps, both copied.
        // AVI, FLV and other containers drop every subtitle.
        return codec == "dvb_subtitle" ? Fate{true, "copy"} : Fate{false, ""};
    case program:
        return codec == "dvd_subtitle" ? Fate{true, "copy"} : Fate{false, ""};
    default:
        return {false, ""};
    }
}

// A case-insensitive comparison, so a ".MOV" source and a ".mov" target are the same type.
bool same_type(const MediaInfo& media, const std::string& output)
{
    return ascii_upper(extension_of(output)) == ascii_upper(extension_of(media.filename));
}

// The names of the colour description that the converter's options take.
std::string colour_options(const MediaStream& video)
{
    // Only names in these lists are passed on, so any other value adds nothing. Each option
    // carries its own leading blank.
    std::string options;
    if (among(video.primaries, {"bt709", "bt470m", "bt470bg", "smpte170m", "smpte240m", "film",
                                "bt2020", "smpte428", "smpte431", "smpte432"}))
        options += " -color_primaries " + video.primaries;
    if (among(video.transfer, {"bt709", "gamma22", "gamma28", "smpte170m", "smpte240m", "linear",
                               "log100", "log316", "iec61966-2-4", "bt1361e", "iec61966-2-1",
                               "bt2020-10", "bt2020-12", "smpte2084", "smpte428", "arib-std-b67"}))
        options += " -color_trc " + video.transfer;
    if (among(video.matrix, {"bt709", "fcc", "bt470bg", "smpte170m", "smpte240m", "ycgco",
                             "bt2020nc", "bt2020c", "smpte2085", "ictcp"}))
        options += " -colorspace " + video.matrix;
    if (video.range == "tv" || video.range == "pc")
        options += " -color_range " + video.range;
    return options;
}

// Names such as com.apple.quicktime.location.ISO6709 fit only in the keys
// atom; the usual ones (title, location, creation_time) fit in both.
bool needs_keys_atom(const MediaStreams& streams)
{
    // True as soon as one global tag name holds a dot: "title" does not,
    // "com.apple.quicktime.location.ISO6709" does.
    return std::any_of(streams.global_tags.begin(), streams.global_tags.end(),
                       [](const std::string& name) { return name.find('.') != std::string::npos; });
}

} // namespace

std::string video_encoder_for(const MediaInfo& media, const std::string& output)
{
    const MediaStream* video = media.streams.main_video();
    return video ? family_encoder(video->codec, container_of(output), media.converter_configuration)
                 : std::string();
}

std::string depth_note(const MediaInfo& media, const std::string& output)
{
    const MediaStream* video = media.streams.main_video();
    // A source without a main video counts as 8 bits and so gets no note.
    const int bits = video ? bit_depth(video->pixel_format) : 8;
    if (bits <= 8)
        return {};
    const std::string format = deep_format(video_encoder_for(media, output), bits);
    // With no deep format the copy is stored at 8 bits. For example, a 12-bit HEVC source into
    // .avi has no family there, so the note says 8, while into .mkv with libx265 the stored depth
    // comes from yuv420p12le.
    const int stored = format.empty() ? 8 : bit_depth(format);
    return "vid.stab works on 8-bit frames: this " + std::to_string(bits) +
           "-bit clip was steadied at 8 bits a sample and stored at " + std::to_string(stored);
}

std::vector<int> kept_covers(const MediaInfo& media, const std::string& output)
{
    std::vector<int> covers;
    const Container c = container_of(output);
    // Matroska always holds covers. MP4 and M4V hold them only when no tag name needs the keys
    // atom. MOV never does.
    const bool held =
        c == Container::matroska || (c == Container::mp4 && !needs_keys_atom(media.streams));
    if (!media.streams.main_video() || !held)
        return covers;
    for (const auto& s : media.streams.streams)
        if (s.kind == StreamKind::video && s.picture && among(s.codec, {"png", "mjpeg", "bmp"}))
            covers.push_back(s.index);
    return covers;
}

std::string analysis_stream_option(const MediaInfo& media)
{
    const auto& streams = media.streams.streams;
    const MediaStream* video = media.streams.main_video();
    const auto videos = std::count_if(streams.begin(), streams.end(), [](const MediaStream& s) {
        return s.kind == StreamKind::video;
    });
    // Covers count as video streams too, so a clip with one video and one cover already gets the
    // -map.
    return video && videos > 1 ? " -map 0:" + std::to_string(video->index) : std::string();
}

namespace {

// The source's audio, subtitle and attachment streams the pass keeps, in
// order, each with what becomes of it.
struct KeptStream
{
    // Points into media.streams.streams, so it is valid only while that vector lives unchanged.
    const MediaStream* stream;
    Fate fate;
};

std::vector<KeptStream> kept_streams(const MediaInfo& media, Container container)
{
    std::vector<KeptStream> kept;
    for (const auto& s : media.streams.streams) {
        // Every other kind starts as dropped, so video streams (covers included) and data streams
        // never enter this list.
        Fate fate{false, ""};
        if (s.kind == StreamKind::audio)
            fate = audio_fate(s.codec, container);
        else if (s.kind == StreamKind::subtitle)
            fate = subtitle_fate(s.codec, container);
        else if (s.kind == StreamKind::attachment)
            fate = {container == Container::matroska, ""};
        if (fate.kept)
            kept.push_back({&s, fate});
    }
    return kept;
}

// Containers that store a track's language where the converter reads it back.
bool keeps_languages(Container c)
{
    using enum Container;
    // In any other container the planned tracks carry no language.
    return c == mp4 || c == mov || c == matroska || c == webm || c == transport;
}

} // namespace

std::string transform_stream_options(const MediaInfo& media, const std::string& output)
{
    const MediaStream* video = media.streams.main_video();
    if (!video)
        return {};
    const Container container = container_of(output);
    // When this holds, audio gets no -c:N of its own, while subtitles still get theirs.
    const bool audio_copied_anyway = same_type(media, output); // the pass's "-c:a copy"

    // The main video becomes output stream 0, and the kept streams become 1, 2 and so on in source
    // order, which keeps out_index aligned with the -c:N numbers.
    std::string maps = " -map 0:" + std::to_string(video->index);
    std::string codecs;
    int out_index = 1;
    for (const auto& [s, fate] : kept_streams(media, container)) {
        maps += " -map 0:" + std::to_string(s->index);
        // For example, AAC at 0:1 and subrip at 0:2 into a .mp4 target from an .mkv source give
        // "-c:1 copy -c:2 mov_text". From an .mp4 source only "-c:2 mov_text" remains.
        if (!fate.codec.empty() && !(s->kind == StreamKind::audio && audio_copied_anyway))
            codecs += " -c:" + std::to_string(out_index) + " " + fate.codec;
        // Counted even when no codec option is written, since the stream is still mapped.
        ++out_index;
    }

    // The maps must come first, before the metadata, the disposition flags, the movflags, the
    // codec options, the video encoder and the colour names, in that order.
    std::string options = maps + " -map_metadata 0" + keep_dispositions;
    if (quicktime(container) && needs_keys_atom(media.streams))
        options += " -movflags use_metadata_tags";
    options += codecs;
    if (const std::string encoder = video_encoder_for(media, output); !encoder.empty()) {
        options += " -c:v " + encoder;
        // The hvc1 tag is added only for libx265 in MP4 or MOV.
        if (encoder == "libx265" && quicktime(container))
            options += " -tag:v hvc1";
        // -pix_fmt is added only for a source deeper than 8 bits whose encoder has a deep format.
        if (const int bits = bit_depth(video->pixel_format); bits > 8)
            if (const std::string format = deep_format(encoder, bits); !format.empty())
                options += " -pix_fmt " + format;
    }
    return options + colour_options(*video);
}

std::optional<std::vector<PlannedTrack>> planned_tracks(const MediaInfo& media,
                                                        const std::string& output)
{
    const MediaStream* video = media.streams.main_video();
    if (!video)
        return std::nullopt;
    const Container container = container_of(output);
    const bool languages = keeps_languages(container);
    // "und" counts as no language, and so does every language in a container that does not store
    // one.
    auto language_of = [&](const MediaStream& s) {
        return languages && s.language != "und" ? s.language : std::string();
    };
    // The steadied video is always first and is never a cover.
    std::vector<PlannedTrack> tracks{{StreamKind::video, language_of(*video), false}};
    for (const auto& kept : kept_streams(media, container))
        tracks.push_back({kept.stream->kind, language_of(*kept.stream), false});
    // The cover step puts the covers after everything else; the converter
    // reads a picture attached to an MKV back as a cover too.
    for (std::size_t i = 0; i < kept_covers(media, output).size(); ++i)
        tracks.push_back({StreamKind::video, {}, true});
    return tracks;
}

} // namespace calm
