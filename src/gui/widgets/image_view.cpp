/*
 * A widget holding one QImage, drawn scaled into the widget through fitted_rect, that also takes
 * file drops and mouse clicks. local_files turns a drag's URLs into byte paths. It runs at drag
 * enter, drag move and drop, so a drag is accepted only while it carries at least one local file.
 * Drops, presses and left double clicks are passed to optional callbacks.
 */
#include "image_view.h"

#include "gui/text.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <stdexcept>

namespace calm {

namespace {

// A file manager sends the name's bytes percent-encoded
// ("file:///v/%E9t%E9.mp4"); they are taken back as bytes, since decoding
// them as text would turn a name that is not UTF-8 into another one.
std::vector<std::string> local_files(const QMimeData* mime)
{
    std::vector<std::string> out;
    // Null data or data without URLs gives an empty list, and the drag is refused.
    if (!mime || !mime->hasUrls())
        return out;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        // FullyEncoded keeps every non-ASCII byte as a %XX escape, so toLatin1 loses nothing, and
        // fromPercentEncoding restores the raw bytes ("%E9" becomes byte 0xE9).
        QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (const QString host = url.host(); !host.isEmpty())
            path.prepend("//" + host.toUtf8()); // as toLocalFile() names a shared folder
#ifdef Q_OS_WIN
        // "/C:/v/a.mp4" is C:/v/a.mp4 there, as toLocalFile() says.
        if (path.size() >= 3 && path[0] == '/' && path[2] == ':')
            path.remove(0, 1);
#endif
        out.push_back(path.toStdString());
    }
    return out;
}

} // namespace

QRect fitted_rect(const QSize& image, const QSize& view)
{
    // An empty image or view gives a null rectangle, so nothing is drawn.
    if (image.isEmpty() || view.isEmpty())
        return {};
    // A 400x200 image in a 300x300 view scales to 300x150 and sits at (0, 75).
    const QSize s = image.scaled(view, Qt::KeepAspectRatio);
    return QRect(QPoint((view.width() - s.width()) / 2, (view.height() - s.height()) / 2), s);
}

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setCursor(Qt::ArrowCursor);
}

void ImageView::load(const std::string& path)
{
    QImageReader reader(to_qstring(path));
    reader.setDecideFormatFromContent(false);
    QImage img = reader.read();
    if (img.isNull())
        throw std::runtime_error("Cannot open the picture " + path + ": " +
                                 reader.errorString().toStdString());
    // The image is replaced only after a successful read; a throw leaves the old picture shown.
    image_ = std::move(img);
    update();
}

void ImageView::clear()
{
    image_ = QImage();
    update();
}

void ImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitted_rect(image_.size(), size()), image_);
}

void ImageView::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting at enter and again at each move keeps the drop cursor only while local files are
    // carried.
    if (!local_files(event->mimeData()).empty())
        event->acceptProposedAction();
}

void ImageView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!local_files(event->mimeData()).empty())
        event->acceptProposedAction();
}

void ImageView::dropEvent(QDropEvent* event)
{
    auto files = local_files(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    if (on_drop)
        on_drop(files);
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    // Presses of every button are accepted here, so they do not travel on to the parent widget.
    event->accept();
    if (on_press)
        on_press();
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // Double clicks of every button are accepted, but only the left one reaches the callback.
    if (event->button() == Qt::LeftButton && on_double_click)
        on_double_click();
}

} // namespace calm
