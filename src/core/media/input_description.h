#pragma once
// The converter's description of its first input, read by its structure so
// that nothing a file's tags or name hold can pass for the converter's own
// lines. ffmpeg prints a tag's key and the input's name as they are, line
// breaks included, so a key "note\nOutput #0, mp4, to x:" or a name with a
// line break puts lines of the file's choosing among its own:
//
//   Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':
//     Metadata:
//       major_brand     : isom
//       note
//   Output #0, mp4, to x:: 1
//     Duration: 00:00:02.00, start: 0.000000, bitrate: 426 kb/s
//     Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), ...
//       Metadata:
//         handler_name    : VideoHandler
//     Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), ...
//
// The structure it holds to: the header that names the input (found by the
// name as the converter prints it); an optional "Metadata:" block; one
// "Duration:" line; optional chapters and programs; then the stream lines,
// numbered 0, 1, 2 ... (a program's streams may come in its own order and
// again under another program, each time alike), each with at most a
// "Metadata:" and then a "Side data:" block under it. Every tag line holds
// ": " after its key, so a tag line without one is a key cut by a line
// break, and the lines up to the key's end are joined to it. Anything else
// out of place breaks the structure and the description is refused.

#include <optional>
#include <string>
#include <string_view>

namespace calm {

// What the converter prints after the description.
enum class Followed {
    by_nothing_indented, // "-i <file>" alone: only lines of its own, none indented
    // "-i <file> -map 0:0 -map_metadata -1 ... -c copy -f null -": one
    // output with the one stream #0:0 and no tags of the file's.
    by_one_copied_stream,
};

// The description as the parsers read it: the header (without the name),
// then its lines, a key cut by line breaks joined into one line. An empty
// text when the output holds no description (the converter could not open
// the file). Nothing, with why, when the structure is broken.
std::optional<std::string> input_description(std::string_view output, std::string_view name,
                                             Followed followed, std::string& why);

// The name as the converter's log prints it: bytes 1 to 7 and 14 to 31
// become "?".
std::string printed_name(std::string_view name);

} // namespace calm
