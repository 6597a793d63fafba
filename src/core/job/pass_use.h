#pragma once
// One pass of a job as a use of the runner: digit 3 (analysis) or 4
// (transform), Cancel polled on every turn, progress handed on as read,
// and a failure text or an error status ending the pass with its reason.

#include "core/converter/runner.h"
#include "pass_output.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace calm {

class PassUse final : public ConverterUse
{
  public:
    PassUse(Pass pass, double duration, const std::atomic<bool>& cancel,
            std::function<void(const ProgressStep&)> show, std::vector<std::string> names,
            int niceness = 0, std::string watched = {});

    int digit() const override { return pass_ == Pass::analysis ? 3 : 4; }
    int niceness() const override { return niceness_; }
    const std::atomic<bool>* cancel_flag() const override { return &cancel_; }
    void started() override;
    Verdict chunk(std::string_view chunk, std::string& code) override;
    bool ended(const ExitStatus& status, std::string& code) override;

    bool progressed() const { return progressed_; }
    // The frames the converter's last progress line counted.
    std::optional<long long> frames() const { return output_.frames(); }
    // The first lines that held the watched text.
    const std::vector<std::string>& watched() const { return output_.watched(); }

  private:
    Pass pass_;
    double duration_;
    const std::atomic<bool>& cancel_;
    std::function<void(const ProgressStep&)> show_;
    std::vector<std::string> names_; // echoed by the converter, never a failure text
    int niceness_;
    std::string watched_;
    PassOutput output_;
    bool progressed_ = false;
};

} // namespace calm
