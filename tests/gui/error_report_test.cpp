/*
 * Checks that guarded turns a thrown std::runtime_error into one error box captioned Calmora,
 * adding a full stop only when the text lacks one.
 */
#include "gui/error_report.h"
#include "recording_dialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace calm {
namespace {

TEST(ErrorReport, ShowsTheErrorWithAFullStopAndGoesOn)
{
    test::RecordingDialogs d;
    guarded(d, [] { throw std::runtime_error("'x' is not a valid integer value"); });
    guarded(d, [] { throw std::runtime_error("Ends already."); });
    // Returns normally, so no box is shown and only two messages are expected.
    guarded(d, [] {});
    ASSERT_EQ(d.messages.size(), 2u);
    EXPECT_EQ(d.messages[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(d.messages[0].caption, "Calmora");
    EXPECT_EQ(d.messages[0].icon, Icon::error);
    EXPECT_EQ(d.messages[1].text, "Ends already.");
}

} // namespace
} // namespace calm
