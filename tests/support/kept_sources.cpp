/*
 * Makes sample clips with the real converter from lavfi test inputs, then checks a steadied copy
 * of each against its source with ffprobe. recipe() maps each table name to converter arguments
 * and writes any subtitle or chapter files the clip needs. make_kept_source() wraps those
 * arguments with common options and the output path. expect_kept() parses ffprobe's compact output
 * with sections() into key maps. It then compares video properties, each audio and subtitle
 * track's codec, language, flags and packet checksums, the covers, the stream count, the chapters
 * and the container tags.
 */
#include "kept_sources.h"

#include "fake_converter.h"
#include "run_program.h"
#include "shaky_clip.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace calm::test {

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;
using Section = std::map<std::string, std::string>;

// Written as the location tag in two recipes. Checked only through the format tags in expect_kept.
const std::string place = "+48.8584+002.2945/";
// Also the length of the creation_time prefix that expect_kept compares, so sub-second parts and
// zones don't matter.
const std::string date = "2024-05-01T10:20:30";

// A 160x120, 25 fps, two-second synthetic video. Every recipe uses it as input 0.
Args video_input()
{
    return {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2"};
}

// Two seconds of sine tone at `hz`, matching the video's length.
Args tone(int hz)
{
    return {"-f", "lavfi", "-i", "sine=f=" + std::to_string(hz) + ":d=2"};
}

// Concatenates argument lists in the order given.
Args joined(std::initializer_list<Args> parts)
{
    Args all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// "-map 0 -map 1 ..." for the first n inputs, in order.
Args every_input(int n)
{
    // Only stream inputs belong here. A metadata input such as the chapters file is left unmapped.
    Args maps;
    for (int i = 0; i < n; ++i)
        maps.insert(maps.end(), {"-map", std::to_string(i)});
    return maps;
}

// "Z" makes the creation time UTC.
const Args date_and_place = {"-metadata", "creation_time=" + date + "Z", "-metadata",
                             "location=" + place};

// The hvc1 tag is what expect_kept requires of HEVC outside Matroska.
const Args hevc = {"-c:v", "libx265", "-x265-params", "log-level=error", "-tag:v", "hvc1"};

// The converter's arguments for each source, after its inputs are written.
Args recipe(const std::string& name, const fs::path& folder)
{
    // The first audio track becomes English and the second French.
    const Args two_languages = {"-metadata:s:a:0", "language=eng", "-metadata:s:a:1",
                                "language=fra"};
    if (name == "two-languages-date-place.mp4")
        return joined({video_input(),
                       tone(440),
                       tone(660),
                       every_input(3),
                       {"-c:v", "libx264", "-c:a", "aac"},
                       date_and_place,
                       two_languages});
    if (name == "subtitles-chapters.mkv") {
        // The subtitle and chapter files go next to the clip and become inputs 3 and 4.
        write_file(folder / "words.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n"
                                         "2\n00:00:01,000 --> 00:00:02,000\nWorld\n");
        write_file(folder / "chapters.txt",
                   ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n");
        // Only inputs 0 to 3 are mapped as streams. The chapters come from input 4 through
        // -map_chapters, and the French subtitle is flagged forced.
        return joined(
            {video_input(),
             tone(440),
             tone(660),
             {"-i", (folder / "words.srt").string(), "-i", (folder / "chapters.txt").string()},
             every_input(4),
             {"-map_chapters", "4", "-c:v", "libx264", "-c:a", "libopus", "-c:s", "copy",
              "-metadata:s:s:0", "language=fra", "-disposition:s:0", "forced"},
             two_languages});
    }
    // Which track a player takes first is the source's to say: none, or two.
    if (name == "no-default-audio.mkv" || name == "two-default-audio.mkv") {
        // "0" clears the default flag on both audio tracks, while "default" sets it on both.
        const std::string flag = name == "no-default-audio.mkv" ? "0" : "default";
        return joined({video_input(),
                       tone(440),
                       tone(660),
                       every_input(3),
                       {"-c:v", "libx264", "-c:a", "libopus", "-disposition:v:0", "default",
                        "-disposition:a:0", flag, "-disposition:a:1", flag},
                       two_languages});
    }
    // Input 2 is a single small frame stored as a PNG attached picture, which of_type counts as a
    // cover rather than a video.
    if (name == "cover-date-place.mp4")
        return joined({video_input(),
                       tone(440),
                       {"-f", "lavfi", "-i", "testsrc=s=64x64:d=0.04"},
                       every_input(3),
                       {"-c:v:0", "libx264", "-c:v:1", "png", "-disposition:v:1", "attached_pic",
                        "-c:a", "aac", "-metadata", "title=Holiday"},
                       date_and_place});
    if (name == "phone-hevc.mp4")
        return joined({video_input(), tone(440), {"-c:a", "aac"}, hevc});
    // 10-bit HLG with BT.2020 colours, so expect_kept sees the colour fields and pixel format it
    // must keep. use_metadata_tags writes the QuickTime keys.
    if (name == "phone-hdr-hlg.mov")
        return joined(
            {video_input(),
             tone(440),
             {"-c:a", "aac", "-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020", "-color_trc",
              "arib-std-b67", "-colorspace", "bt2020nc", "-color_range", "tv", "-metadata",
              "com.apple.quicktime.location.ISO6709=" + place, "-metadata",
              "com.apple.quicktime.make=Phonemaker", "-movflags", "use_metadata_tags"},
             hevc});
    if (name == "aac.mp4")
        return joined({video_input(), tone(440), {"-c:v", "libx264", "-c:a", "aac"}});
    // The timecode makes the MOV carry a data track, which expect_kept allows among the output's
    // streams.
    if (name == "camera-timecode-track.mov")
        return joined({video_input(),
                       tone(440),
                       {"-c:v", "libx264", "-c:a", "aac", "-timecode", "01:00:00:00"}});
    // An unknown name gets no recipe, so only the common options and the output path reach the
    // converter.
    return {};
}

// ffprobe's compact sections: "stream|index=0|codec_name=hevc|tag:language=eng".
std::vector<Section> sections(const fs::path& file, const std::string& kind)
{
    // Asks only for the fields the checks compare, printed one section per line as
    // "kind|key=value|...".
    const Ran r = run_program(
        ffprobe_path(),
        {"-v", "error", "-show_entries",
         "stream=index,codec_type,codec_name,codec_tag_string,pix_fmt,color_range,color_space,"
         "color_transfer,color_primaries:stream_tags=language:stream_disposition=default,forced,"
         "attached_pic:"
         "format_tags:chapter=id",
         "-of", "compact", file.string()});
    EXPECT_TRUE(r.ok) << file << ": " << r.err;
    std::vector<Section> found;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Keeps only lines of the requested kind, for example "stream", "chapter" or "format".
        if (line.rfind(kind + "|", 0) != 0)
            continue;
        Section s;
        std::istringstream fields(line.substr(kind.size() + 1));
        // Fields without '=' are skipped. Keys are lowercased so MP4 and Matroska tags compare
        // alike.
        for (std::string field; std::getline(fields, field, '|');)
            if (const auto eq = field.find('='); eq != std::string::npos) {
                // Matroska writes its tags' names in capitals.
                std::string key = field.substr(0, eq);
                std::transform(key.begin(), key.end(), key.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                // A repeated key keeps its last value.
                s[key] = field.substr(eq + 1);
            }
        found.push_back(s);
    }
    return found;
}

bool is_cover(const Section& s)
{
    const auto at = s.find("disposition:attached_pic");
    return at != s.end() && at->second == "1";
}

// The streams of a type; "cover" for the attached pictures, which "video"
// leaves out.
std::vector<Section> of_type(const std::vector<Section>& streams, const std::string& type)
{
    // A cover never counts as a video, so "video" sees only real video streams.
    std::vector<Section> out;
    for (const auto& s : streams)
        if (type == "cover" ? is_cover(s) : s.at("codec_type") == type && !is_cover(s))
            out.push_back(s);
    return out;
}

// The checksum of one stream's packets as they stand in the file.
std::string packets_md5(const fs::path& file, const std::string& stream)
{
    // The md5 muxer prints one checksum of the stream copied untouched. Equal sums mean equal
    // packets.
    const Ran r = run_program(ffmpeg_path(), {"-v", "error", "-i", file.string(), "-map",
                                              "0:" + stream, "-c", "copy", "-f", "md5", "-"});
    EXPECT_TRUE(r.ok) << r.err;
    return r.out;
}

std::string value(const Section& s, const std::string& key)
{
    const auto at = s.find(key);
    // A missing key reads as "", so a field absent on both sides compares equal.
    return at == s.end() ? "" : at->second;
}

// "und" (undetermined) is how MP4 writes no language; Matroska leaves it out.
std::string language(const Section& s)
{
    const std::string code = value(s, "tag:language");
    return code == "und" ? "" : code;
}

} // namespace

// One row per source and target pair, so the cover clip is tried in three containers and one
// dual-default clip in two.
const std::vector<KeptSource>& kept_sources()
{
    static const std::vector<KeptSource> all = {
        {"two-languages-date-place.mp4", "steady.mp4"},
        {"subtitles-chapters.mkv", "steady.mkv"},
        {"no-default-audio.mkv", "steady.mkv"},
        {"two-default-audio.mkv", "steady.mkv"},
        {"two-default-audio.mkv", "steady.mp4"},
        {"phone-hevc.mp4", "steady.mp4"},
        {"phone-hdr-hlg.mov", "steady.mov"},
        {"aac.mp4", "steady.mkv"},
        {"camera-timecode-track.mov", "steady.mov"},
        {"cover-date-place.mp4", "steady.mp4"},
        {"cover-date-place.mp4", "steady.mkv"},
        {"cover-date-place.mp4", "steady.mov"},
    };
    return all;
}

// "-y" overwrites an earlier clip, and "-v error" keeps `log` to the errors alone. The folder must
// already exist.
bool make_kept_source(const KeptSource& source, const fs::path& folder, std::string* log)
{
    Args args = {"-y", "-v", "error"};
    const Args r = recipe(source.name, folder);
    args.insert(args.end(), r.begin(), r.end());
    args.push_back((folder / source.name).string());
    const Ran ran = run_program(ffmpeg_path(), args);
    if (log)
        *log = ran.err;
    // Success needs both a clean exit and the file present.
    return ran.ok && fs::exists(folder / source.name);
}

void expect_kept(const KeptSource& source, const fs::path& source_file, const fs::path& target_file)
{
    SCOPED_TRACE(std::string(source.name) + " -> " + source.target);
    const auto before = sections(source_file, "stream");
    const auto after = sections(target_file, "stream");

    // The steadied video first, then every audio and subtitle track in order
    // with its language.
    const auto video_in = of_type(before, "video");
    const auto video_out = of_type(after, "video");
    // ASSERT returns at once, so later indexing of video_out and video_in is within bounds.
    ASSERT_EQ(video_out.size(), 1u);
    ASSERT_FALSE(video_in.empty());
    // The video must be the first stream, not just present somewhere.
    EXPECT_EQ(value(after[0], "codec_type"), "video");
    EXPECT_EQ(value(video_out[0], "codec_name"), value(video_in[0], "codec_name"));
    for (const char* key : {"pix_fmt", "color_range", "color_space", "color_transfer",
                            "color_primaries", "disposition:default", "disposition:forced"})
        EXPECT_EQ(value(video_out[0], key), value(video_in[0], key)) << key;
    // Matroska has no codec tags, so the hvc1 check applies only to other targets.
    if (value(video_in[0], "codec_name") == "hevc" &&
        fs::path(source.target).extension() != ".mkv") {
        EXPECT_EQ(value(video_out[0], "codec_tag_string"), "hvc1");
    }

    for (const char* type : {"audio", "subtitle"}) {
        const auto in = of_type(before, type);
        const auto out = of_type(after, type);
        // Track counts must match before pairing in[i] with out[i] by position.
        ASSERT_EQ(out.size(), in.size()) << type;
        for (std::size_t i = 0; i < in.size(); ++i) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(i));
            EXPECT_EQ(value(out[i], "codec_name"), value(in[i], "codec_name"));
            EXPECT_EQ(language(out[i]), language(in[i]));
            for (const char* flag : {"disposition:default", "disposition:forced"})
                EXPECT_EQ(value(out[i], flag), value(in[i], flag)) << flag;
            // Copied, not encoded again: the very same packets.
            EXPECT_EQ(packets_md5(target_file, value(out[i], "index")),
                      packets_md5(source_file, value(in[i], "index")));
        }
    }

    // Covers in MP4, M4V and MKV only, each the very same picture; elsewhere
    // none, not even as a second video track.
    const auto covers_in = of_type(before, "cover");
    const auto covers_out = of_type(after, "cover");
    const std::string ext = fs::path(source.target).extension().string();
    // Only these containers must keep the covers. Any other target must drop them.
    if (ext == ".mp4" || ext == ".m4v" || ext == ".mkv") {
        ASSERT_EQ(covers_out.size(), covers_in.size());
        for (std::size_t i = 0; i < covers_in.size(); ++i)
            EXPECT_EQ(packets_md5(target_file, value(covers_out[i], "index")),
                      packets_md5(source_file, value(covers_in[i], "index")));
    } else {
        EXPECT_TRUE(covers_out.empty());
    }
    // Every stream of the copy must be one of the kinds checked above, data tracks included.
    EXPECT_EQ(after.size(), video_out.size() + covers_out.size() + of_type(after, "audio").size() +
                                of_type(after, "subtitle").size() + of_type(after, "data").size())
        << "no other stream";

    EXPECT_EQ(sections(target_file, "chapter").size(), sections(source_file, "chapter").size());
    // at(0) throws if ffprobe printed no format section.
    const Section tags_in = sections(source_file, "format").at(0);
    const Section tags_out = sections(target_file, "format").at(0);
    for (const auto& [key, text] : tags_in) {
        // The encoder and brand tags are skipped, since the copy's writer sets those itself.
        if (key == "tag:encoder" || key.find("brand") != std::string::npos)
            continue;
        const std::string kept = value(tags_out, key);
        // Only the first date.size() characters are compared, up to the seconds.
        if (key.find("creation_time") != std::string::npos)
            EXPECT_EQ(kept.substr(0, date.size()), text.substr(0, date.size())) << key;
        else
            EXPECT_EQ(kept, text) << key;
    }
}

} // namespace calm::test
