#pragma once
// The steady preview's making: each loop is made on a thread of its own, so
// the main window stays usable meanwhile, and shown in the LoopView when
// done. A new start or a stop ends the converter of the loop being made at
// once and waits for its thread, so no converter is ever left running.

#include "core/preview/steady_loop.h"
#include "system/environment.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace calm {

class LoopView;

class SteadyPreview final : public QObject
{
    Q_OBJECT
  public:
    SteadyPreview(const Environment& env, LoopView& view, QObject* parent = nullptr);
    ~SteadyPreview() override;

    void start(LoopRequest request);
    void stop();
    bool making() const { return worker_.joinable(); }

    // A making that failed, with its reason; the view is stopped first.
    std::function<void(const std::string&)> on_failure;

  private:
    void finished(const std::shared_ptr<std::atomic<bool>>& cancel, bool made,
                  const std::shared_ptr<SteadyLoop>& loop, const std::string& code);

    const Environment& env_;
    LoopView& view_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

} // namespace calm
