#pragma once
// The converter's preview use: the grab of one frame and the steady
// preview's runs. Its output matters when the converter fails (its last line
// of its own, "/v/clip.mp4: No such file or directory", then says why) and
// for what the converter said of its output; the start of that text is kept.

#include "core/converter/runner.h"
#include "core/job/pass_output.h"

#include <atomic>
#include <string>

namespace calm {

// How long a preview's converter may run: the grab of one frame answers
// within the answer limit; the steady preview's runs decode a whole window
// of the clip (4K, a slow disk) and run as long as they write.
enum class PreviewBound { total_time, silence };

class PreviewUse final : public ConverterUse
{
  public:
    // A set flag ends the run within a turn: the steady preview turned off.
    explicit PreviewUse(const std::atomic<bool>* cancel = nullptr,
                        PreviewBound bound = PreviewBound::total_time)
        : cancel_(cancel), bound_(bound)
    {
    }

    int digit() const override { return 2; }
    bool time_limited() const override { return bound_ == PreviewBound::total_time; }
    bool silence_limited() const override { return bound_ == PreviewBound::silence; }
    const std::atomic<bool>* cancel_flag() const override { return cancel_; }
    Verdict chunk(std::string_view chunk, std::string&) override;
    bool ended(const ExitStatus& status, std::string&) override;

    bool failed() const { return !status_.clean(); }
    std::string reason() const { return output_.failure_reason(status_); }
    // The first kept_output bytes the converter wrote.
    const std::string& text() const { return text_; }

    static constexpr std::size_t kept_output = 64 * 1024;

  private:
    const std::atomic<bool>* cancel_ = nullptr;
    PreviewBound bound_;
    PassOutput output_{Pass::analysis, 0};
    ExitStatus status_;
    std::string text_;
};

} // namespace calm
