/*
 * Blocks SIGINT, SIGTERM and SIGHUP in the thread that builds a StopSignals, so they stay pending
 * until wait takes them with sigtimedwait; the destructor puts back the mask found. Broken pipes
 * are ignored for the whole process, and the terminal test looks only at stderr.
 */
#include "system/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace calm {

struct StopSignals::Mask
{
    sigset_t set;
};

namespace {
sigset_t stop_set()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}
} // namespace

StopSignals::StopSignals() : old_mask_(new Mask)
{
    const sigset_t set = stop_set();
    // Only the calling thread's mask changes; wait must run on that thread or on one that blocks
    // these signals too.
    pthread_sigmask(SIG_BLOCK, &set, &old_mask_->set);
}

StopSignals::~StopSignals()
{
    pthread_sigmask(SIG_SETMASK, &old_mask_->set, nullptr);
    delete old_mask_;
}

std::optional<int> StopSignals::wait(int timeout_ms)
{
    const sigset_t set = stop_set();
    // 1500 ms becomes 1 second and 500000000 nanoseconds.
    timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    for (;;) {
        const int signal = sigtimedwait(&set, nullptr, &timeout);
        if (signal > 0)
            return signal;
        // EAGAIN at the timeout, like any error but EINTR, answers nothing.
        if (errno != EINTR)
            return std::nullopt;
    }
}

void ignore_broken_pipes()
{
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool stderr_is_terminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace calm
