#include "steady_preview.h"

#include "loop_view.h"

#include <QMetaObject>

namespace calm {

SteadyPreview::SteadyPreview(const Environment& env, LoopView& view, QObject* parent)
    : QObject(parent), env_(env), view_(view)
{
}

SteadyPreview::~SteadyPreview()
{
    // The view may be gone already; only the thread and its converter matter here.
    if (worker_.joinable()) {
        *cancel_ = true;
        worker_.join();
    }
}

void SteadyPreview::start(LoopRequest request)
{
    stop();
    view_.show_making();
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // The thread works on copies: the window may load another file meanwhile.
    worker_ = std::thread([this, request = std::move(request), env = env_, cancel = cancel_] {
        auto loop = std::make_shared<SteadyLoop>();
        std::string code;
        const bool made = make_steady_loop(request, env, *cancel, *loop, code);
        // Dropped by Qt when this object is gone; it joins the thread before that.
        QMetaObject::invokeMethod(
            this, [this, cancel, made, loop, code] { finished(cancel, made, loop, code); },
            Qt::QueuedConnection);
    });
}

void SteadyPreview::stop()
{
    if (worker_.joinable()) {
        *cancel_ = true;
        worker_.join();
    }
    view_.stop();
}

void SteadyPreview::finished(const std::shared_ptr<std::atomic<bool>>& cancel, bool made,
                             const std::shared_ptr<SteadyLoop>& loop, const std::string& code)
{
    // A making stopped or replaced since has been waited for already.
    if (cancel != cancel_ || *cancel)
        return;
    worker_.join();
    if (made) {
        view_.play(loop);
        return;
    }
    view_.stop();
    if (on_failure)
        on_failure(code);
}

} // namespace calm
