#include "termination_notifier.h"

#include <QSocketNotifier>

namespace calm {

TerminationNotifier::TerminationNotifier(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), on_signal_(std::move(on_signal))
{
    notifier_ = new QSocketNotifier(signals_.wake_descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationNotifier::take_signal);
}

// The notifier goes before the descriptor it watches is closed.
TerminationNotifier::~TerminationNotifier()
{
    delete notifier_;
}

void TerminationNotifier::take_signal()
{
    signals_.drain();
    if (on_signal_)
        on_signal_();
}

} // namespace calm
