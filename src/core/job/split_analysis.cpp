/*
 * Runs the analysis pass as several converters at once, one per stretch of the clip, and merges
 * their transforms into calm.trf. A packet listing gives the frame times, and plan_stretches cuts
 * them into stretches. Each stretch's PassUse reports to StretchProgress, which sums the analysed
 * seconds into one gauge. After the runs, each stretch's first shown frame is checked against the
 * frame it was meant to start on. Then the result files are read, merged and written. Every doubt
 * returns single_run, while a failed converter or Cancel returns failed; once the stretches have
 * run, their result files are removed on every way out.
 */
#include "split_analysis.h"

#include "analysis_stretches.h"
#include "core/converter/runner.h"
#include "core/media/timecode.h"
#include "core/text/path_name.h"
#include "frame_times.h"
#include "pass_use.h"
#include "transform_streams.h"
#include "transforms_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

namespace calm {

namespace {

// A packet listing of a long clip at a high rate: some two hours at 60
// frames a second, at under 60 bytes a line.
constexpr std::uintmax_t longest_listing = std::uintmax_t{64} << 20;

// The size check comes before any reading, so a file larger than limit is never loaded. A size
// that cannot be had, or a read that stops before the end, yields nothing.
std::optional<std::string> read_text(const std::string& path, std::uintmax_t limit)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(as_path(path), ec);
    if (ec || size > limit)
        return std::nullopt;
    std::ifstream in(as_path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return std::nullopt;
    return std::move(text).str();
}

void remove_file(const std::string& path)
{
    // Errors are swallowed through ec, so a file that is already gone is no failure.
    std::error_code ec;
    std::filesystem::remove(as_path(path), ec);
}

// The packet listing's run: it only has to end well.
class FrameListUse final : public ConverterUse
{
  public:
    explicit FrameListUse(const std::atomic<bool>& cancel) : cancel_(cancel) {}
    int digit() const override { return 3; }
    const std::atomic<bool>* cancel_flag() const override { return &cancel_; }
    // Any status but a clean one makes list_frames return nothing.
    bool ended(const ExitStatus& status, std::string&) override { return status.clean(); }

  private:
    const std::atomic<bool>& cancel_;
};

std::optional<FrameTimes> list_frames(const SplitAnalysis& a)
{
    const std::string listing = a.folder + frame_list_name;
    FrameListUse use(a.cancel);
    // The listing's reason is dropped: its failure only leaves the pass to the one run.
    std::string ignored;
    const bool listed = run_converter(
        use, frame_list_command(a.converter, a.media.filename, analysis_stream_option(a.media)),
        ignored, a.env, a.folder);
    std::optional<std::string> text;
    if (listed)
        text = read_text(listing, longest_listing);
    // The listing is removed whether or not it was read or parsed.
    remove_file(listing);
    return text ? parse_frame_times(*text) : std::nullopt;
}

// The gauge over all stretches: the clip's time each has analysed past the
// frames before its seam, summed, so it ends where one run's would.
class StretchProgress
{
  public:
    StretchProgress(const std::vector<AnalysisStretch>& stretches, double frame_seconds,
                    double duration, std::function<void(const ProgressStep&)> show)
        : duration_(duration), show_(std::move(show))
    {
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            const auto& s = stretches[i];
            // Every stretch after the first begins seam_lead frames before its seam, so its first
            // lead seconds repeat what the stretch before it analysed.
            const double lead = i == 0 ? 0 : seam_lead * frame_seconds;
            spans_.push_back({lead, (s.end_frame - s.first_frame) * frame_seconds, 0});
        }
    }

    void report(std::size_t stretch, const ProgressStep& step)
    {
        Span& span = spans_[stretch];
        // Only the part past the lead counts. For example, with lead 0.4 s and length 10 s, a step
        // at 3 s counts 2.6 s, always held within 0 to 9.6 s.
        span.done = std::clamp(step.seconds - span.lead, 0.0, span.length - span.lead);
        double sum = 0;
        for (const auto& s : spans_)
            sum += s.done;
        // The sum goes back through a clock text, so the label and the gauge read as one run's
        // would. A zero duration skips the update.
        if (const auto whole = progress_step(clock_from_seconds(sum), duration_, Pass::analysis))
            show_(*whole);
    }

