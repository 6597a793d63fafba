/*
 * Checks a steadied copy against what was planned before it is kept. planned_copy takes the
 * expected tracks, frame size, frame count and duration from the source. check_copy runs the
 * converter over the copy with CopyCheckUse collecting all its output and turns that output into a
 * MediaInfo. copy_differences compares the two; an empty text means they agree, and each refusal
 * reaches code behind not_kept.
 */
#include "copy_check.h"

#include "core/converter/runner.h"
#include "core/media/input_description.h"
#include "core/media/probe.h"
#include "core/media/probe_parse.h"
#include "core/media/timecode.h"
#include "core/passes/vidstab_filters.h"
#include "core/text/numbers.h"
#include "pass_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calm {

namespace {

double seconds_of(const std::string& clock)
{
    // A clock that cannot be converted counts as 0; in the plan that turns the duration comparison
    // off.
    try {
        return seconds_from_clock(clock);
    } catch (const ConversionError&) {
        return 0;
    }
}

const char* kind_name(StreamKind kind)
{
    switch (kind) {
    case StreamKind::video:
        return "video";
    case StreamKind::audio:
        return "audio";
    case StreamKind::subtitle:
        return "subtitle";
    case StreamKind::data:
        return "data";
    case StreamKind::attachment:
        return "attachment";
    case StreamKind::other:
        break;
    }
    return "other";
}

std::string track_text(const PlannedTrack& track)
{
    // A cover is named as such whatever its kind; an English audio track reads "audio (en)".
    std::string text = track.picture ? "cover" : kind_name(track.kind);
    if (!track.language.empty())
        text += " (" + track.language + ")";
    return text;
}

std::string tracks_text(const std::vector<PlannedTrack>& tracks)
{
    std::string text;
    for (const auto& t : tracks)
        text += (text.empty() ? "" : ", ") + track_text(t);
    // An empty list reads "none", so the message never holds a blank.
    return text.empty() ? "none" : text;
}

// The copy's tracks, its data tracks left out: a time code a container
// writes of its own is no track of the plan's.
std::vector<PlannedTrack> copy_tracks(const MediaInfo& copy)
{
    std::vector<PlannedTrack> tracks;
    for (const auto& s : copy.streams.streams)
        if (s.kind != StreamKind::data)
            tracks.push_back({s.kind, s.language == "und" ? std::string() : s.language, s.picture});
    return tracks;
}

// Kinds and covers alike, in order; a language where the plan names one.
bool as_planned(const std::vector<PlannedTrack>& tracks, const std::vector<PlannedTrack>& plan)
{
    // A different count fails at once; then each position must match in kind and cover flag, and
    // in language only where the plan names one.
    if (tracks.size() != plan.size())
        return false;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (tracks[i].kind != plan[i].kind || tracks[i].picture != plan[i].picture ||
            (!plan[i].language.empty() && tracks[i].language != plan[i].language))
            return false;
    return true;
}

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    std::string out = text;
    // The user's locale must not turn "." into ",".
    std::replace(out.begin(), out.end(), ',', '.');
    return out;
}

// The check's run: the description and the closing report, kept whole.
class CopyCheckUse final : public ConverterUse
{
  public:
    CopyCheckUse(const std::atomic<bool>& cancel, int niceness)
        : cancel_(cancel), niceness_(niceness)
    {
    }
    int digit() const override { return 4; }
    int niceness() const override { return niceness_; }
    const std::atomic<bool>* cancel_flag() const override { return &cancel_; }
    void started() override
    {
        // Each start resets the collected text and the parser, so nothing of an earlier run
        // carries over.
        text_.clear();
        output_ = PassOutput(Pass::transform, 0);
    }
    Verdict chunk(std::string_view chunk, std::string&) override
    {
        text_.append(chunk);
        // Each chunk is kept whole for the description and also fed to PassOutput, whose frames()
        // gives the count.
        output_.take(chunk);
        return Verdict::go_on;
    }
    bool ended(const ExitStatus& status, std::string& code) override
    {
        // A clean exit is enough; otherwise PassOutput turns the status into the reason put in
        // code.
        if (status.clean())
            return true;
        code = output_.failure_reason(status);
        return false;
    }

    const std::string& text() const { return text_; }
    std::optional<long long> frames() const { return output_.frames(); }

  private:
    const std::atomic<bool>& cancel_;
    int niceness_;
    std::string text_;
    PassOutput output_{Pass::transform, 0};
};

