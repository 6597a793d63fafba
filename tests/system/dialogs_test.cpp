/*
 * Checks the pure helpers behind the file dialogs: adding a default extension and splitting a
 * filter string into pairs.
 */
#include "system/dialogs.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

TEST(Dialogs, DefaultExtensionOnlyForANameWithout)
{
    const struct
    {
        const char* name;
        const char* ext;
        const char* gives;
    } cases[] = {
        {"/v/out", "mp4", "/v/out.mp4"},
        {"/v/out.mkv", "mp4", "/v/out.mkv"},
        {"/v.d/out", "Mp4", "/v.d/out.Mp4"},
        {"/v/out", "", "/v/out"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(with_default_extension(c.name, c.ext), c.gives) << c.name;
}

TEST(Dialogs, FilterPairs)
{
    // Four bar-separated entries with a trailing bar give two pairs and no empty third.
    const auto pairs = filter_pairs("*.MP4|*.mp4|*.AVI|*.avi|");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"*.AVI", "*.avi"}));
}

} // namespace
} // namespace calm
