#pragma once
// The program started as it starts, its main window shown and active as a
// user finds it; and ended again with no converter left behind.

#include "fake_converter.h"
#include "gui/main_window.h"
#include "gui/program.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace calm::test {

// Nothing when the start-up check failed.
inline std::unique_ptr<Program> start_shown(Environment& env)
{
    auto program = start(env);
    if (program) {
        MainWindow* w = program->main.get();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    return program;
}

inline void end_shown(std::unique_ptr<Program>& program)
{
    if (program)
        program->main->close();
    program.reset();
    EXPECT_TRUE(child_processes().empty());
}

} // namespace calm::test
