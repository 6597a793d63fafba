/*
 * Wraps a real child process so that each start leaves a note of its command line in a
 * RecordedRuns, and passes every other call straight to the real process. RecordedRuns::factory
 * hands out these wrappers, and take collects what they noted.
 */
#include "recording_process.h"

#include <utility>

namespace calm::test {

class RecordingProcess final : public ChildProcess
{
  public:
    explicit RecordingProcess(RecordedRuns& runs) : runs_(runs), real_(make_child_process()) {}

    bool create_pipe() override { return real_->create_pipe(); }
    void lower_priority(int steps) override { real_->lower_priority(steps); }
    // Kept so that start can record it; it is the noted line only when given before start.
    void use_command_line(const std::string& command_line) override
    {
        command_line_ = command_line;
        real_->use_command_line(command_line);
    }
    bool start(const std::vector<std::string>& argv, const std::string& working_folder) override
    {
        // Without a given line the arguments are joined by single blanks, so {"ffmpeg", "-i",
        // "a.mp4"} gives "ffmpeg -i a.mp4".
        std::string line = command_line_;
        if (line.empty())
            for (std::size_t i = 0; i < argv.size(); ++i)
                line += (i ? " " : "") + argv[i];
        // Noted before the real start, so a run that then fails to start is recorded too.
        runs_.lines_.push_back(line);
        return real_->start(argv, working_folder);
    }
    bool peek(std::uint32_t& waiting) override { return real_->peek(waiting); }
    bool read(char* buffer, std::uint32_t max, std::uint32_t& got) override
    {
        return real_->read(buffer, max, got);
    }
    bool wait_for_output(int timeout_ms) override { return real_->wait_for_output(timeout_ms); }
    bool has_ended() override { return real_->has_ended(); }
    ExitStatus exit_status() const override { return real_->exit_status(); }
    void terminate() override { real_->terminate(); }
    void close() override { real_->close(); }

  private:
    RecordedRuns& runs_;
    std::unique_ptr<ChildProcess> real_;
    std::string command_line_;
};

ProcessFactory RecordedRuns::factory()
{
    return [this] { return std::make_unique<RecordingProcess>(*this); };
}

std::vector<std::string> RecordedRuns::take()
{
    // Returns the lines and leaves an empty list, so the next take sees only later runs.
    return std::exchange(lines_, {});
}

} // namespace calm::test
