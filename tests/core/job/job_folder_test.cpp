/*
 * Tests the owner record that each job folder keeps and the cleanup run at start.
 * format_owner_record and parse_owner_record must round-trip any path, even one with line breaks,
 * and must refuse partial or malformed text. is_temporary_output_name decides which recorded files
 * count as a job's temporary output. remove_abandoned_folders reads each calmora- folder's record
 * and removes the folder and its temporary outputs when the recorded identity no longer matches a
 * live process. JobFolder creates such a folder, writes the record, rewrites it through
 * record_output and removes the folder when it goes out of scope. Dead owners come from a forked
 * child that is reaped at once.
 */
#include "core/job/job_folder.h"
#include "core/job/target.h"

#include "fake_converter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace calm {
namespace {

namespace fs = std::filesystem;

// Each record is formatted and parsed back, and all four fields must survive, including blanks and
// line breaks inside both paths.
TEST(OwnerRecord, ReadsWhatItWritesAndNothingHalfWritten)
{
    const struct
    {
        const char* shows;
        OwnerRecord record;
    } round_trips[] = {
        {"no output yet", {{4242, 81234567}, ""}},
        {"an output", {{7, 1}, "/videos/.calm-0badf00d.mp4"}},
        {"an output with a line break and blanks", {{7, 1}, "/v/a\nb c/.calm-0badf00d.mp4"}},
        {"a cover step's output and the file it reads, both with line breaks",
         {{7, 1}, "/v/a\nb/.calm-5eed1e55.mp4", "/v/a\nb/.calm-0badf00d.mp4\noutput /x"}},
    };
    for (const auto& c : round_trips) {
        const auto text = format_owner_record(c.record);
        const auto read = parse_owner_record(text);
        ASSERT_TRUE(read) << c.shows;
        EXPECT_EQ(read->owner.id, c.record.owner.id) << c.shows;
        EXPECT_EQ(read->owner.started, c.record.owner.started) << c.shows;
        EXPECT_EQ(read->output, c.record.output) << c.shows;
        EXPECT_EQ(read->earlier_output, c.record.earlier_output) << c.shows;
    }
    // 21 is the byte length of /v/.calm-0badf00d.mp4 (3 + 6 + 8 + 4). Because the earlier path is
    // read by that length, it may hold line breaks. The output line comes last, so it can run up
    // to the record's final line break.
    EXPECT_EQ(format_owner_record({{4242, 99}, "/v/.calm-5eed1e55.mp4", "/v/.calm-0badf00d.mp4"}),
              "pid 4242\nstarted 99\nearlier 21 /v/.calm-0badf00d.mp4\n"
              "output /v/.calm-5eed1e55.mp4\n");
    // With no earlier path, the record has no earlier line at all.
    EXPECT_EQ(format_owner_record({{4242, 99}, "/v/.calm-0badf00d.mp4"}),
              "pid 4242\nstarted 99\noutput /v/.calm-0badf00d.mp4\n");

    // These are refused in turn: empty text, a missing started line, a missing final line break, a
    // pid that is not a positive number, an empty or unknown line, an earlier line with no output
    // after it, and earlier lengths that are one too long (22), zero, not a number, or past the
    // end of the text.
    const char* refused[] = {
        "",
        "pid 4242\n",
        "pid 4242\nstarted 99",
        "pid x\nstarted 99\n",
        "pid 0\nstarted 99\n",
        "pid -5\nstarted 99\n",
        "pid 4242\nstarted 99\noutput /v/.calm-0badf00d.mp4",
        "pid 4242\nstarted 99\noutput \n",
        "pid 4242\nstarted 99\nsomething else\n",
        "pid 4242\nstarted 99\nearlier 21 /v/.calm-0badf00d.mp4\n",
        "pid 4242\nstarted 99\nearlier 22 /v/.calm-0badf00d.mp4\noutput /v/b.mp4\n",
        "pid 4242\nstarted 99\nearlier 0 \noutput /v/b.mp4\n",
        "pid 4242\nstarted 99\nearlier x /v/a.mp4\noutput /v/b.mp4\n",
        "pid 4242\nstarted 99\nearlier 99 /v/a.mp4\noutput /v/b.mp4\n",
    };
    for (const char* text : refused)
        EXPECT_FALSE(parse_owner_record(text)) << text;
}

// A temporary name is .calm- followed by exactly eight lowercase characters like 0badf00d, then
// nothing, a bare dot or one extension. Uppercase, seven or nine characters, no leading dot, or a
// second extension are refused.
TEST(TemporaryOutputName, IsKnownByItsTagDigitsAndOneExtension)
{
    const struct
    {
        const char* name;
        bool is;
    } cases[] = {
        {".calm-0badf00d.mp4", true},
        {".calm-0badf00d", true},
        {".calm-0badf00d.", true},
        {".calm-0BADF00D.mp4", false},
        {".calm-0badf00.mp4", false},
        {".calm-0badf00dd.mp4", false},
        {".calm-0badf00d.tar.gz", false},
        {"calm-0badf00d.mp4", false},
        {"steady.mp4", false},
        {"calm.trf", false},
        {".calm-0badf00dx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_temporary_output_name(c.name), c.is) << c.name;
}

// A process id that no longer runs.
long long ended_process()
{
    // The child leaves through _exit so the test's exit handlers and stdio buffers do not run
    // twice. waitpid reaps it, so its id stops naming a live process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(AbandonedFolders, GoWithTheirTemporaryOutputOnlyWhenTheOwnerIsGone)
{
    const ProcessIdentity me = this_process();
    // gone shares this process's start time but has a dead pid, so only the id tells it apart.
    const ProcessIdentity gone{ended_process(), me.started};
    const struct
    {
        const char* shows;
        const char* folder;
        std::optional<ProcessIdentity> owner; // nullopt: no record
        const char* output;                   // in the out folder; nullptr: none
        bool folder_goes;
        bool output_goes;
    } cases[] = {
        {"a dead job's folder and output", "calmora-job-aaaaaa", gone, ".calm-0badf00d.mp4", true,
         true},
        {"a dead copy's preview folder", "calmora-view-aaaaaa", gone, nullptr, true, false},
        {"a running copy's job", "calmora-job-bbbbbb", me, ".calm-0badf00d.mp4", false, false},
        {"an id reused by another process", "calmora-job-cccccc",
         ProcessIdentity{me.id, me.started + 1}, ".calm-0badf00d.mp4", true, true},
        {"a recorded file that is not a temporary output", "calmora-job-dddddd", gone, "steady.mp4",
         true, false},
        {"no record: maybe being made right now", "calmora-job-eeeeee", std::nullopt, nullptr,
         false, false},
        {"another program's folder", "other-job-ffffff", gone, ".calm-0badf00d.mp4", false, false},
    };
    // Every case gets a fresh fake root. steady.mp4 holds "precious" so the test can see that
    // cleanup touches nothing but a recorded temporary output.
    for (const auto& c : cases) {
        test::FakeConverter fake(false);
        const fs::path out = fake.root() / "out";
        fs::create_directories(out);
        test::write_file(out / "steady.mp4", "precious");
        const fs::path folder = fs::path(fake.env.runtime_folder) / c.folder;
        fs::create_directories(folder);
        test::write_file(folder / "calm.trf", "transforms");
        // Without an owner file nothing is written. The folder must then stay, since its owner may
        // be between creating it and writing the record.
        if (c.owner) {
            const std::string output = c.output ? (out / c.output).string() : std::string();
            if (c.output)
                test::write_file(output, "partial");
            test::write_file(folder / "owner", format_owner_record({*c.owner, output}));
        }
        remove_abandoned_folders(fake.env.runtime_folder);
        // The fourth case keeps this process's pid but a start time one later. It counts as gone,
        // so a reused pid does not protect a dead job's folder.
        EXPECT_EQ(!fs::exists(folder), c.folder_goes) << c.shows;
        if (c.output) {
            EXPECT_EQ(!fs::exists(out / c.output), c.output_goes) << c.shows;
        }
        if (c.output && std::string(c.output) == "steady.mp4")
            EXPECT_EQ(test::read_file(out / "steady.mp4"), "partial") << c.shows;
        else
            EXPECT_EQ(test::read_file(out / "steady.mp4"), "precious") << c.shows;
    }
}

// A symlink carries a temporary name but points at a real file. The dead owner's folder goes,
// while the link and its target stay as they were.
TEST(AbandonedFolders, ALinkInTheOutputsPlaceIsLeftAlone)
{
    test::FakeConverter fake(false);
    const fs::path out = fake.root() / "out";
    fs::create_directories(out);
    test::write_file(out / "precious.mp4", "precious");
    fs::create_symlink(out / "precious.mp4", out / ".calm-0badf00d.mp4");
    const fs::path folder = fs::path(fake.env.runtime_folder) / "calmora-job-aaaaaa";
    fs::create_directories(folder);
    test::write_file(
        folder / "owner",
        format_owner_record({{ended_process(), 1}, (out / ".calm-0badf00d.mp4").string()}));
    remove_abandoned_folders(fake.env.runtime_folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_symlink(out / ".calm-0badf00d.mp4"));
    EXPECT_EQ(test::read_file(out / "precious.mp4"), "precious");
}

// A cover step records both its own output and the earlier output it reads. A dead owner's cleanup
// must remove both and keep the unrelated steady.mp4.
TEST(AbandonedFolders, ADeadJobsCoverStepLeavesNeitherTemporaryOutput)
{
    test::FakeConverter fake(false);
    const fs::path out = fake.root() / "out";
    fs::create_directories(out);
    test::write_file(out / ".calm-0badf00d.mp4", "transformed");
    test::write_file(out / ".calm-5eed1e55.mp4", "half copied");
    test::write_file(out / "steady.mp4", "precious");
    const fs::path folder = fs::path(fake.env.runtime_folder) / "calmora-job-aaaaaa";
    fs::create_directories(folder);
    JobFolder job;
    std::string reason;
    ASSERT_TRUE(job.create(fake.env.runtime_folder, reason)) << reason;
    ASSERT_TRUE(job.record_output((out / ".calm-5eed1e55.mp4").string(), reason,
                                  (out / ".calm-0badf00d.mp4").string()))
        << reason;
    // The record as a copy that died would have left it.
    const auto record = parse_owner_record(test::read_file(job.path() + "owner"));
    ASSERT_TRUE(record);
    // The copy keeps both recorded paths but names a dead pid with start time 1, in the hand-made
    // calmora-job-aaaaaa folder.
    test::write_file(
        folder / "owner",
        format_owner_record({{ended_process(), 1}, record->output, record->earlier_output}));
    remove_abandoned_folders(fake.env.runtime_folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(test::file_names_in(out), std::vector<std::string>{"steady.mp4"});
    EXPECT_TRUE(fs::exists(job.path() + "owner")) << "a running job's folder stays";
}

TEST(JobFolder, RecordsItsOwnerAndOutputAndGoesWhenDone)
{
    test::FakeConverter fake(false);
    std::string reason;
    std::string path;
    {
        JobFolder job;
        ASSERT_TRUE(job.create(fake.env.runtime_folder, reason)) << reason;
        path = job.path();
        // path() ends in a separator, since owner is appended to it directly. parent_path()
        // therefore yields the folder itself, whose name must start with calmora-job-; rfind at 0
        // is a prefix test.
        EXPECT_EQ(fs::path(path).parent_path().filename().string().rfind("calmora-job-", 0), 0u);
        auto record = parse_owner_record(test::read_file(path + "owner"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->owner.id, this_process().id);
        // A new record has an empty output until record_output names one.
        EXPECT_TRUE(record->output.empty());

        ASSERT_TRUE(job.record_output(fake.root().string() + "/out/.calm-0badf00d.mp4", reason));
        record = parse_owner_record(test::read_file(path + "owner"));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->output, fake.root().string() + "/out/.calm-0badf00d.mp4");
        // A start meanwhile leaves a running job alone.
        remove_abandoned_folders(fake.env.runtime_folder);
        EXPECT_TRUE(fs::exists(path + "owner"));
    }
    // Leaving the scope destroys the JobFolder, and the whole folder must go with it.
    EXPECT_FALSE(fs::exists(path));
}

// The job notes its temporary output's name before the file is made: a
// program killed the moment after (here the process ends at once, as on
// SIGKILL) leaves a file the next start finds and removes.
TEST(AbandonedFolders, ATemporaryOutputIsNamedBeforeItIsMade)
{
    test::FakeConverter fake(false);
    const fs::path target = fake.root() / "steady.mp4";
    // The work runs in a child so it can end with _exit, which skips the JobFolder and
    // TemporaryOutput destructors the way a kill would. The folder and the file therefore stay
    // behind.
    const pid_t child = ::fork();
    if (child == 0) {
        JobFolder folder;
        std::string reason;
        TemporaryOutput output(target.string());
        bool noted_first = false;
        const bool made = folder.create(fake.env.runtime_folder, reason) &&
                          output.create(reason, [&](const std::string& path, std::string& why) {
                              noted_first = !fs::exists(path);
                              return folder.record_output(path, why);
                          });
        ::_exit(made && noted_first && fs::exists(output.path()) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child exits with 0 only if the folder was made, the name was noted first and the output
    // file exists.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto temporaries = [&] {
        std::vector<std::string> found;
        for (const auto& name : test::file_names_in(fake.root()))
            if (is_temporary_output_name(name))
                found.push_back(name);
        return found;
    };
    // Exactly one temporary-named file must sit beside the target before cleanup.
    ASSERT_EQ(temporaries().size(), 1u) << "the dead program's temporary output";
    remove_abandoned_folders(fake.env.runtime_folder);
    EXPECT_TRUE(temporaries().empty());
    // After cleanup the runtime folder must be empty, with the dead child's job folder gone too.
    EXPECT_TRUE(fake.runtime_entries().empty());
}

} // namespace
} // namespace calm
