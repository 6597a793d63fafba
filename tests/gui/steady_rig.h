#pragma once
// The program's windows with a loaded clip, for the steady preview's tests:
// Debian's converter behind a script that logs each command line, or the
// fake one with a scripted probe.

#include "child.h"
#include "fake_converter.h"
#include "gui/loop_view.h"
#include "gui/main_window.h"
#include "gui/options_dialog.h"
#include "gui/program.h"
#include "shaky_clip.h"
#include "shown_program.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace calm::test {

namespace fs = std::filesystem;

struct SteadyRig
{
    FakeConverter fake;
    std::unique_ptr<Program> program;
    MainWindow* w = nullptr;
    fs::path clip = fake.root() / "clips/shaky.mp4";
    fs::path converter_log = fake.root() / "converter.log";

    // real: Debian's converter behind a script that logs each command line.
    explicit SteadyRig(bool real, const ClipSpec& shape = {320, 240, 25, 6, 6, 0})
    {
        if (real) {
            fs::create_directories(clip.parent_path());
            std::string log;
            EXPECT_TRUE(make_shaky_clip(clip, shape, &log)) << log;
            fs::remove(fake.converter());
            write_file(fake.converter(), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                                             converter_log.string() + "'\nexec '" + ffmpeg_path() +
                                             "' \"$@\"\n");
            fs::permissions(fake.converter(), fs::perms::owner_all);
        }
        program = start_shown(fake.env);
        w = program ? program->main.get() : nullptr;
    }
    ~SteadyRig() { end_shown(program); }

    void load(const fs::path& file)
    {
        fake.dialogs.open_answers.push_back({file.string()});
        w->load_video();
    }
    // OK in the options window, with the tripod turned on.
    void press_ok_with_tripod()
    {
        QTimer::singleShot(0, [this] {
            child<QCheckBox>(*program->options, "tripod_check")->setChecked(true);
            child<QPushButton>(*program->options, "ok_button")->click();
        });
        w->show_options();
    }
    QPushButton* button() const { return child<QPushButton>(*w, "steady_button"); }
    LoopView* view() const { return child<LoopView>(*w, "loop_view"); }
    bool play(int timeout_ms = 30000)
    {
        return wait_until([&] { return view()->playing() || !button()->isChecked(); },
                          timeout_ms) &&
               view()->playing();
    }
    // The converter's command lines logged since the last call.
    std::vector<std::string> logged()
    {
        std::vector<std::string> runs;
        std::istringstream in(read_file(converter_log));
        for (std::string line; std::getline(in, line);)
            runs.push_back(line);
        fs::remove(converter_log);
        return runs;
    }
    // The loop runs logged since the last call.
    std::vector<std::string> loop_runs() { return only(logged(), "rawvideo"); }

    // The lines that hold marker.
    static std::vector<std::string> only(const std::vector<std::string>& lines,
                                         const std::string& marker)
    {
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.find(marker) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

// A probe's description of a clip, for the fake converter.
inline std::string probe(const std::string& duration)
{
    return "on -i\nout Input #0, mov,mp4,m4a, from 'clip.mp4':\\n  Duration: " + duration +
           ", start: 0.000000, bitrate: 5123 kb/s\\n  Stream #0:0(und): Video: h264, yuv420p, "
           "320x240 [SAR 1:1], 4987 kb/s, 25 fps\\n\nexit 1\n";
}

// The loop's runs all write raw video; the grab has -vframes.
inline const std::string grab = "on -vframes\nbmp\nexit 0\n";

} // namespace calm::test
