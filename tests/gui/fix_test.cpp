#include "gui/fix.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

TEST(SaveTypes, PreparingTheDialogClearsTheLastTarget)
{
    SaveDialogState d;
    d.file_name = "/v/old.mp4";
    d.filter_index = 3;
    prepare_save_dialog(d, "/v/a.Mp4");
    EXPECT_EQ(d.file_name, "");
    EXPECT_EQ(d.filter_index, 0);
    EXPECT_EQ(d.default_ext, "Mp4");
    EXPECT_EQ(d.filter.substr(0, 12), "*.MP4|*.mp4|");
}

} // namespace
} // namespace calm
