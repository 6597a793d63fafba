/*
 * Builds the converter command lines for the analysis pass, the transform pass and the cover step.
 * Options go in through text() and file names through file(). For targets other than MKV the cover
 * step is one command that maps the source's covers in beside the transformed file. For MKV each
 * cover is first copied out to a picture and then attached.
 */
#include "commands.h"

#include "core/media/video_extensions.h"
#include "core/text/ascii_case.h"
#include "core/text/numbers.h"
#include "core/text/trim.h"
#include "transform_streams.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace calm {

namespace {

struct Picture
{
    std::string extension, mime_type;
};

// The picture codecs kept_covers takes.
Picture picture_kind(const std::string& codec)
{
    // mjpeg and bmp keep their own types; any other codec is filed as PNG.
    if (codec == "mjpeg")
        return {".jpg", "image/jpeg"};
    if (codec == "bmp")
        return {".bmp", "image/bmp"};
    return {".png", "image/png"};
}

} // namespace

CommandLine analysis_command(const std::string& program, const MediaInfo& media,
                             const Parameters& parameters)
{
    CommandLine line(program);
    line.text(" -i ")
        .file(media.filename)
        .text(analysis_stream_option(media) + " -y -vf " + analysis_filters(media, parameters) +
              " -f null -");
    return line;
}

std::string bitrate_option(const MediaInfo& media)
{
    // A rate the description did not give as a number ("bitrate: N/A" reaches
    // into the stream lines) would break the converter's arguments.
    auto usable = [](const std::string& rate) {
        // The rate must be a positive whole number: "4500" gives " -b:v 4500k", while "N/A" or "0"
        // falls through to the overall rate, then to nothing.
        const auto n = whole_number(rate);
        return n && *n > 0;
    };
    if (usable(media.videobitrate))
        return " -b:v " + media.videobitrate + "k";
    if (usable(media.bitrate))
        return " -b:v " + media.bitrate + "k";
    return {};
}

CommandLine transform_command(const std::string& program, const MediaInfo& media,
                              const std::string& output, const Parameters& parameters)
{
    // Extensions are compared in upper case, so clip.mov to out.MOV counts as the same type.
    const bool same_type =
        ascii_upper(extension_of(output)) == ascii_upper(extension_of(media.filename));
    // The trailing blank separates the filters from the output name that file() appends last.
    const std::string filters = prefix_for(media) + transform_filter(parameters) + " ";
    CommandLine line(program);
    line.text(" -i ").file(media.filename).text(transform_stream_options(media, output));
    if (same_type)
        line.text(" -c:a copy " + bitrate_option(media) + " -q:v 0 -y -vf " + filters);
    else
        line.text(" -q:a 0 -q:v 0 -y -vf " + filters);
    line.file(output);
    return line;
}

std::vector<CommandLine> cover_commands(const std::string& program, const MediaInfo& media,
                                        const std::string& transformed, const std::string& output,
                                        const std::string& folder)
{
    const std::vector<int> covers = kept_covers(media, output);
    std::vector<CommandLine> lines;
    if (covers.empty())
        return lines;
    // -map 0 takes every stream of the first input, and -map -0:d then takes its data streams out
    // again.
    const std::string everything = " -map 0 -map -0:d";
    const std::string as_it_is =
        std::string(" -c copy -map_metadata 0 -map_chapters 0") + keep_dispositions;
    if (ascii_upper(extension_of(output)) != ".MKV") {
        // The transformed file holds one video, so the covers follow it as
        // the output's videos 1, 2, ...
        std::string maps;
        std::string dispositions;
        // The transformed file's single video is 0, so cover i becomes video i+1; covers {2, 3}
        // give -map 1:2 -map 1:3 with attached_pic on v:1 and v:2.
        for (std::size_t i = 0; i < covers.size(); ++i) {
            maps += " -map 1:" + std::to_string(covers[i]);
            dispositions += " -disposition:v:" + std::to_string(i + 1) + " attached_pic";
        }
        CommandLine line(program);
        line.text(" -i ")
            .file(transformed)
            .text(" -i ")
            .file(media.filename)
            .text(everything + maps + as_it_is + dispositions + " -y ")
            .file(output);
        lines.push_back(std::move(line));
        return lines;
    }
    // The attachments come after those the transformed file already holds.
    const auto& streams = media.streams.streams;
    // The counter starts at the source's attachment count, so with one attachment there the first
    // cover's mimetype goes to -metadata:s:t:1.
    auto attachment = static_cast<std::size_t>(
        std::count_if(streams.begin(), streams.end(),
                      [](const MediaStream& s) { return s.kind == StreamKind::attachment; }));
    CommandLine attach(program);
    attach.text(" -i ").file(transformed);
    std::string metadata;
    for (std::size_t i = 0; i < covers.size(); ++i) {
        const auto cover = std::find_if(streams.begin(), streams.end(),
                                        [&](const MediaStream& s) { return s.index == covers[i]; });
        const Picture kind = picture_kind(cover->codec);
        // Players take the attachment named cover.* as the cover.
        const std::string picture = folder + "cover" +
                                    (i == 0 ? std::string() : "-" + std::to_string(i + 1)) +
                                    kind.extension;
        CommandLine out(program);
        out.text(" -i ")
            .file(media.filename)
            .text(" -map 0:" + std::to_string(covers[i]) + " -c copy -f image2 -update 1 -y ")
            .file(picture);
        lines.push_back(std::move(out));
        // Each picture's own command is pushed before the attach command, which is pushed last and
        // reads them all, so the lines must run in that order.
        attach.text(" -attach ").file(picture);
        metadata +=
            " -metadata:s:t:" + std::to_string(attachment++) + " mimetype=" + kind.mime_type;
    }
    attach.text(everything + as_it_is + metadata + " -y ").file(output);
    lines.push_back(std::move(attach));
    return lines;
}

} // namespace calm
