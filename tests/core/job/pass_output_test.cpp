/*
 * Tests how a converter's stderr, read in arbitrary chunks, becomes progress and failure text.
 * progress_time takes the clock after time= when size= comes before it and bitrate= ends it.
 * progress_step turns that clock, the duration and the pass into a gauge and a label: the analysis
 * fills the gauge's lower half and the transform its upper half. PassOutput keeps state across
 * take() calls so that lines and failure texts cut between reads still count, and it ignores
 * failure words inside the file names it is given. failure_reason picks the last meaningful line
 * or falls back to the exit status.
 */
#include "core/job/pass_output.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace calm {
namespace {

// The percentage is time / duration × 100, rounded half to even, then halved toward zero, plus 50
// in the transform. For example, 0.25 s of 10 s is 2.5 %, which rounds to 2 and halves to 1. −1 s
// of 10 s is −10 %, halved to −5, giving 45.
TEST(ProgressStep, RoundsHalvesToEvenThenHalvesTowardZero)
{
    struct Case
    {
        const char* shows;
        const char* time;
        double duration;
        Pass pass;
        int gauge;
    };
    // The hours case reads 01:02:03 as 3723 s. Of 7446 s that is 50 %, halved to 25.
    const Case cases[] = {
        {"5 of 10 s in the analysis", "00:00:05.00", 10, Pass::analysis, 25},
        {"5 of 10 s in the transform", "00:00:05.00", 10, Pass::transform, 75},
        {"2.5 % rounds to 2, halved to 1", "00:00:00.25", 10, Pass::analysis, 1},
        {"3.5 % rounds to 4, halved to 2", "00:00:00.35", 10, Pass::analysis, 2},
        {"3 % halves to 1, truncated", "00:00:00.30", 10, Pass::transform, 51},
        {"102 % shows 51 in the analysis", "00:00:10.20", 10, Pass::analysis, 51},
        {"the hours and minutes count", "01:02:03.00", 7446, Pass::analysis, 25},
        {"a time before the start: the sign is the whole time's", "-00:00:01.00", 10,
         Pass::transform, 45},
        {"-3 % halves toward zero to -1", "-00:00:00.30", 10, Pass::transform, 49},
    };
    for (const auto& c : cases) {
        const auto step = progress_step(c.time, c.duration, c.pass);
        ASSERT_TRUE(step) << c.shows;
        EXPECT_EQ(step->gauge, c.gauge) << c.shows;
    }
    // The label is "Analyze" or "Process", then the time text exactly as given, then six dots.
    EXPECT_EQ(progress_step("00:00:05.12", 10, Pass::analysis)->label,
              "Analyze 00:00:05.12 ......");
    EXPECT_EQ(progress_step("00:00:05.12", 10, Pass::transform)->label,
              "Process 00:00:05.12 ......");
}

// Each of these gets no step at all. With a zero duration the percentage cannot be computed.
TEST(ProgressStep, AnUnreadableTimeOrNoDurationSkipsTheUpdate)
{
    struct Case
    {
        const char* shows;
        const char* time;
        double duration;
    };
    const Case cases[] = {
        {"N/A", "N/A", 10},
        {"an empty time, as when bitrate= is missing", "", 10},
        {"letters in the seconds", "00:00:ab", 10},
        {"a zero duration", "00:00:05.00", 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(progress_step(c.time, c.duration, Pass::analysis)) << c.shows;
}

// Without size= or time= the result is nullopt. When time= is found but no bitrate= follows it,
// the result is an empty string, which progress_step then refuses.
TEST(ProgressTime, TakesTheTextBeforeTheBlankAndBitrate)
{
    struct Case
    {
        const char* shows;
        const char* chunk;
        std::optional<std::string> time;
    };
    const Case cases[] = {
        {"a full progress line",
         "frame=   75 fps=0.0 q=-0.0 size=N/A time=00:00:03.01 bitrate=N/A speed=21.3x\r",
         "00:00:03.01"},
        {"the final line with Lsize=", "frame= 75 Lsize=1kB time=00:00:03.00 bitrate=1kbits/s",
         "00:00:03.00"},
        {"no size= in this chunk", "frame= 75 time=00:00:03.00 bitrate=N/A", std::nullopt},
        {"no time= in this chunk", "frame= 75 size=N/A", std::nullopt},
        {"cut before bitrate=", "frame= 75 size=N/A time=00:00:03.00 bit", ""},
        {"bitrate= before time=", "bitrate=N/A size=N/A time=00:00:03.00", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress_time(c.chunk), c.time) << c.shows;
}

// Progress comes only from a line ended by \r or \n. share is the pass's own percentage (3 s of 10
// s gives 30), not the halved gauge.
TEST(PassOutput, ProgressComesFromWholeLinesHoweverTheReadsCutThem)
{
    const std::string line =
        "frame=   75 fps=0.0 q=-0.0 size=N/A time=00:00:03.00 bitrate=N/A speed=21.3x\r";
    struct Case
    {
        const char* shows;
        std::vector<std::string> chunks;
        std::vector<std::optional<int>> shares; // per chunk
    };
    const Case cases[] = {
        {"one line, one read", {line}, {30}},
        {"cut inside time=", {line.substr(0, 40), line.substr(40)}, {std::nullopt, 30}},
        {"cut before its end", {line.substr(0, line.size() - 1), "\r"}, {std::nullopt, 30}},
        {"one byte a read",
         [&] {
             std::vector<std::string> bytes;
             for (const char c : line)
                 bytes.emplace_back(1, c);
             return bytes;
         }(),
         [&] {
             std::vector<std::optional<int>> shares(line.size());
             shares.back() = 30;
             return shares;
         }()},
        {"two lines in one read: the later one",
         {"frame= 1 size=N/A time=00:00:01.00 bitrate=N/A\rframe= 2 size=N/A time=00:00:02.00 "
          "bitrate=N/A\n"},
         {20}},
        {"a line not yet ended is not yet progress",
         {"frame= 1 size=N/A time=00:00:01.00 bitrate=N/A"},
         {std::nullopt}},
        {"size= and time= on two lines",
         {"frame= 1 size=N/A\n", "time=00:00:01.00 bitrate=N/A\r"},
         {std::nullopt, std::nullopt}},
        {"an unreadable time does not hide the readable one before it",
         {"frame= 1 size=N/A time=00:00:01.00 bitrate=N/A\rframe= 2 size=N/A time=N/A "
          "bitrate=N/A\r"},
         {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // 10 is the clip's duration in seconds, the same for every case.
        PassOutput out(Pass::analysis, 10);
        ASSERT_EQ(c.chunks.size(), c.shares.size());
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            const auto taken = out.take(c.chunks[i]);
            EXPECT_EQ(taken.failure, "");
            ASSERT_EQ(taken.progress.has_value(), c.shares[i].has_value()) << "read " << i;
            if (taken.progress) {
                EXPECT_EQ(taken.progress->share, *c.shares[i]) << "read " << i;
            }
        }
    }
}

// Two failure texts are recognised. An assertion beats "No such file", and glibc's form "Assertion
// `…' failed." is reported as "Assertion failed!". A text cut across two reads is still found, but
// not one spread over three, nor words on separate lines.
TEST(PassOutput, FindsFailureTextsAlsoSplitBetweenTwoReads)
{
    struct Case
    {
        const char* shows;
        std::vector<std::string> chunks;
        std::string failure; // after the last chunk
    };
    const Case cases[] = {
        {"no such file in one read", {"x.mp4: No such file or directory\n"}, "No such file"},
        {"no such file split", {"x.mp4: No su", "ch file or directory\n"}, "No such file"},
        {"both texts: the assertion wins",
         {"No such file\n", "Assertion failed!\n"},
         "Assertion failed!"},
        {"glibc's assertion",
         {"ffmpeg: frameinfo.c:38: vsFrameInfoInit: Assertion `width%2==0 && height%2==0' "
          "failed.\n"},
         "Assertion failed!"},
        {"glibc's assertion split",
         {"ffmpeg: frameinfo.c:38: vsFrameInfoInit: Assert",
          "ion `width%2==0 && height%2==0' failed.\n"},
         "Assertion failed!"},
        {"a text split over three reads is not joined", {"No su", "ch f", "ile"}, ""},
        {"the word alone on a line", {"Assertion\n", "of nothing failed\n"}, ""},
    };
    for (const auto& c : cases) {
        PassOutput out(Pass::analysis, 10);
        std::string failure;
        for (const auto& chunk : c.chunks)
            failure = out.take(chunk).failure;
        EXPECT_EQ(failure, c.failure) << c.shows;
    }
}

// The converter's input and output names are given to PassOutput. Failure words inside them must
// not count, even when a read starts or ends inside a name.
TEST(PassOutput, FailureTextsInTheConvertersFileNamesDoNotCount)
{
    const std::string source = "/v/No such file.mp4";
    const std::string output = "/Assertion failed!/.calm-1234abcd.mp4";
    struct Case
    {
        const char* shows;
        std::vector<std::string> chunks;
        std::string failure; // after the last chunk
    };
    const Case cases[] = {
        {"the input's name", {"Input #0, mov,mp4, from '" + source + "':\n"}, ""},
        {"the output's name", {"Output #0, mp4, to '" + output + "':\n"}, ""},
        {"a name split between reads",
         {"Input #0, mov,mp4, from '/v/No such fi", "le.mp4':\n  Duration: 00:00:02.00\n"},
         ""},
        {"a read ending inside the name", {"from '/v/No such file"}, ""},
        {"a read starting inside the name",
         {"Input #0, mov,mp4, from '/v/", "No such file.mp4':\n", "  Duration: 00:00:02.00\n"},
         ""},
        {"a real failure after the name",
         {source + ": No such file or directory\n"},
         "No such file"},
        {"a real assertion beside the names",
         {"to '" + output + "':\n",
          "ffmpeg: frameinfo.c:38: vsFrameInfoInit: Assertion `fi->planes==1' failed.\n"},
         "Assertion failed!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // The third argument lists the file names whose text is ignored.
        PassOutput out(Pass::transform, 10, {source, output});
        std::string failure;
        for (const auto& chunk : c.chunks)
            failure = out.take(chunk).failure;
        EXPECT_EQ(failure, c.failure);
    }
}

// Progress lines, the size summary and follow-on lines such as "Conversion failed!" or "Error
// reinitializing filters!" are passed over in favour of the earlier line that caused them. A
// follow-on line is used only when it is all there is.
TEST(PassOutput, ReportsAFailedConverterByItsLastMeaningfulLine)
{
    struct Case
    {
        const char* shows;
        std::vector<std::string> chunks;
        ExitStatus status;
        std::string reason;
    };
    // Going by the expected reasons, ExitStatus is {true, false, code} for a normal exit and
    // {true, true, signal} when a signal ended the process.
    const ExitStatus one{true, false, 1};
    const Case cases[] = {
        {"the last line",
         {"Output #0, mp4, to 'out.mp4':\n", "out.mp4: Permission denied\n"},
         one,
         "out.mp4: Permission denied"},
        {"a last line without its line break",
         {"Input #0\nout.mp4: Permission denied"},
         one,
         "out.mp4: Permission denied"},
        {"a line split between reads",
         {"out.mp4: Permi", "ssion denied\r\n"},
         one,
         "out.mp4: Permission denied"},
        {"progress lines and the summary say nothing",
         {"No space left\n", "frame= 9 size=1kB time=00:00:01.00 bitrate=1k\r",
          "video:35kB audio:260kB subtitle:0kB other streams:0kB global headers:0kB muxing "
          "overhead: unknown\n"},
         one,
         "No space left"},
        {"the lines that only say an earlier one failed",
         {"[AVFilterGraph @ 0x5613] Error initializing filter 'vidstabtransform' with args "
          "'input=calm.trf:smoothing=abc'\n",
          "Error reinitializing filters!\nFailed to inject frame into filter network: Invalid "
          "argument\nError while processing the decoded data for stream #0:0\nConversion "
          "failed!\n"},
         one,
         "[AVFilterGraph @ 0x5613] Error initializing filter 'vidstabtransform' with args "
         "'input=calm.trf:smoothing=abc'"},
        {"only a closing line", {"Conversion failed!\n"}, one, "Conversion failed!"},
        {"nothing printed", {}, ExitStatus{true, false, 3}, "exit status 3"},
        {"killed by a signal",
         {"Press [q] to stop, [?] for help\n"},
         ExitStatus{true, true, 9},
         "stopped by signal 9"},
        {"a Windows status code",
         {},
         ExitStatus{true, false, static_cast<int>(0xC0000005u)},
         "exit status 0xC0000005"},
    };
    for (const auto& c : cases) {
        PassOutput out(Pass::transform, 10);
        for (const auto& chunk : c.chunks)
            out.take(chunk);
        EXPECT_EQ(out.failure_reason(c.status), c.reason) << c.shows;
    }
}

} // namespace
} // namespace calm