constexpr std::string_view not_kept = "The steadied copy was not kept: ";

} // namespace

PlannedCopy planned_copy(const MediaInfo& media, const std::string& target, long long frames)
{
    PlannedCopy plan;
    plan.tracks = planned_tracks(media, target);
    // As both passes see it: upright, cropped to even.
    const FrameSize size = filtered_frame_size(media);
    plan.width = size.width;
    plan.height = size.height;
    plan.frames = frames;
    plan.duration = seconds_of(media.duration);
    return plan;
}

CommandLine copy_check_command(const std::string& program, const std::string& copy)
{
    CommandLine line(program);
    // Stream 0 is copied without encoding, tags dropped and nothing written, so the run reads the
    // copy's video through.
    line.text(" -i ").file(copy).text(" -map 0:0 -map_metadata -1 -c copy -f null -");
    return line;
}

std::string copy_differences(const PlannedCopy& plan, const MediaInfo& copy,
                             std::optional<long long> frames)
{
    std::vector<std::string> found;
    if (plan.tracks) {
        const auto tracks = copy_tracks(copy);
        if (!as_planned(tracks, *plan.tracks))
            found.push_back("it holds the tracks " + tracks_text(tracks) + " where " +
                            tracks_text(*plan.tracks) + " were planned");
    }
    const MediaStream* video = copy.streams.main_video();
    if (!video) {
        found.push_back("it holds no video");
    } else if (plan.width > 0 && plan.height > 0) {
        const FrameSize size = filtered_frame_size(copy);
        if (size.width != plan.width || size.height != plan.height)
            found.push_back("its frame size is " + std::to_string(size.width) + "x" +
                            std::to_string(size.height) + " where " + std::to_string(plan.width) +
                            "x" + std::to_string(plan.height) + " was planned");
    }
    if (plan.frames > 0) {
        // A container of one frame rate lays a clip of changing rate out at
        // its own rate, repeating frames to fill the gaps.
        const double rate = video ? video->frame_rate : 0;
        // e.g. a 10.0 s plan in a 30 frames a second container lays out 300 frames.
        const long long laid_out = std::llround(plan.duration * rate);
        if (!frames)
            found.push_back("its frames could not be counted");
        else if (std::llabs(*frames - plan.frames) > 1 &&
                 !(rate > 0 && std::llabs(*frames - laid_out) <= 1))
            found.push_back("its video has " + std::to_string(*frames) + " frames where the " +
                            "source has " + std::to_string(plan.frames));
    }
    if (plan.duration > 0) {
        const double duration = seconds_of(copy.duration);
        // Encoders pad the sound by a few milliseconds; a frame or two of
        // the picture may end apart from it.
        const double allowed = std::max(0.5, plan.duration * 0.02);
        // Written as a negated <=, so a NaN difference also counts as a mismatch.
        if (!(std::fabs(duration - plan.duration) <= allowed))
            found.push_back("it lasts " + seconds_text(duration) + " where the source lasts " +
                            seconds_text(plan.duration));
    }
    std::string text;
    for (const auto& f : found)
        text += (text.empty() ? "" : "; ") + f;
    return text;
}

bool check_copy(const CopyCheck& check, const PlannedCopy& plan, const std::string& copy,
                std::string& code)
{
    CopyCheckUse use(check.cancel, check.niceness);
    std::string reason;
    // A cancelled run leaves code empty; the caller sees only false.
    if (!run_converter(use, copy_check_command(check.program, copy), reason, check.env,
                       check.folder)) {
        if (!check.cancel)
            code = std::string(not_kept) + "the converter could not read it: " + reason;
        return false;
    }
    std::string why;
    // The collected output must describe the copy followed by one copied stream; otherwise why
    // says what was wrong with it.
    const auto text = input_description(use.text(), copy, Followed::by_one_copied_stream, why);
    if (!text) {
        code = std::string(not_kept) + "its description cannot be trusted (" + why + ")";
        return false;
    }
    MediaInfo info;
    info.streams = parse_media_streams(*text);
    std::string ignored;
    // Complaints of this parse are discarded; only the differences found below decide.
    parse_media_description(*text, info, ignored);
    const std::string differences = copy_differences(plan, info, use.frames());
    if (differences.empty())
        return true;
    code = std::string(not_kept) + differences;
    return false;
}

} // namespace calm
