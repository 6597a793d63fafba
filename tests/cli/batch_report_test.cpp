// What --fix prints while it works: lines on a terminal and in a log.

#include "cli/batch_report.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

// Builds clip number of 40 with the name "clipN.mp4", the given pass, percent and time-left text,
// and an empty last field.
ClipState clip(int number, const char* pass, int percent, const char* left = "")
{
    return ClipState{number, 40, "clip" + std::to_string(number) + ".mp4", pass, percent, left, ""};
}

TEST(BatchReport, ProgressLineReadsAsTheUserSeesIt)
{
    // Fields are joined by two spaces. A clip with no pass drops both pass and percent. The
    // summary totals the three counts (2+1+0 = 3) and says "clip" for a total of one.
    EXPECT_EQ(progress_line(clip(2, "Transform", 57, "about 12 s left")),
              "[2/40] clip2.mp4  Transform  57%  about 12 s left");
    EXPECT_EQ(progress_line(clip(2, "Analyze", 3)), "[2/40] clip2.mp4  Analyze  3%");
    EXPECT_EQ(progress_line(clip(1, "", 0)), "[1/40] clip1.mp4");
    EXPECT_EQ(summary_line(2, 1, 0), "3 clips: 2 succeeded, 1 failed, 0 skipped");
    EXPECT_EQ(summary_line(1, 0, 0), "1 clip: 1 succeeded, 0 failed, 0 skipped");
}

TEST(BatchReport, OffATerminalEachTenPercentIsOneLine)
{
    std::string out;
    // The second argument is whether the writer is a terminal, the third whether the report is
    // quiet.
    BatchReport report([&](const std::string& s) { out += s; }, false, false);
    // Only the first value in each ten-step prints, rounded down to it. 0 prints; 4 and 9 stay in
    // the same step; 10 prints; 15 stays; 31 prints as 30; the repeated 31 is silent; 50 prints.
    for (int p : {0, 4, 9, 10, 15, 31, 31, 50})
        report.progress(clip(1, p < 50 ? "Analyze" : "Transform", p));
    // A failure prints as the clip's name, a colon and the message, on its own line.
    report.failed(clip(1, "Transform", 50), "Assertion failed!");
    report.summary(0, 1, 0);
    EXPECT_EQ(out, "[1/40] clip1.mp4  Analyze  0%\n"
                   "[1/40] clip1.mp4  Analyze  10%\n"
                   "[1/40] clip1.mp4  Analyze  30%\n"
                   "[1/40] clip1.mp4  Transform  50%\n"
                   "clip1.mp4: Assertion failed!\n"
                   "1 clip: 0 succeeded, 1 failed, 0 skipped\n");
}

TEST(BatchReport, OnATerminalLiveLinesAreRewrittenInPlace)
{
    std::string out;
    BatchReport report([&](const std::string& s) { out += s; }, true, false);
    report.progress(clip(1, "Transform", 60));
    report.progress(clip(2, "Analyze", 10));
    // Only the redraw that follows is checked, not the first drawing of the two lines.
    out.clear();
    // Any change redraws every live line. One cursor-up sequence per live line moves back to the
    // first, then each line is returned to its start, erased and rewritten in order.
    report.progress(clip(1, "Transform", 61));
    // Both live lines drawn anew from the first one.
    EXPECT_EQ(out, "\x1b[1A\x1b[1A\r\x1b[K[1/40] clip1.mp4  Transform  61%\n"
                   "\r\x1b[K[2/40] clip2.mp4  Analyze  10%\n");
    out.clear();
    // Success appends "  done" to the clip's line, and clip 2's live line is drawn again beneath
    // it.
    report.succeeded(clip(1, "Transform", 100));
    EXPECT_EQ(out, "\x1b[1A\x1b[1A\r\x1b[K[1/40] clip1.mp4  Transform  100%  done\n"
                   "\r\x1b[K[2/40] clip2.mp4  Analyze  10%\n");
}

TEST(BatchReport, AClipsNoteStandsUnderItsDoneLine)
{
    // In both modes the note follows the done line as "name: note". On a terminal each written
    // line starts with the erase sequence.
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "log");
        std::string out;
        BatchReport report([&](const std::string& s) { out += s; }, terminal, false);
        auto done = clip(1, "Transform", 100);
        done.note = "stored at 10 bits";
        report.succeeded(done);
        const std::string clear = terminal ? "\r\x1b[K" : "";
        EXPECT_EQ(out, clear + "[1/40] clip1.mp4  Transform  100%  done\n" + clear +
                           "clip1.mp4: stored at 10 bits\n");
    }
}

TEST(BatchReport, QuietTellsOnlyFailures)
{
    std::string out;
    // The third argument true makes the report quiet.
    BatchReport report([&](const std::string& s) { out += s; }, false, true);
    report.progress(clip(1, "Analyze", 50));
    report.succeeded(clip(1, "Transform", 100));
    report.summary(1, 0, 0);
    // Quiet drops progress, success lines and the summary of a clean batch.
    EXPECT_EQ(out, "");
    report.failed(clip(2, "", 0), "exists already; --overwrite replaces it");
    // Once a clip is skipped, the failure line and the summary both print even when quiet.
    report.summary(1, 0, 1);
    EXPECT_EQ(out, "clip2.mp4: exists already; --overwrite replaces it\n"
                   "2 clips: 1 succeeded, 0 failed, 1 skipped\n");
}

} // namespace
} // namespace calm
