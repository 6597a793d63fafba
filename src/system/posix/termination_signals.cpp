/*
 * Turns SIGTERM and SIGINT into bytes on a socket pair, so a thread can wait for its read end
 * together with other descriptors. The handler writes the signal number to one end; the owner
 * polls the descriptor from wake_descriptor and then calls drain. The pair is held in a global, so
 * one TerminationSignals may exist at a time.
 */
#include "system/termination_signals.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace calm {

namespace {

constexpr int taken_signals[] = {SIGTERM, SIGINT};

// [0] is written by the handler, [1] read on the UI thread.
int signal_pipe[2] = {-1, -1};

// errno is kept across the write so the interrupted code sees its own value; the socket does not
// block, so a full buffer drops the byte instead of stalling the handler.
extern "C" void write_signal_byte(int signal_number)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal_number);
    [[maybe_unused]] const auto written = ::write(signal_pipe[0], &byte, 1);
    errno = saved;
}

void set_handler(int signal_number, void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals()
{
    // A second instance would reuse the global descriptors, so it is refused.
    if (signal_pipe[0] >= 0)
        throw std::logic_error("Termination signals are taken already");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signal_pipe) != 0) {
        signal_pipe[0] = signal_pipe[1] = -1;
        throw std::runtime_error("Unable to make the signal socket pair");
    }
    // SA_RESETHAND: the handler is used up by the first signal.
    for (int s : taken_signals)
        set_handler(s, write_signal_byte, SA_RESTART | SA_RESETHAND);
}

TerminationSignals::~TerminationSignals()
{
    // Handlers go back to the default before the descriptors close, so no handler writes to a
    // closed or reused descriptor.
    for (int s : taken_signals)
        set_handler(s, SIG_DFL, 0);
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

int TerminationSignals::wake_descriptor() const
{
    return signal_pipe[1];
}

void TerminationSignals::drain()
{
    char bytes[16];
    // The socket does not block, so the loop stops when no bytes are left and read returns -1.
    while (::read(signal_pipe[1], bytes, sizeof bytes) > 0) {
    }
}

} // namespace calm
