#pragma once
// SIGTERM and SIGINT turned into something a message loop can wait on, so the
// program can end as its Exit does instead of dying where it stands. The
// signal handler only writes a byte into a socket pair whose other end the
// loop watches. Each signal is taken once: after it, the next one has its
// default effect, so a program that does not answer can still be ended.
// One instance at a time.

namespace calm {

class TerminationSignals
{
  public:
    // Throws std::runtime_error when the socket pair cannot be made,
    // std::logic_error while another instance exists.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

#ifdef _WIN32
    // An event (a HANDLE) set when Ctrl+C, Ctrl+Break or a closed console came.
    void* wake_event() const;
#else
    // Becomes readable when a signal came.
    int wake_descriptor() const;
#endif
    // Empties the descriptor; however many signals came together count once.
    void drain();
};

} // namespace calm
