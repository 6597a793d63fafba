/*
 * Formats the batch's progress and final lines and writes them through the sink. On a terminal,
 * progress keeps a live block with one line per unfinished clip, keyed by number, and redraw
 * repaints it by moving the cursor up over the lines drawn last. settle prints a finished line
 * above the block and then repaints the block. Off a terminal, progress writes a line only when a
 * clip enters a new tenth.
 */
#include "batch_report.h"

namespace calm {

namespace {
// Back to the start of the first live line, which is then drawn anew.
const std::string up_one = "\x1b[1A";
const std::string clear_line = "\r\x1b[K";
} // namespace

std::string progress_line(const ClipState& clip)
{
    std::string line =
        "[" + std::to_string(clip.number) + "/" + std::to_string(clip.count) + "] " + clip.name;
    if (!clip.pass.empty())
        line += "  " + clip.pass + "  " + std::to_string(clip.percent) + "%";
    if (!clip.time_left.empty())
        line += "  " + clip.time_left;
    return line;
}

std::string summary_line(int succeeded, int failed, int skipped)
{
    const int all = succeeded + failed + skipped;
    return std::to_string(all) + (all == 1 ? " clip: " : " clips: ") + std::to_string(succeeded) +
           " succeeded, " + std::to_string(failed) + " failed, " + std::to_string(skipped) +
           " skipped";
}

BatchReport::BatchReport(std::function<void(const std::string&)> sink, bool terminal, bool quiet)
    : sink_(std::move(sink)), terminal_(terminal), quiet_(quiet)
{
}

void BatchReport::progress(const ClipState& clip)
{
    if (quiet_)
        return;
    if (terminal_) {
        live_[clip.number] = progress_line(clip);
        redraw();
        return;
    }
    // For example, with 50 % already told, 57 gives tenth 5 and prints nothing, while 61 prints
    // "60%"; the -1 start lets the first report with a pass through, even at 0 %.
    const int tenth = clip.percent / 10;
    auto [it, fresh] = told_tenth_.try_emplace(clip.number, -1);
    if (clip.pass.empty() || tenth <= it->second)
        return;
    it->second = tenth;
    ClipState shown = clip;
    shown.percent = tenth * 10;
    sink_(progress_line(shown) + "\n");
}

void BatchReport::succeeded(const ClipState& clip)
{
    if (quiet_)
        return;
    std::string lines = progress_line(clip) + "  done";
    if (!clip.note.empty())
        lines += "\n" + (terminal_ ? clear_line : "") + clip.name + ": " + clip.note;
    settle(clip.number, lines);
}

void BatchReport::failed(const ClipState& clip, const std::string& reason)
{
    // Failures are told even when quiet.
    settle(clip.number, clip.name + ": " + reason);
}

void BatchReport::summary(int succeeded, int failed, int skipped)
{
    if (quiet_ && failed == 0 && skipped == 0)
        return;
    // Clip numbers start at 1, so number 0 removes no live line.
    settle(0, summary_line(succeeded, failed, skipped));
}

// A finished clip's line leaves the live block and stays above it.
void BatchReport::settle(int number, const std::string& final_line)
{
    told_tenth_.erase(number);
    if (!terminal_) {
        sink_(final_line + "\n");
        return;
    }
    live_.erase(number);
    std::string out;
    // drawn_ ends at zero here, so the redraw below starts just under the final line.
    for (; drawn_ > 0; --drawn_)
        out += up_one;
    out += clear_line + final_line + "\n";
    sink_(out);
    redraw();
}

void BatchReport::redraw()
{
    std::string out;
    for (int i = 0; i < drawn_; ++i)
        out += up_one;
    for (const auto& [number, line] : live_)
        out += clear_line + line + "\n";
    // The next redraw climbs exactly as many lines as were written now.
    drawn_ = static_cast<int>(live_.size());
    if (!out.empty())
        sink_(out);
}

} // namespace calm
