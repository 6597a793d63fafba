#pragma once
// The comparison window: the steady preview's before-and-after loop as
// large as the window allows, each half labelled, with the loop's span and
// the clip's length beneath. The loop is made at the size its halves take
// on screen (never larger than the clip's own frames) and made anew when
// the window has been resized. The main window hands it each request as it
// makes its own loop; Escape closes it, and closing ends its converter and
// gives back the loop's memory.

#include "core/preview/steady_loop.h"
#include "system/environment.h"
#include "system/private_folder.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QTimer;

namespace calm {

class LoopView;
class SteadyPreview;

class CompareWindow final : public QWidget
{
    Q_OBJECT
  public:
    explicit CompareWindow(const Environment& env, QWidget* parent = nullptr);
    ~CompareWindow() override;

    // Makes and plays the loop of this request (its size and folder are
    // this window's own) and shows where it lies in the clip.
    void follow(LoopRequest request);
    // Ends the loop and its making; the window stays as it is.
    void stop();

    // A making that failed, with its reason.
    std::function<void(const std::string&)> on_failure;

    // The loop's span in the clip and the clip's length, as shown beneath it.
    static QString span_text(const LoopWindow& window, double duration);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void make();
    LoopSize size_for_view(const MediaInfo& media) const;

    const Environment& env_;
    LoopView* view_ = nullptr;
    QLabel* span_label_ = nullptr;
    SteadyPreview* steady_ = nullptr;
    QTimer* resized_ = nullptr; // a loop for the new size once resizing pauses
    PrivateFolder folder_;
    std::optional<LoopRequest> request_;
    LoopSize made_size_;
};

} // namespace calm
