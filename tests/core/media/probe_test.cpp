/*
 * Checks probe_media, which runs the converter on a file, reads what it prints and fills a
 * MediaInfo record, returning whether a duration was found and otherwise leaving a text in code.
 * Three kinds of converter feed it. ScriptedProcess hands prepared pieces of a fixture through the
 * Environment's make_process. FakeConverter runs a small script of out, sleep and exit steps. The
 * RealConverter fixture links a real ffmpeg in the fake's place. Results are compared with each
 * fixture's description by expect_record, and tests that start processes check that
 * child_processes is empty afterwards.
 */
#include "core/converter/runner.h"
#include "core/media/probe.h"
#include "core/media/timecode.h"
#include "core/text/numbers.h"
#include "media_descriptions.h"
#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace calm {
namespace {

namespace fs = std::filesystem;
using test::child_processes;
using test::expect_record;
using test::FakeConverter;
using test::untouched;
using test::untouched_record;

// Looks up a fixture's description by name. A misspelt name throws instead of yielding some
// default, so a test can't pass against a description that doesn't exist.
const test::Described& described(const std::string& fixture)
{
    for (const auto& d : test::described_fixtures())
        if (d.fixture == fixture)
            return d;
    throw std::logic_error("no fixture " + fixture);
}

// A converter that hands over exactly the given reads, one per turn, then ends
// with status 1 as ffmpeg does when it is given no output file.
class ScriptedProcess final : public ChildProcess
{
  public:
    explicit ScriptedProcess(std::vector<std::string> reads) : reads_(std::move(reads)) {}
    bool create_pipe() override { return true; }
    bool start(const std::vector<std::string>&, const std::string&) override { return true; }
    // Reports the size of the next read, or 0 once all are handed over, so a caller that peeks
    // sees exactly one piece per turn. For reads {"ab", "c"} it reports 2, then 1, then 0.
    bool peek(std::uint32_t& waiting) override
    {
        waiting = next_ < reads_.size() ? static_cast<std::uint32_t>(reads_[next_].size()) : 0;
        return true;
    }
    // Hands over the next whole piece and advances. A piece larger than max fails the read rather
    // than being split, and reading past the last piece throws from at(). No terminating zero is
    // written after the copied bytes.
    bool read(char* buffer, std::uint32_t max, std::uint32_t& got) override
    {
        const std::string& r = reads_.at(next_++);
        if (r.size() > max)
            return false;
        r.copy(buffer, r.size());
        got = static_cast<std::uint32_t>(r.size());
        return true;
    }
    // Never waits, so output reaches the probe only through peek and read.
    bool wait_for_output(int) override { return false; }
    // Ends exactly when every read has been taken.
    bool has_ended() override { return next_ == reads_.size(); }
    ExitStatus exit_status() const override { return {true, false, 1}; }
    void terminate() override {}
    void close() override {}

  private:
    // The pieces in the order they are handed over.
    std::vector<std::string> reads_;
    // Index of the next piece to hand over; it equals reads_.size() once all are taken.
    std::size_t next_ = 0;
};

// Cuts text into consecutive pieces of size bytes, with the last one shorter when size doesn't
// divide the length: "abcdefg" in 3 gives "abc", "def", "g". Empty text gives no pieces, and a
// size of 0 would never advance the loop.
std::vector<std::string> pieces_of(const std::string& text, std::size_t size)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size(); at += size)
        out.push_back(text.substr(at, size));
    return out;
}

