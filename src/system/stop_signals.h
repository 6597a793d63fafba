#pragma once
// SIGINT, SIGTERM and SIGHUP (a closed terminal, a dropped ssh) for a
// program without windows: blocked in every thread started after block(), so
// that the converters' runs are never interrupted, and taken by the main
// thread in wait().

#include <optional>

namespace calm {

class StopSignals
{
  public:
    // Blocks the three in the calling thread and the threads it starts.
    StopSignals();
    // Restores the mask the thread had.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal number when one came within timeout_ms, else nothing.
    std::optional<int> wait(int timeout_ms);

  private:
    struct Mask;
    Mask* old_mask_ = nullptr;
};

// A write to a pipe nobody reads any more (`calmora --fix ... | head`) fails
// instead of ending the program. Converters started later get the default back.
void ignore_broken_pipes();

// Whether standard error is a terminal, where progress lines may be rewritten.
bool stderr_is_terminal();

} // namespace calm
