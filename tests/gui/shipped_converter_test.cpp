// The window's job and the steady preview with the converter this build
// ships (on Windows the one the installer brings, under wine; on Linux
// Debian's), on a clip Debian's ffmpeg made beside its own analysis of it
// (tests/support/real_clip.sh): whatever the system, the analysis
// must come out as Linux's to the byte.

#include "child.h"
#include "child_output.h"
#include "core/media/probe.h"
#include "fake_converter.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/program.h"
#include "gui/progress_dialog.h"
#include "gui/widgets/gauge.h"
#include "gui/widgets/image_view.h"
#include "loop_frames.h"
#include "recording_process.h"
#include "shown_program.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using calm::test::child;

namespace calm {
namespace {

namespace fs = std::filesystem;

const fs::path made = CALM_REAL_CLIP_FOLDER;

std::size_t count_with(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.find(text) != std::string::npos;
    }));
}

// The program with the shipped converter, the settings real_clip.sh chose,
// two cores for the analysis, and every converter run noted.
struct ShippedRig
{
    test::FakeConverter fake{false};
    test::RecordedRuns runs;
    std::unique_ptr<Program> program;
    MainWindow* w = nullptr;

    ShippedRig()
    {
        fake.use_real_converter();
        fs::create_directories(fs::path(fake.settings_file()).parent_path());
        fs::copy_file(made / "calmview.ini", fake.settings_file());
        fake.env.analysis_runs = 2;
        fake.env.make_process = runs.factory();
        program = test::start_shown(fake.env);
        w = program ? program->main.get() : nullptr;
    }
    ~ShippedRig() { test::end_shown(program); }

    void load(const fs::path& clip)
    {
        fake.dialogs.open_answers.push_back({clip.string()});
        w->load_video();
    }
};

TEST(ShippedConverter, TheWindowsJobSteadiesARealClipAsLinuxDoes)
{
    ShippedRig rig;
    ASSERT_NE(rig.w, nullptr) << "the converter's banner check";
    const fs::path clip = made / "clip.mp4";
    rig.load(clip);
    ASSERT_TRUE(rig.fake.dialogs.messages.empty()) << rig.fake.dialogs.messages[0].text;

    // The probe's facts and the preview frame.
    const MediaInfo source = rig.w->media();
    EXPECT_EQ(source.duration, "00:00:10.00");
    EXPECT_EQ(source.width, "320");
    EXPECT_EQ(source.height, "240");
    EXPECT_GT(std::stoi(source.videobitrate), 0);
    EXPECT_GT(std::stoi(source.audiobitrate), 0);
    EXPECT_FALSE(source.converter_configuration.empty());
    ASSERT_EQ(source.streams.streams.size(), 3u);
    const auto* preview = child<ImageView>(*rig.w, "preview");
    ASSERT_TRUE(preview->has_image());
    EXPECT_NEAR(preview->image().width() * 3.0 / 4, preview->image().height(), 1.0);

    // Both passes, as the progress window shows them.
    std::vector<std::pair<QString, int>> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString step = child<QLabel>(*rig.program->progress, "step_label")->text();
        const int at = child<Gauge>(*rig.program->progress, "gauge")->progress();
        if (!step.isEmpty() && (shown.empty() || shown.back() != std::pair(step, at)))
            shown.emplace_back(step, at);
    });
    watch.start(5);
    rig.runs.take();
    const fs::path target = rig.fake.root() / "out" / "steady.mp4";
    fs::create_directories(target.parent_path());
    rig.fake.dialogs.save_answers.push_back(target.string());
    rig.w->fix();
    ASSERT_TRUE(test::wait_until([&] { return !rig.fake.dialogs.messages.empty(); }, 240000));
    watch.stop();
    EXPECT_EQ(rig.fake.dialogs.message_texts(),
              std::vector<std::string>{"The process completed successfully!"});
    auto inside = [&](const char* step, int low, int high) {
        return std::count_if(shown.begin(), shown.end(), [&](const auto& s) {
            return s.first.startsWith(QLatin1String(step)) && s.second > low && s.second < high;
        });
    };
    // The converter tells its progress twice a second: a pass may be over
    // before the analysis' stretches said more than their last word.
    EXPECT_GE(inside("Analyze", -1, 51), 1);
    EXPECT_GE(inside("Process", 50, 100), 1);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1].second, shown[i].second) << "the gauge only moves on";

    // Two stretches at once, joined: no whole-clip analysis after them.
    const auto ran = rig.runs.take();
    EXPECT_EQ(count_with(ran, "vidstabdetect="), 2u) << ::testing::PrintToString(ran);
    EXPECT_EQ(count_with(ran, "[calm]trim=end_frame="), 1u) << ::testing::PrintToString(ran);
    EXPECT_EQ(count_with(ran, "vidstabtransform="), 1u) << ::testing::PrintToString(ran);
    std::vector<std::string> kept;
    for (const auto& name : test::file_names_in(rig.fake.env.cache_folder))
        if (fs::path(name).extension() == ".trf")
            kept.push_back(name);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(test::read_file(fs::path(rig.fake.env.cache_folder) / kept[0]) ==
                test::read_file(made / "linux.trf"))
        << "the joined analysis differs from Debian's converter's";

    // The copy keeps every track with its language, and the tags.
    MediaInfo steady;
    std::string code;
    ASSERT_TRUE(probe_media(code, target.string(), steady, rig.fake.env)) << code;
    EXPECT_EQ(steady.duration, source.duration);
    EXPECT_EQ(steady.width, "320");
    ASSERT_EQ(steady.streams.streams.size(), source.streams.streams.size());
    for (std::size_t i = 0; i < source.streams.streams.size(); ++i) {
        const auto& was = source.streams.streams[i];
        const auto& is = steady.streams.streams[i];
        EXPECT_EQ(is.kind, was.kind) << i;
        EXPECT_EQ(is.codec, was.codec) << i;
        EXPECT_EQ(is.language, was.language) << i;
    }
    for (const char* tag : {"title", "comment", "creation_time"})
        EXPECT_NE(
            std::find(steady.streams.global_tags.begin(), steady.streams.global_tags.end(), tag),
            steady.streams.global_tags.end())
            << tag;
}

