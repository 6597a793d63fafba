#pragma once
// The termination signals as a call on the UI thread: a notifier on their
// descriptor (on Windows, their event) makes the call from the message loop,
// or from any loop that handles pending messages. One instance at a time.

#include "system/termination_signals.h"

#include <QObject>
#include <functional>

namespace calm {

class TerminationNotifier final : public QObject
{
  public:
    // Throws as TerminationSignals does.
    explicit TerminationNotifier(std::function<void()> on_signal, QObject* parent = nullptr);
    ~TerminationNotifier() override;

  private:
    void take_signal();

    TerminationSignals signals_;
    std::function<void()> on_signal_;
    QObject* notifier_ = nullptr;
};

} // namespace calm