TEST(MediaProbe, WhereTheReadsSplitTheOutputDoesNotMatter)
{
    // One byte per read leaves every blank and line break at a read's edge,
    // and most reads repeat earlier text.
    for (const std::size_t size : {1u, 3u, 64u, 512u}) {
        // Every described fixture is probed at each read size; the trace names both, so a failure
        // points to one output and one split.
        for (const auto& want : test::described_fixtures()) {
            SCOPED_TRACE(std::string(want.fixture) + " in reads of " + std::to_string(size));
            Environment env;
            env.system_folder = "/nowhere";
            const auto reads = pieces_of(test::fixture_text(want.fixture), size);
            // Each started process gets its own copy of the pieces, so it begins again at the
            // first read.
            env.make_process = [reads] { return std::make_unique<ScriptedProcess>(reads); };
            MediaInfo info = untouched_record();
            // code starts non-empty, so the check below tells that a successful probe leaves it
            // alone and a failed one replaces it with "No duration!".
            std::string code = "caller";
            EXPECT_EQ(probe_media(code, "/videos/clip.mp4", info, env), want.loads);
            EXPECT_EQ(code, want.loads ? "caller" : "No duration!");
            expect_record(info, want);
        }
    }
}

// The fake converter's "out" takes one line with escapes.
std::string escaped(const std::string& text)
{
    std::string out;
    // Doubles backslashes and writes each control byte, line breaks included, as \x and two
    // upper-case hex digits, so a newline becomes \x0A and the whole text fits on one out line.
    // Bytes from 32 up pass unchanged.
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 32) {
            char b[8];
            // The 8-byte buffer holds the four characters and the terminating zero.
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Where the n-th `marker` (from 1) starts, or ends when `end` is set.
std::size_t at(const std::string& text, const std::string& marker, int n, bool end)
{
    // Searches again from one past each hit, so overlapping markers count: for "aa" in "aaa" the
    // second starts at 1. An n of 0 or less gives the first. A missing n-th marker throws, so a
    // case never cuts at npos.
    std::size_t p = text.find(marker);
    while (--n > 0 && p != std::string::npos)
        p = text.find(marker, p + 1);
    if (p == std::string::npos)
        throw std::logic_error("fixture lacks " + marker);
    return end ? p + marker.size() : p;
}

TEST(MediaProbe, ReadsSplitAtAwkwardPlacesByARealPipe)
{
    const std::string h264 = test::fixture_text("h264_aac");
    const std::string two = test::fixture_text("two_video");
    // Text found at least twice in the two_video fixture. The third case below cuts around its
    // second occurrence, giving that line a read of its own whose text matches an earlier read.
    const std::string repeated =
        ": Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), ";
    struct Case
    {
        const char* shows;
        const char* fixture;
        std::vector<std::size_t> cuts;
    };
    const Case cases[] = {
        {"a read ending inside \"Duration: \"", "h264_aac", {at(h264, "Duration:", 1, true)}},
        {"a read ending right after the frame size", "h264_aac", {at(h264, "320x240", 1, true)}},
        {"a read that repeats earlier text",
         "two_video",
         {at(two, repeated, 2, false), at(two, repeated, 2, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::string text = test::fixture_text(c.fixture);
        std::string script = "on *\n";
        std::size_t from = 0;
        // Each cut closes one out step at its byte offset. The text after the last cut goes into a
        // final out before exit 1, so cuts {a, b} give the pieces [0,a), [a,b) and [b,end).
        for (const std::size_t cut : c.cuts) {
            // The pause lets the probe take each piece as a read of its own.
            script += "out " + escaped(text.substr(from, cut - from)) + "\nsleep 60\n";
            from = cut;
        }
        script += "out " + escaped(text.substr(from)) + "\nexit 1\n";
        FakeConverter fake;
        fake.script(script);
        MediaInfo info = untouched_record();
        std::string code;
        // Here code starts empty and must stay so on success.
        EXPECT_TRUE(probe_media(code, "/videos/clip.mp4", info, fake.env));
        EXPECT_EQ(code, "");
        expect_record(info, described(c.fixture));
        // No converter process may be left running after the probe.
        EXPECT_TRUE(child_processes().empty());
    }
}

TEST(MediaProbe, KeepsHowTheConverterWasBuilt)
{
    // The probe keeps the value after "configuration: " from this banner.
    const std::string banner = "ffmpeg version 5.1.9 Copyright (c) 2000-2026 the FFmpeg "
                               "developers\n  built with gcc 12 (GCC)\n  configuration: "
                               "--disable-everything --enable-libx264\n";
    for (const bool with_banner : {true, false}) {
        SCOPED_TRACE(with_banner ? "a banner" : "none");
        FakeConverter fake;
        fake.script("on *\nout " +
                    escaped((with_banner ? banner : "") + test::fixture_text("h264_aac")) +
                    "\nexit 1\n");
        MediaInfo info;
        // The field starts filled, so the case without a banner shows the probe sets it to empty
        // rather than keeping the old value.
        info.converter_configuration = "from before";
        std::string code;
        EXPECT_TRUE(probe_media(code, "/videos/clip.mp4", info, fake.env));
        EXPECT_EQ(info.converter_configuration,
                  with_banner ? "--disable-everything --enable-libx264" : "");
    }
}

TEST(MediaProbe, PassesTheFileAsOneArgumentBehindMinusI)
{
    FakeConverter fake;
    fake.script("on *\nout " + escaped(test::fixture_text("portrait")) + "\nexit 1\n");
    // A blank, a comma and quotes in the path show that it reaches the converter unchanged as a
    // single argument.
    const std::string path = "/videos/shaky clip, \"take 2\".mp4";
    MediaInfo info;
    std::string code;
    EXPECT_TRUE(probe_media(code, path, info, fake.env));
    const auto runs = fake.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{fake.converter(), "-i", path}));
    // The probe doesn't copy the path it was given into filename.
    EXPECT_EQ(info.filename, "");
}

TEST(MediaProbe, Failures)
{
    struct Case
    {
        const char* shows;
        bool with_converter;
        std::string script;
        const char* code;
        // want holds the fixture name, whether it loads and six fields, where untouched means the
        // field keeps the value untouched_record gave it.
        test::Described want;
    };
    // Only the missing converter leaves code "012" and the whole record as it was. The other
    // failures set "No duration!" and empty the last two fields. A duration of N/A still fails,
    // yet keeps the frame size it read.
    const Case cases[] = {
        {"no converter to start: the record stays as it was",
         false,
         "",
         "012",
         {"", false, untouched, untouched, untouched, untouched, untouched, untouched}},
        {"the converter could not open the file",
         true,
         "on *\nout " + escaped(test::fixture_text("not_media")) + "\nexit 1\n",
         "No duration!",
         {"", false, untouched, untouched, untouched, untouched, "", ""}},
        {"a description whose duration is N/A",
         true,
         "on *\nout Input #0, h264, from 'clip.h264':\\n  Duration: N/A, bitrate: N/A\\n"
         "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps\\n\nexit 1\n",
         "No duration!",
         {"", false, "N/A", "", untouched, untouched, "320", "240"}},
        {"a converter that prints nothing",
         true,
         "on *\nexit 1\n",
         "No duration!",
         {"", false, untouched, untouched, untouched, untouched, "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // Constructed without a converter when the case has none; a script is only given to a
        // converter that exists.
        FakeConverter fake(c.with_converter);
        if (c.with_converter)
            fake.script(c.script);
        MediaInfo info = untouched_record();
        std::string code;
        EXPECT_FALSE(probe_media(code, "/videos/clip.mp4", info, fake.env));
        EXPECT_EQ(code, c.code);
        expect_record(info, c.want);
        EXPECT_TRUE(child_processes().empty());
    }
}

// Debian's ffmpeg stands in as the converter.
class RealConverter : public ::testing::Test
{
  protected:
    // Replaces the fake converter's file with a symbolic link to the real program, so probes run
    // it through the same environment. The old file is removed first because create_symlink fails
    // when the path already exists.
    void SetUp() override
    {
        fs::remove(fake.converter());
        fs::create_symlink(CALM_FFMPEG, fake.converter());
    }

    FakeConverter fake;
};

TEST_F(RealConverter, ProbesAFreshlyMadeFile)
{
    const std::string clip = (fake.root() / "shaky clip (take 2).mp4").string();
    // The command goes through std::system, so the program and the clip path are quoted to keep
    // the blanks and brackets in the name. The clip is a one-second 160x120 test picture at 25 fps
    // with a 440 Hz tone, cut to the shorter stream.
    const std::string make =
        std::string("\"") + CALM_FFMPEG +
        "\" -hide_banner -loglevel error -nostdin -y"
        " -f lavfi -i testsrc=size=160x120:rate=25:duration=1"
        " -f lavfi -i sine=frequency=440:duration=1"
        " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest \"" +
        clip + "\"";
    ASSERT_EQ(std::system(make.c_str()), 0);

    MediaInfo info;
    std::string code;
    ASSERT_TRUE(probe_media(code, clip, info, fake.env)) << code;
    EXPECT_EQ(code, "");
    EXPECT_EQ(info.filename, "");
    // The duration text, read back as seconds, must be within 0.1 of the one second requested.
    EXPECT_NEAR(seconds_from_clock(info.duration), 1.0, 0.1) << info.duration;
    EXPECT_EQ(info.width, "160");
    EXPECT_EQ(info.height, "120");
    // All three rates must read as whole numbers above zero; a text that doesn't parse counts as 0
    // and fails.
    for (const std::string* rate : {&info.bitrate, &info.videobitrate, &info.audiobitrate})
        EXPECT_GT(whole_number(*rate).value_or(0), 0) << "'" << *rate << "'";
    EXPECT_TRUE(child_processes().empty());
}

// Tags are the file's own text: a title or comment may read like the
// description's facts, and Debian's ffmpeg prints them before the facts.
TEST_F(RealConverter, TagsThatReadLikeFactsAreNotTaken)
{
    const struct
    {
        const char* shows;
        std::vector<std::string> tags;
    } cases[] = {
        {"a long duration, a low bit rate and a tall frame",
         {"-metadata", "title=Duration: 09:00:00.00, start: 0, bitrate: 3 kb/s", "-metadata",
          "comment=shot 1x99999999, 7x5,", "-metadata:s:v:0",
          "title=Stream #0:0: Video: h264, yuv420p, 8000x8000, 1 kb/s"}},
        {"a duration that is not there", {"-metadata", "title=Duration: N/A,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::string clip = (fake.root() / "tagged.mkv").string();
        // One second of test picture with no audio, so only the tags can bring in the misleading
        // facts.
        std::vector<std::string> args = {
            "-hide_banner", "-loglevel", "error",
            "-nostdin",     "-y",        "-f",
            "lavfi",        "-i",        "testsrc=size=160x120:rate=25:duration=1",
            "-c:v",         "libx264",   "-preset",
            "ultrafast",    "-pix_fmt",  "yuv420p"};
        // The tag options go after the codec options and before the output file.
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        args.push_back(clip);
        const auto made = test::run_program(CALM_FFMPEG, args);
        ASSERT_TRUE(made.ok) << made.err;

        MediaInfo info;
        std::string code;
        ASSERT_TRUE(probe_media(code, clip, info, fake.env)) << code;
        EXPECT_NEAR(seconds_from_clock(info.duration), 1.0, 0.1) << info.duration;
        // The tags' 8000x8000 and 1x99999999 must not replace the real 160x120.
        EXPECT_EQ(info.width, "160");
        EXPECT_EQ(info.height, "120");
        // A bit rate taken from the title tag, 3 kb/s, would fail this floor of 10.
        EXPECT_GT(whole_number(info.bitrate).value_or(0), 10) << info.bitrate;
        // The video stream's rate must stay empty, so the stream tag's 1 kb/s is shown not to be
        // taken.
        EXPECT_EQ(info.videobitrate, "");
    }
}

TEST_F(RealConverter, AFileItCannotOpenHasNoDuration)
{
    const fs::path broken = fake.root() / "broken.mp4";
    // Text that isn't media, which the real converter can't open.
    test::write_file(broken, "not a video\n");
    MediaInfo info = untouched_record();
    std::string code;
    EXPECT_FALSE(probe_media(code, broken.string(), info, fake.env));
    EXPECT_EQ(code, "No duration!");
    // As with the scripted not_media case, the last two fields are emptied while the rest stay
    // untouched.
    expect_record(info, {"", false, untouched, untouched, untouched, untouched, "", ""});
}

} // namespace
} // namespace calm
