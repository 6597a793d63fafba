#pragma once
// A fixture with the program's windows started as the program starts them,
// behind a fake converter that passes the start-up check and nothing more.

#include "fake_converter.h"
#include "gui/program.h"

#include <gtest/gtest.h>
#include <memory>

namespace calm::test {

class StartedWindows : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fake.script("on *\nout ffmpeg version fake\\n\nexit 1\n");
        program = start(fake.env);
        ASSERT_NE(program, nullptr);
    }
    FakeConverter fake;
    std::unique_ptr<Program> program;
};

} // namespace calm::test
