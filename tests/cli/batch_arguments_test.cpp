// The --fix command line: every option, every usage error.

#include "cli/batch_arguments.h"

#include <gtest/gtest.h>

namespace calm {
namespace {

using Args = std::vector<std::string>;

// Every option is given once, in its short, separate-value or "=value" form. After "--", a word
// that starts with a dash is read as a source. Parameter options are kept as the text given and
// take effect only when with_given lays them over a base Parameters.
TEST(BatchArguments, EachOptionIsRead)
{
    const auto parsed = parse_batch_arguments({"-o",
                                               "out.mp4",
                                               "--overwrite",
                                               "-j",
                                               "1",
                                               "-q",
                                               "--shakiness",
                                               "8",
                                               "--mincontrast=0.5",
                                               "--smoothing",
                                               "0",
                                               "--zoom",
                                               "-20",
                                               "--optzoom",
                                               "0",
                                               "--crop=black",
                                               "--tripod",
                                               "--path",
                                               "Steady",
                                               "--analysis=1080p",
                                               "--",
                                               "-clip.mp4"});
    // If parsing fails, the UsageError's message is printed, so the broken option shows at once.
    ASSERT_TRUE(std::holds_alternative<BatchArguments>(parsed))
        << std::get<UsageError>(parsed).message;
    const auto& a = std::get<BatchArguments>(parsed);
    EXPECT_EQ(a.output, "out.mp4");
    EXPECT_TRUE(a.overwrite);
    EXPECT_EQ(a.jobs, 1);
    EXPECT_TRUE(a.quiet);
    EXPECT_EQ(a.sources, Args{"-clip.mp4"});
    const Parameters p = with_given(Parameters{}, a);
    EXPECT_EQ(p.shakiness, "8");
    EXPECT_EQ(p.mincontrast, "0.5");
    EXPECT_EQ(p.smoothing, "0");
    EXPECT_EQ(p.zoom, "-20");
    EXPECT_EQ(p.optzoom, AutoZoom::off);
    EXPECT_EQ(p.crop, Borders::black);
    EXPECT_TRUE(p.tripod);
    EXPECT_EQ(p.camera_path, CameraPath::steady);
    EXPECT_TRUE(p.analysis_at_1080p);
    // with_given changes only the fields the command line names; the rest keep the base's values.
    EXPECT_EQ(p.accuracy, Parameters{}.accuracy) << "a parameter not given keeps its value";
    // A given value must also override a base that differs from the default: a steady base with
    // --path=vidstab becomes vidstab.
    Parameters steady;
    steady.camera_path = CameraPath::steady;
    const auto vidstab = parse_batch_arguments({"--path=vidstab", "a.mp4"});
    ASSERT_TRUE(std::holds_alternative<BatchArguments>(vidstab));
    EXPECT_EQ(with_given(steady, std::get<BatchArguments>(vidstab)).camera_path,
              CameraPath::vidstab);
}

// Options may sit between sources. With none given, jobs is 2, overwrite and quiet are off, and no
// parameters are recorded.
TEST(BatchArguments, DefaultsAndSeveralSources)
{
    const auto parsed = parse_batch_arguments({"a.mp4", "-d", "/out", "b.mkv"});
    ASSERT_TRUE(std::holds_alternative<BatchArguments>(parsed));
    const auto& a = std::get<BatchArguments>(parsed);
    EXPECT_EQ(a.sources, (Args{"a.mp4", "b.mkv"}));
    EXPECT_EQ(a.output_folder, "/out");
    EXPECT_EQ(a.jobs, 2);
    EXPECT_FALSE(a.overwrite);
    EXPECT_FALSE(a.quiet);
    EXPECT_TRUE(a.parameters.empty());
}

// Blanks and tabs around a value are dropped in both forms. "-20 " after --zoom is taken as its
// value, not as an option.
TEST(BatchArguments, BlanksAroundAValueGo)
{
    const auto parsed =
        parse_batch_arguments({"--shakiness", " 7", "--mincontrast= 0.5\t", "--zoom", "-20 ", "a"});
    ASSERT_TRUE(std::holds_alternative<BatchArguments>(parsed))
        << std::get<UsageError>(parsed).message;
    const Parameters p = with_given(Parameters{}, std::get<BatchArguments>(parsed));
    EXPECT_EQ(p.shakiness, "7");
    EXPECT_EQ(p.mincontrast, "0.5");
    EXPECT_EQ(p.zoom, "-20");
}

// settings_error checks the values read from the settings file against the same rules as the
// options. Its message names the file, then key=value, then the option's own rule text. A value
// the command line replaces is not checked, and a length the command line would refuse is still
// accepted from the file.
TEST(BatchArguments, TheSettingsFilesValuesMeetTheOptionsRules)
{
    const std::string file = "/home/u/.config/calmora/calmview.ini";
    struct Case
    {
        const char* shows;
        Parameters values;
        Args args;
        std::optional<std::string> says; // nothing: no error
    };
    // Builds default Parameters with one text field set through a pointer to member:
    // with(&Parameters::shakiness, "0") gives shakiness "0" and every other field its default.
    auto with = [](std::string Parameters::*field, const char* text) {
        Parameters p;
        p.*field = text;
        return p;
    };
    const Case cases[] = {
        {"the defaults", {}, {"a.mp4"}, std::nullopt},
        {"shakiness 0",
         with(&Parameters::shakiness, "0"),
         {"a.mp4"},
         "the settings file " + file +
             ": shakiness=0: Shakiness accepts an integer in the range "
             "1-10 !"},
        {"a decimal comma",
         with(&Parameters::mincontrast, "0,3"),
         {"a.mp4"},
         "the settings file " + file +
             ": mincontrast=0,3: Mincontrast accepts a floating point value in the range 0-1 !"},
        {"letters",
         with(&Parameters::smoothing, "abc"),
         {"a.mp4"},
         "the settings file " + file +
             ": smoothing=abc: Smoothing accepts an integer more than "
             "-1 !"},
        {"a blank inside",
         with(&Parameters::stepsize, "1 0"),
         {"a.mp4"},
         "the settings file " + file + ": stepsize=1 0: Stepsize accepts an integer more than 0 !"},
        {"hex, which the converter reads otherwise",
         with(&Parameters::accuracy, "0xA"),
         {"a.mp4"},
         "the settings file " + file +
             ": accuracy=0xA: Accuracy accepts an integer in the range "
             "1-15 !"},
        {"longer than typing allows, as the window keeps it",
         with(&Parameters::mincontrast, "0.123456"),
         {"a.mp4"},
         std::nullopt},
        {"a bad value the command line replaces",
         with(&Parameters::shakiness, "0"),
         {"--shakiness", "4", "a.mp4"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // The arguments of each case must parse cleanly, so only settings_error is tested here.
        const auto parsed = parse_batch_arguments(c.args);
        ASSERT_TRUE(std::holds_alternative<BatchArguments>(parsed));
        const auto error = settings_error(c.values, file, std::get<BatchArguments>(parsed));
        // Presence is compared first, so an unexpected error prints its message before the text
        // comparison.
        ASSERT_EQ(error.has_value(), c.says.has_value()) << (error ? error->message : "");
        if (error) {
            EXPECT_EQ(error->message, *c.says);
        }
    }
}

// Each case must end in a UsageError whose message contains the given fragment, which need not be
// the whole message. With -o exactly one source is allowed, and -o with -d is refused. A missing
// value is reported before the missing source. A blank-only or empty value counts as missing. In
// "-j a.mp4" the source is taken as the value of -j and refused. A bare --path at the end reports
// its accepted words instead.
TEST(BatchArguments, UsageErrorsNameTheRule)
{
    struct Case
    {
        Args args;
        const char* says;
    } cases[] = {
        {{}, "at least one SOURCE"},
        {{"-o", "x.mp4"}, "at least one SOURCE"},
        {{"-o", "x.mp4", "a.mp4", "b.mp4"}, "exactly one SOURCE"},
        {{"-o", "x.mp4", "-d", "/out", "a.mp4"}, "cannot be used together"},
        {{"a.mp4", "-o"}, "-o needs a file name"},
        {{"--jobs", "3", "a.mp4"}, "--jobs takes 1 or 2"},
        {{"-j", "a.mp4"}, "-j takes 1 or 2"},
        {{"--bogus", "a.mp4"}, "unknown option --bogus"},
        {{"--overwrite=yes", "a.mp4"}, "--overwrite takes no value"},
        {{"--shakiness", "11", "a.mp4"}, "Shakiness accepts an integer in the range 1-10 !"},
        {{"--shakiness", "0", "a.mp4"}, "Shakiness accepts an integer in the range 1-10 !"},
        {{"--accuracy", "x", "a.mp4"}, "Accuracy accepts an integer in the range 1-15 !"},
        {{"--stepsize", "1000", "a.mp4"}, "--stepsize takes at most 3 characters"},
        {{"--stepsize", "0", "a.mp4"}, "Stepsize accepts an integer more than 0 !"},
        {{"--mincontrast", "1.5", "a.mp4"}, "range 0-1"},
        {{"--mincontrast", "0.1.", "a.mp4"}, "range 0-1"},
        {{"--mincontrast", ".", "a.mp4"}, "range 0-1"},
        {{"--smoothing", "-1", "a.mp4"}, "Smoothing accepts an integer more than -1 !"},
        {{"--smoothing", "1 0", "a.mp4"}, "Smoothing accepts an integer more than -1 !"},
        {{"--shakiness", " ", "a.mp4"}, "--shakiness needs a value"},
        {{"--smoothing", "", "a.mp4"}, "--smoothing needs a value"},
        {{"--smoothing"}, "--smoothing needs a value"},
        {{"--zoom", "101", "a.mp4"}, "range -100 to 100"},
        {{"--zoom", "1-", "a.mp4"}, "range -100 to 100"},
        {{"--optzoom", "3", "a.mp4"}, "--optzoom takes 0 (off), 1 (static) or 2 (adaptive)"},
        {{"--crop", "white", "a.mp4"}, "--crop takes keep or black"},
        {{"--tripod=1", "a.mp4"}, "--tripod takes no value"},
        {{"--path", "sideways", "a.mp4"}, "--path takes steady or vidstab"},
        {{"--path"}, "--path takes steady or vidstab"},
        {{"--analysis", "720p", "a.mp4"}, "--analysis takes full or 1080p"},
    };
    // An ASSERT inside the loop stops the whole test at the first case that parses without error.
    for (const auto& c : cases) {
        const auto parsed = parse_batch_arguments(c.args);
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.says;
        EXPECT_NE(std::get<UsageError>(parsed).message.find(c.says), std::string::npos)
            << std::get<UsageError>(parsed).message;
    }
}

} // namespace
} // namespace calm
