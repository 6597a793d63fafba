#pragma once
// run_converter: the one way the program runs the converter. It starts the
// converter with one pipe for its stdout and stderr, takes the output in
// turns without blocking while the windows stay alive, hands each chunk to
// the use that started it, and cleans up on every way out: no converter is
// left running or unreaped. Failed steps give the code "0" + use digit +
// step digit; on success the caller's code text is left as it was.

#include "command_line.h"
#include "system/environment.h"
#include "system/process.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace calm {

// The step digits of the runner's own codes.
enum class Step { pipe = 1, start = 2, peek = 3, read = 4 };

std::string step_code(int use_digit, Step step);

// What a use says after a chunk.
enum class Verdict { go_on, end_success, end_failure };

// One use of the converter: its digit and its behaviour.
class ConverterUse
{
  public:
    virtual ~ConverterUse() = default;
    virtual int digit() const = 0;
    // A set flag ends the run at the start of the next turn (the passes, the steady preview).
    virtual const std::atomic<bool>* cancel_flag() const { return nullptr; }
    // A use that must answer within the environment's answer limit: past it
    // the converter is ended as on Cancel and the code says so.
    virtual bool time_limited() const { return false; }
    // A use whose converter may take as long as it works, but not stay
    // silent longer than the answer limit (its progress lines come twice a
    // second): past it the converter is ended and the code says so.
    virtual bool silence_limited() const { return false; }
    // Steps of niceness below the program's own that the converter runs at.
    virtual int niceness() const { return 0; }
    virtual void started() {}
    // A chunk of output as read; the use may set the code and end the run.
    virtual Verdict chunk(std::string_view, std::string& /*code*/) { return Verdict::go_on; }
    // The converter ended by itself; all of its output has been handed over.
    virtual bool ended(const ExitStatus& status, std::string& code) = 0;
};

inline constexpr std::uint32_t read_limit = 512;

bool run_converter(ConverterUse& use, const CommandLine& command, std::string& code,
                   const Environment& env, const std::string& working_folder = {});

struct ConverterRun
{
    ConverterUse* use;
    CommandLine command;
};

// Several converters at once, in turns on this thread, all in one working
// folder. True when every one succeeded. The first failure ends the others
// and its code is the run's; so do Cancel and the time limit.
bool run_converters(const std::vector<ConverterRun>& runs, std::string& code,
                    const Environment& env, const std::string& working_folder = {});

// "the converter gave no answer within 20 s": the code of a run that ran out of time.
std::string no_answer_reason(int limit_ms);
bool is_no_answer(const std::string& code);

// "the converter wrote nothing for 20 s": the code of a run that fell silent.
std::string silence_reason(int limit_ms);

// <system folder>/calm/client.exe
std::string converter_path(const Environment& env);

} // namespace calm
