#pragma once
// Plays the steady preview's loop: over the main window's preview, and
// alone in the comparison window. While a loop is made it shows a line over
// what lies beneath it; then it plays the loop from memory, before on the
// left half and after on the right, each fitted into its half and labelled
// so, at the clip's frame rate, over and over. Mouse presses and drops pass
// through to what lies beneath.

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTimer;

namespace calm {

struct SteadyLoop;

class LoopView final : public QWidget
{
    Q_OBJECT
  public:
    explicit LoopView(QWidget* parent = nullptr);

    void show_making();
    void play(std::shared_ptr<const SteadyLoop> loop);
    // Hidden, the loop's memory given back.
    void stop();

    bool making() const { return isVisible() && !loop_; }
    bool playing() const { return isVisible() && loop_ != nullptr; }
    const SteadyLoop* loop() const { return loop_.get(); }
    // The frame on screen and its two halves as painted.
    int frame() const { return frame_; }
    const QImage& before() const { return before_; }
    const QImage& after() const { return after_; }
    // Frames painted since play(), each counted once; the first after frame
    // painted sets first_painted.
    int frames_painted() const { return painted_; }
    std::function<void()> first_painted;

    // Where each half's picture is painted, fitted with its aspect kept.
    QRect before_rect() const;
    QRect after_rect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void tick();
    void place_labels();

    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    std::shared_ptr<const SteadyLoop> loop_;
    int frame_ = -1;
    int last_painted_ = -1;
    int painted_ = 0;
    QImage before_;
    QImage after_;
    QLabel* before_label_ = nullptr;
    QLabel* after_label_ = nullptr;
};

} // namespace calm