  private:
    struct Span
    {
        double lead;   // seconds before the seam, analysed by the stretch before too
        double length; // seconds of the whole stretch
        double done;
    };
    std::vector<Span> spans_;
    double duration_;
    std::function<void(const ProgressStep&)> show_;
};

// The name of the branch that shows each stretch's first frame: new for
// every pass, so no text of the clip's can stand for its lines.
std::string branch_tag()
{
    static std::mutex lock;
    static std::mt19937 random{std::random_device{}()};
    // The generator is shared, so the lock keeps calls from several threads from racing on it.
    const std::lock_guard guard(lock);
    char tag[16];
    // %08x pads the draw to eight hex digits, well within the 16-byte buffer.
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(random()));
    return tag;
}

// The time between two frames, in seconds.
long double frame_seconds_step(const FrameTimes& frames)
{
    // The mean spacing of frames, for example 10 s over 250 frames gives 0.04 s.
    return static_cast<long double>(frames_duration(frames)) /
           static_cast<long double>(frames.times.size());
}

} // namespace

SplitResult analyse_in_stretches(const SplitAnalysis& a, std::string& code)
{
    SplitResult result;
    // A clip too short for two stretches is not worth its listing.
    if (a.runs < 2 || a.duration < 2 * least_stretch_seconds)
        return result;
    const auto frames = list_frames(a);
    // Cancel during the listing counts as the pass's failure, not a fallback.
    if (a.cancel) {
        result.outcome = SplitOutcome::failed;
        return result;
    }
    if (!frames)
        return result;
    const auto stretches = plan_stretches(*frames, a.runs);
    if (stretches.size() < 2)
        return result;

    const double frame_seconds =
        frames_duration(*frames) / static_cast<double>(frames->times.size());
    StretchProgress progress(stretches, frame_seconds, a.duration, a.show);
    const std::string tag = branch_tag();
    // Each PassUse lives behind a unique_ptr, so the pointers stored in runs stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<PassUse>> uses;
    std::vector<ConverterRun> runs;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        // The source name is passed so its echo never reads as a failure. The tag's marker gathers
        // the lines that show the first frame.
        uses.push_back(std::make_unique<PassUse>(
            Pass::analysis, a.duration, a.cancel,
            [&progress, i](const ProgressStep& step) { progress.report(i, step); },
            std::vector<std::string>{a.media.filename}, 0, first_frame_marker(tag)));
        runs.push_back(
            {uses.back().get(), stretch_command(a.converter, a.media, a.parameters, stretches[i], i,
                                                i + 1 == stretches.size(), tag)});
    }
    auto remove_parts = [&] {
        for (std::size_t i = 0; i < stretches.size(); ++i)
            remove_file(a.folder + stretch_result_name(i));
    };
    const bool ran = run_converters(runs, code, a.env, a.folder);
    // This is computed before the failure check, so a failed pass still tells whether any stretch
    // moved.
    result.progressed =
        std::any_of(uses.begin(), uses.end(), [](const auto& use) { return use->progressed(); });
    if (!ran || a.cancel) {
        remove_parts();
        result.outcome = SplitOutcome::failed;
        return result;
    }
    const long long total = static_cast<long long>(frames->times.size());
    // Each stretch began on the frame asked for, by the decoder's own time.
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const auto shown = first_frame_seconds(uses[i]->watched(), tag);
        const long double wanted =
            calm::frame_seconds(*frames, static_cast<std::size_t>(stretches[i].first_frame));
        // The seek plus the decoder's time must land within half a frame of the listing's time.
        // With frames 0.04 s apart, being off by more than 0.02 s falls back to the one run.
        if (!shown || std::fabs(stretches[i].seek_micro / 1e6L + *shown - wanted) >
                          frame_seconds_step(*frames) / 2) {
            remove_parts();
            return result;
        }
    }
    std::vector<StretchTransforms> parts;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        // The limit here is 1 << 32 bytes. An unreadable result goes in as empty text, for
        // merge_transforms to judge.
        auto text = read_text(a.folder + stretch_result_name(i), std::uintmax_t{1} << 32);
        // The last stretch counts up to the clip's last frame, not up to its end_frame.
        const long long end = i + 1 == stretches.size() ? total : stretches[i].end_frame;
        parts.push_back({text ? std::move(*text) : std::string(), stretches[i].first_frame,
                         end - stretches[i].first_frame});
    }
    remove_parts();
    const auto merged = merge_transforms(parts, total);
    if (!merged)
        return result;
    std::ofstream out(as_path(a.folder + "calm.trf"), std::ios::binary | std::ios::trunc);
    out << *merged;
    out.close();
    // A failed write removes the partial calm.trf and falls back to the one run.
    if (!out) {
        remove_file(a.folder + "calm.trf");
        return result;
    }
    result.outcome = SplitOutcome::merged;
    // The frame count reported is the listing's, which the caller checks the analysis against.
    result.frames = static_cast<long long>(frames->times.size());
    return result;
}

} // namespace calm