// ffmpeg for Windows used to read the transforms file in text mode, where
// the C runtime takes a 0x1A byte for the file's end and the frames after it
// went unsteadied. The transform pass must read the whole file, whatever it
// holds: with such a byte in a comment it steadies the frames exactly as
// without it.
TEST(ShippedConverter, TheTransformPassReadsTheTransformsFileToItsEnd)
{
    test::FakeConverter fake(false);
    fake.use_real_converter();
    const fs::path folder = fake.root() / "transforms";
    fs::create_directories(folder);
    const std::string analysis = test::read_file(made / "linux.trf");
    const auto frames = analysis.find("\nFrame 1 ");
    ASSERT_NE(frames, std::string::npos);
    test::write_file(folder / "plain.trf", analysis);
    test::write_file(folder / "marked.trf", analysis.substr(0, frames + 1) +
                                                "# \x1a ends a text\n" +
                                                analysis.substr(frames + 1));
    // The frames' checksums; the file is named relative to the working
    // folder, as the job names calm.trf, so no drive letter's colon reaches
    // the filter's options.
    auto steadied = [&](const std::string& transforms) {
        auto process = make_child_process();
        EXPECT_TRUE(process->create_pipe());
        EXPECT_TRUE(process->start({fake.converter(), "-i", (made / "clip.mp4").string(), "-an",
                                    "-sn", "-vf", "vidstabtransform=input=" + transforms, "-f",
                                    "framecrc", "-y", transforms + ".crc"},
                                   folder.string()));
        const std::string output = test::read_all(*process);
        EXPECT_TRUE(process->exit_status().clean()) << output;
        process->close();
        return test::read_file(folder / (transforms + ".crc"));
    };
    const std::string plain = steadied("plain.trf");
    EXPECT_NE(plain.find("0,        249,"), std::string::npos) << "every frame of 10 s at 25/s";
    EXPECT_EQ(steadied("marked.trf"), plain);
}

TEST(ShippedConverter, TheSteadyPreviewRunsItsTwoConvertersOnARealClip)
{
    ShippedRig rig;
    ASSERT_NE(rig.w, nullptr);
    rig.load(made / "clip.mp4");
    ASSERT_TRUE(rig.fake.dialogs.messages.empty()) << rig.fake.dialogs.messages[0].text;
    rig.runs.take();
    auto* button = child<QPushButton>(*rig.w, "steady_button");
    auto* view = child<LoopView>(*rig.w, "loop_view");
    button->click();
    ASSERT_TRUE(test::wait_until([&] { return view->playing() || !button->isChecked(); }, 120000) &&
                view->playing())
        << (rig.fake.dialogs.messages.empty() ? std::string("not played")
                                              : rig.fake.dialogs.messages[0].text);

    const auto ran = rig.runs.take();
    ASSERT_EQ(ran.size(), 2u) << ::testing::PrintToString(ran);
    EXPECT_NE(ran[0].find("vidstabdetect="), std::string::npos) << ran[0];
    EXPECT_NE(ran[1].find("vidstabtransform="), std::string::npos) << ran[1];
    const SteadyLoop& loop = *view->loop();
    EXPECT_EQ(loop.frames, 100) << "4 s at 25 frames a second";
    const double before = test::mean_global_motion(test::loop_half(loop, false));
    const double after = test::mean_global_motion(test::loop_half(loop, true));
    RecordProperty("motion_before", std::to_string(before));
    RecordProperty("motion_after", std::to_string(after));
    EXPECT_GT(before, 1.0);
    EXPECT_LE(after, before / 2) << "before " << before << ", after " << after;
}

} // namespace
} // namespace calm
