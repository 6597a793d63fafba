/*
 * Runs the converter without arguments and passes as soon as its banner appears in the output.
 * CheckUse searches each chunk joined to the one before, so a banner split across two reads is
 * still found; started clears that memory for each run.
 */
#include "check_converter.h"

#include "core/text/trim.h"
#include "runner.h"

namespace calm {

namespace {

class CheckUse final : public ConverterUse
{
  public:
    int digit() const override { return 0; }
    void started() override { previous_.clear(); }

    // The banner may straddle two reads, so the previous chunk is searched too.
    Verdict chunk(std::string_view chunk, std::string&) override
    {
        const std::string joined = previous_ + std::string(chunk);
        if (trimmed(joined).find("ffmpeg version") != std::string_view::npos)
            return Verdict::end_success;
        previous_.assign(chunk);
        return Verdict::go_on;
    }

    // An exit before the banner was seen counts as failure.
    bool ended(const ExitStatus&, std::string&) override { return false; }

  private:
    std::string previous_;
};

} // namespace

bool check_converter(std::string& code, const Environment& env)
{
    CheckUse use;
    return run_converter(use, CommandLine(converter_path(env)), code, env);
}

} // namespace calm
