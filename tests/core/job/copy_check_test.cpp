// The check of every steadied copy: what it compares, and a job whose
// transform (the scripted converter) writes a copy short of a track, the
// copy described and counted by Debian's converter.

#include "core/job/copy_check.h"
#include "core/job/stabilization_job.h"
#include "core/media/media_streams.h"
#include "core/media/probe.h"
#include "fake_converter.h"
#include "run_program.h"
#include "shaky_clip.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Probe result built from a duration and stream lines under an Input header. The width, height and
// rotation fields stay unset, so sizes come only from the stream lines.
MediaInfo described(const std::string& duration, const std::string& streams)
{
    MediaInfo media;
    media.filename = "/v/clip.mp4";
    media.duration = duration;
    media.streams = parse_media_streams("Input #0, mov, from 'a':\n" + streams);
    return media;
}

// One video and two mono audio tracks told apart only by language, so a swap in order can be seen.
const std::string video = "  Stream #0:0(und): Video: h264, yuv420p, 320x240, 25 fps\n";
const std::string english = "  Stream #0:1(eng): Audio: aac, 48000 Hz, mono\n";
const std::string french = "  Stream #0:2(fra): Audio: aac, 48000 Hz, mono\n";

// copy_differences returns an empty string for a copy matching the plan. Otherwise it returns one
// clause per difference, joined by a semicolon, as the no video case shows.
TEST(CopyCheck, ACopyDiffersInWhatItHoldsFromThePlan)
{
    const MediaInfo source = described("00:00:10.00", video + english + french);
    // The plan expects 250 frames, which is ten seconds at the video's 25 fps.
    const PlannedCopy plan = planned_copy(source, "/v/steady.mp4", 250);
    const struct
    {
        const char* shows;
        MediaInfo copy;
        std::optional<long long> frames;
        std::string differs; // empty: as planned
    } cases[] = {
        {"as planned", source, 250, ""},
        {"one frame more, as an encoder may end", source, 251, ""},
        {"a track missing", described("00:00:10.00", video + english), 250,
         "it holds the tracks video, audio (eng) where video, audio (eng), audio (fra) were "
         "planned"},
        {"the languages swapped",
         described("00:00:10.00", video + "  Stream #0:1(fra): Audio: aac, 48000 Hz, mono\n"
                                          "  Stream #0:2(eng): Audio: aac, 48000 Hz, mono\n"),
         250,
         "it holds the tracks video, audio (fra), audio (eng) where video, audio (eng), audio "
         "(fra) were planned"},
        {"a time code track the container wrote of its own",
         described("00:00:10.00", video + english + french +
                                      "  Stream #0:3(eng): Data: none (tmcd / 0x64636D74)\n"),
         250, ""},
        {"another frame size",
         described("00:00:10.00",
                   "  Stream #0:0: Video: h264, yuv420p, 320x180, 25 fps\n" + english + french),
         250, "its frame size is 320x180 where 320x240 was planned"},
        {"frames missing", source, 237, "its video has 237 frames where the source has 250"},
        {"frames not counted", source, std::nullopt, "its frames could not be counted"},
        {"cut short", described("00:00:09.00", video + english + french), 250,
         "it lasts 9.00 s where the source lasts 10.00 s"},
        {"no video", described("00:00:10.00", english + french), 250,
         "it holds the tracks audio (eng), audio (fra) where video, audio (eng), audio (fra) were "
         "planned; it holds no video"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copy_differences(plan, c.copy, c.frames), c.differs) << c.shows;
}

TEST(CopyCheck, ThePlanFollowsWhatThePassesMakeOfTheSource)
{
    // A turned, odd-sized video steadied into MKV with a cover: shown turned,
    // cropped even; the cover is read back as a picture.
    MediaInfo media = described("00:00:02.00", "  Stream #0:0: Video: h264, yuv420p, 321x181, "
                                               "25 fps\n"
                                               "  Stream #0:1: Video: png, rgb24(pc), 64x64 "
                                               "(attached pic)\n");
    media.rotation = "-90.00";
    // The plan is 180x320: the 321x181 frame is cropped to 320x180, then swapped by the -90
    // rotation. The cover is planned as a second video track whose third field is true.
    const PlannedCopy plan = planned_copy(media, "/v/steady.mkv", 50);
    EXPECT_EQ(plan.width, 180);
    EXPECT_EQ(plan.height, 320);
    ASSERT_TRUE(plan.tracks);
    EXPECT_EQ(*plan.tracks, (std::vector<PlannedTrack>{{StreamKind::video, {}, false},
                                                       {StreamKind::video, {}, true}}));
    // A variable rate laid out at the copy's 25 a second: 2 s make 50.
    const PlannedCopy uneven = planned_copy(described("00:00:02.00", video), "/v/s.mp4", 43);
    // 48 is reported as a difference even though it is more than the 43 frames counted in the
    // source.
    EXPECT_EQ(copy_differences(uneven, described("00:00:02.00", video), 50), "");
    EXPECT_NE(copy_differences(uneven, described("00:00:02.00", video), 48), "");
}

// The transform pass, the scripted converter, writes the copy it is given;
// Debian's converter probes the source and checks the copy.
TEST(CopyCheck, AJobWhoseCopyLacksATrackFailsAndKeepsNothing)
{
    // The source has the clip's track plus a sine tone, giving video and two audio tracks; a
    // second file keeps only the first audio. A full job is then run where the scripted transform
    // writes one of the two as its copy.
    test::FakeConverter fake;
    const fs::path clip = fake.root() / "shaky.mp4";
    test::ClipSpec shape;
    shape.seconds = 2;
    ASSERT_TRUE(test::make_shaky_clip(clip, shape));
    const fs::path source = fake.root() / "two tones.mp4";
    const fs::path short_of_one = fake.root() / "one tone.mp4";
    const std::string ffmpeg = test::ffmpeg_path();
    ASSERT_TRUE(
        test::run_program(ffmpeg, {"-v", "error", "-i", clip.string(), "-f", "lavfi", "-i",
                                   "sine=frequency=880:duration=2", "-map", "0", "-map", "1",
                                   "-c:v", "copy", "-c:a", "aac", "-shortest", source.string()})
            .ok);
    // Copies the video and the first audio track only, so one audio track is missing.
    ASSERT_TRUE(test::run_program(ffmpeg, {"-v", "error", "-i", source.string(), "-map", "0:v",
                                           "-map", "0:a:0", "-c", "copy", short_of_one.string()})
                    .ok);
    const struct
    {
        const char* shows;
        fs::path written;
        std::string code; // empty: success
    } cases[] = {
        {"a copy of every track", source, ""},
        {"a copy short of a track", short_of_one,
         "The steadied copy was not kept: it holds the tracks video, audio where video, audio, "
         "audio were planned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // Progress line the fake prints in each pass: 50 frames over 2 s.
        const std::string progress =
            "out frame=   50 fps=0.0 q=-0.0 size=N/A time=00:00:02.00 bitrate=N/A speed=2x\\n\n";
        // The script answers vidstabdetect with a transform file for 50 frames, and
        // vidstabtransform by copying the case's file into place. Any other call is handed to the
        // real converter, so probing and the copy check see real files.
        fake.script("on vidstabdetect\n" + progress + "write calm.trf " +
                    test::whole_transforms(50) + "\nexit 0\non vidstabtransform\n" + progress +
                    "copy-last " + c.written.string() + "\nexit 0\non *\nexec " + ffmpeg + "\n");
        MediaInfo media;
        std::string code;
        ASSERT_TRUE(probe_media(code, source.string(), media, fake.env)) << code;
        media.filename = source.string();
        const fs::path target = fake.root() / "steady.mp4";
        std::atomic<bool> cancel{false};
        // Observer that drops progress and time-left reports.
        struct Quiet final : JobObserver
        {
            void progressed(const ProgressStep&) override {}
            void time_left(std::optional<double>) override {}
        } quiet;
        {
            // The inner scope destroys the job before the target and leftover files are checked.
            StabilizationJob job(fake.env, {media, target.string(), Parameters{}}, cancel, quiet,
                                 nullptr);
            EXPECT_EQ(job.run(), c.code.empty());
            EXPECT_EQ(job.code(), c.code);
        }
        // Only a copy that passes the check is left at the target.
        EXPECT_EQ(fs::exists(target), c.code.empty());
        std::error_code ec;
        fs::remove(target, ec);
        // Whatever the outcome, no file named with the .calm- prefix may remain in the folder, and
        // the fake must hold no runtime entries.
        for (const auto& name : test::file_names_in(fake.root()))
            EXPECT_NE(name.rfind(".calm-", 0), 0u) << "no temporary copy is left: " << name;
        EXPECT_TRUE(fake.runtime_entries().empty());
    }
}

} // namespace
} // namespace calm
