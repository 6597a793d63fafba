/*
 * Turns the termination signals into a call of on_signal on the UI thread. A Qt notifier watches
 * the descriptor that TerminationSignals wakes (on Windows, its event). When the notifier fires,
 * take_signal calls drain() and then the callback, so the callback runs wherever Qt dispatches
 * events.
 */
#include "termination_notifier.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

namespace calm {

TerminationNotifier::TerminationNotifier(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal))
{
#ifdef _WIN32
    auto* notifier = new QWinEventNotifier(signals_.wake_event(), this);
    connect(notifier, &QWinEventNotifier::activated, this, &TerminationNotifier::take_signal);
#else
    auto* notifier = new QSocketNotifier(signals_.wake_descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationNotifier::take_signal);
#endif
    // Kept as a plain QObject pointer, so the destructor can delete it whichever notifier type was
    // made.
    notifier_ = notifier;
}

// The notifier goes before the descriptor it watches is closed.
TerminationNotifier::~TerminationNotifier()
{
    // As a child it would otherwise be deleted by ~QObject, and that runs only after the member
    // signals_ has been destroyed.
    delete notifier_;
}

void TerminationNotifier::take_signal()
{
    signals_.drain();
    // With an empty callback the signals are still drained and nothing else happens.
    if (on_signal_)
        on_signal_();
}

} // namespace calm
