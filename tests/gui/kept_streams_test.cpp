// What the steadied copy keeps, through the window's Fix with Debian's real
// converter: every track, the tags, the chapters, the codec and the colours.

#include "core/media/probe.h"
#include "fake_converter.h"
#include "gui/fix.h"
#include "gui/progress_dialog.h"
#include "kept_sources.h"

#include <QCoreApplication>
#include <filesystem>
#include <gtest/gtest.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// For each prepared source, runs run_fix through a real ProgressDialog with the real converter and
// compares the target with the source through expect_kept.
TEST(KeptStreams, TheWindowsFixKeepsEveryTrackTagAndColour)
{
    test::FakeConverter folder{false};
    folder.use_real_converter();
    const fs::path clips = folder.root() / "clips";
    fs::create_directories(clips);
    for (const auto& source : test::kept_sources()) {
        SCOPED_TRACE(source.name);
        std::string log;
        // The source is made with the real converter, and the log says why if that fails.
        ASSERT_TRUE(test::make_kept_source(source, clips, &log)) << log;
        const fs::path file = clips / source.name;
        const fs::path target =
            clips / (fs::path(source.name).stem().string() + "-" + source.target);

        MediaInfo media;
        std::string code;
        ASSERT_TRUE(probe_media(code, file.string(), media, folder.env)) << code;
        // Probing does not set the name, so the test sets it as a load would.
        media.filename = file.string();
        SaveDialogState save;
        std::atomic<bool> cancel_flag{true};
        // Counts calls of the success callback given to the job.
        int successes = 0;
        ProgressDialog progress{
            folder.env,
            JobInputs{media, save, cancel_flag, [] { return Parameters{}; }, [&] { ++successes; }}};
        folder.dialogs.messages.clear();
        // The save dialog will answer with this path, so run_fix writes exactly this target.
        folder.dialogs.save_answers.push_back(target.string());
        FixContext context{folder.env, nullptr, media, save, cancel_flag, progress};
        run_fix(context);
        // Delivers queued events, so the success callback has run before it is counted.
        QCoreApplication::processEvents();

        // On failure the first box's text is printed to show why.
        EXPECT_EQ(successes, 1) << (folder.dialogs.messages.empty()
                                        ? std::string()
                                        : folder.dialogs.messages[0].text);
        ASSERT_TRUE(fs::exists(target));
        test::expect_kept(source, file, target);
    }
}

} // namespace
} // namespace calm
