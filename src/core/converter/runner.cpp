#include "runner.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace calm {

std::string step_code(int use_digit, Step step)
{
    return "0" + std::to_string(use_digit) + std::to_string(static_cast<int>(step));
}

namespace {
constexpr std::string_view no_answer = "the converter gave no answer within ";

// Written out by hand: the user's locale must not turn "0.5" into "0,5".
std::string seconds_text(int ms)
{
    std::string seconds = std::to_string(ms / 1000);
    if (const int rest = ms % 1000; rest != 0) {
        std::string fraction = std::to_string(1000 + rest).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        seconds += "." + fraction;
    }
    return seconds + " s";
}

} // namespace

std::string no_answer_reason(int limit_ms)
{
    return std::string(no_answer) + seconds_text(limit_ms);
}

std::string silence_reason(int limit_ms)
{
    return "the converter wrote nothing for " + seconds_text(limit_ms);
}

bool is_no_answer(const std::string& code)
{
    return code.compare(0, no_answer.size(), no_answer) == 0;
}

std::string converter_path(const Environment& env)
{
    return env.system_folder + "/calm/client.exe";
}

namespace {

// One converter of a run: its use, and the child that every way out
// releases. A converter that may still run is killed and reaped before the
// pipe is released.
struct Running
{
    ConverterUse* use = nullptr;
    std::unique_ptr<ChildProcess> process;
    bool done = false;
    std::chrono::steady_clock::time_point last_output; // when it last wrote, or started

    void finish()
    {
        done = true;
        process->close();
        process.reset();
    }
    ~Running()
    {
        if (process)
            process->close();
    }
};

enum class Turn { idle, busy, failed, done };

// One turn of one converter: reads what waits, or sees that it ended.
Turn take_turn(Running& run, std::array<char, read_limit>& buffer, std::string& code)
{
    ChildProcess& child = *run.process;
    const int digit = run.use->digit();
    // Answers whether the use goes on after what waits now.
    auto take = [&](std::uint32_t waiting, Turn& turn) {
        std::uint32_t got = 0;
        if (!child.read(buffer.data(), std::min(waiting, read_limit), got)) {
            code = step_code(digit, Step::read);
            turn = Turn::failed;
            return false;
        }
        const Verdict v = run.use->chunk(std::string_view(buffer.data(), got), code);
        if (v == Verdict::go_on)
            return true;
        turn = v == Verdict::end_success ? Turn::done : Turn::failed;
        return false;
    };
    std::uint32_t waiting = 0;
    if (!child.peek(waiting)) {
        code = step_code(digit, Step::peek);
        return Turn::failed;
    }
    Turn turn = Turn::busy;
    if (waiting > 0) {
        take(waiting, turn);
        return turn;
    }
    if (!child.has_ended())
        return Turn::idle;
    // What the converter wrote just before it ended is still in the pipe.
    while (child.peek(waiting) && waiting > 0)
        if (!take(waiting, turn))
            return turn;
    return run.use->ended(child.exit_status(), code) ? Turn::done : Turn::failed;
}

} // namespace

bool run_converter(ConverterUse& use, const CommandLine& command, std::string& code,
                   const Environment& env, const std::string& working_folder)
{
    return run_converters({{&use, command}}, code, env, working_folder);
}

bool run_converters(const std::vector<ConverterRun>& runs, std::string& code,
                    const Environment& env, const std::string& working_folder)
{
    std::vector<Running> running(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Running& run = running[i];
        run.use = runs[i].use;
        run.process = env.make_process ? env.make_process() : make_child_process();
        ChildProcess& child = *run.process;
        const int digit = run.use->digit();
        if (!child.create_pipe()) {
            code = step_code(digit, Step::pipe);
            return false;
        }
        child.lower_priority(run.use->niceness());
        child.use_command_line(runs[i].command.windows_form());
        if (!child.start(runs[i].command.argv(), working_folder)) {
            code = step_code(digit, Step::start);
            return false;
        }
        run.use->started();
        run.last_output = std::chrono::steady_clock::now();
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(env.answer_limit_ms);
    const bool limited = std::any_of(running.begin(), running.end(),
                                     [](const Running& r) { return r.use->time_limited(); });
    std::array<char, read_limit> buffer{};
    auto end_all = [&] {
        for (auto& run : running)
            if (!run.done)
                run.process->terminate();
    };

    for (;;) {
        if (std::any_of(running.begin(), running.end(), [](const Running& r) {
                const auto* cancel = r.use->cancel_flag();
                return cancel && *cancel;
            })) {
            end_all();
            return false;
        }
        // A file that never ends (a named pipe, a stalled mount) must not
        // keep the window disabled for ever.
        if (limited && Clock::now() >= deadline) {
            end_all();
            code = no_answer_reason(env.answer_limit_ms);
            return false;
        }
        bool busy = false;
        std::size_t left = 0;
        const auto now = Clock::now();
        for (auto& run : running) {
            if (run.done)
                continue;
            const Turn turn = take_turn(run, buffer, code);
            if (turn == Turn::busy)
                run.last_output = Clock::now();
            // A converter that works writes its progress twice a second; a
            // silent one (a stalled mount, a file that never ends) is ended.
            // Only a turn that found nothing waiting can tell.
            if (turn == Turn::idle && run.use->silence_limited() &&
                now - run.last_output >= std::chrono::milliseconds(env.answer_limit_ms)) {
                end_all();
                code = silence_reason(env.answer_limit_ms);
                return false;
            }
            switch (turn) {
            case Turn::failed:
                // One converter's failure is the whole run's: the others
                // are ended with it.
                end_all();
                return false;
            case Turn::done:
                run.finish();
                break;
            case Turn::busy:
                busy = true;
                ++left;
                break;
            case Turn::idle:
                ++left;
                break;
            }
        }
        if (left == 0)
            return true;
        // Idle turns share the wait, so output of any converter is taken
        // within about the same time as with one.
        if (!busy) {
            const int each = std::max(1, env.idle_wait_ms / static_cast<int>(left));
            for (auto& run : running)
                if (!run.done && run.process->wait_for_output(each))
                    break;
        }
        if (env.pump)
            env.pump();
    }
}

} // namespace calm
