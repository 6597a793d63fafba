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
            int niceness = 0);

    int digit() const override { return pass_ == Pass::analysis ? 3 : 4; }
    int niceness() const override { return niceness_; }
    const std::atomic<bool>* cancel_flag() const override { return &cancel_; }
    void started() override { output_ = PassOutput(pass_, duration_, names_); }
    Verdict chunk(std::string_view chunk, std::string& code) override;
    bool ended(const ExitStatus& status, std::string& code) override;

    bool progressed() const { return progressed_; }

  private:
    Pass pass_;
    double duration_;
    const std::atomic<bool>& cancel_;
    std::function<void(const ProgressStep&)> show_;
    std::vector<std::string> names_; // echoed by the converter, never a failure text
    int niceness_;
    PassOutput output_;
    bool progressed_ = false;
};

} // namespace calm
