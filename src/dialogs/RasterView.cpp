#include "dialogs/RasterView.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

CRasterView::CRasterView(QSize preferred, QWidget* parent) : QLabel(parent), preferred_(preferred) {}

void CRasterView::setImage(const QImage& image)
{
    const bool resized = image.size() != image_.size();
    image_ = image;
    shown_ = QPixmap();
    shownRatio_ = 0;
    if (resized && zoom_ > 0)
        askForRoom();
    update();
}

void CRasterView::setZoom(int zoom)
{
    if (!ownMinimum_.isValid())
        ownMinimum_ = minimumSize();
    zoom_ = std::max(zoom, 0);
    askForRoom();
    shown_ = QPixmap();
    shownRatio_ = 0;
    update();
}

// A zoomed picture takes its room whole: the window grows, or scrolls.
void CRasterView::askForRoom()
{
    const QMargins frame = contentsMargins();
    const QSize room = zoom_ > 0 && !image_.isNull()
                           ? image_.size() * zoom_ + QSize(frame.left() + frame.right(), frame.top() + frame.bottom())
                           : QSize(0, 0);
    setMinimumSize(ownMinimum_.expandedTo(room));
    updateGeometry();
}

QRect CRasterView::pictureRect() const
{
    const QRect area = contentsRect();
    QSize size = image_.size();
    if (!image_.isNull()) {
        // The largest whole factor that fits, or the one asked for.
        const int fits = std::min(area.width() / size.width(), area.height() / size.height());
        size *= zoom_ > 0 ? zoom_ : zoom_ == 0 ? std::max(fits, 1) : 1;
    }
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QStyle::alignedRect(layoutDirection(), alignment(), size, area);
}

int CRasterView::shownFactor() const
{
    if (image_.isNull())
        return 0;
    const QSize drawn = pictureRect().size();
    const int factor = drawn.width() / image_.width();
    return factor >= 1 && drawn == image_.size() * factor ? factor : 0;
}

void CRasterView::wheelEvent(QWheelEvent* event)
{
    // A view that never zooms leaves the wheel to what holds it (Big View's scrolling).
    if (zoom_ < 0) {
        QLabel::wheelEvent(event);
        return;
    }
    wheelTurn_ += event->angleDelta().y();
    event->accept();
    while (wheelTurn_ >= 120 || wheelTurn_ <= -120) {
        const int step = wheelTurn_ > 0 ? 1 : -1;
        wheelTurn_ -= step * 120;
        emit zoomStepped(step);
    }
}

QSize CRasterView::sizeHint() const
{
    if (zoom_ > 0 && !image_.isNull())
        return minimumSize().expandedTo(preferred_.isValid() ? preferred_ : image_.size());
    return preferred_.isValid() ? preferred_ : image_.size();
}

QSize CRasterView::minimumSizeHint() const
{
    // The explicit minimum rules; the picture never holds the view open.
    return minimumSize();
}

void CRasterView::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);   // background and frame
    const QRect target = pictureRect();
    if (image_.isNull() || target.isEmpty())
        return;
    // Rebuilt here rather than on a resize or a screen change: a paint always knows the ratio.
    const qreal ratio = devicePixelRatioF();
    const QSize device(qRound(target.width() * ratio), qRound(target.height() * ratio));
    if (shownDevice_ != device || shownRatio_ != ratio) {
        shownDevice_ = device;
        shownRatio_ = ratio;
        const QImage scaled =
            device == image_.size() ? image_ : image_.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!scaled.isNull()) {
            shown_ = QPixmap::fromImage(scaled);
            shown_.setDevicePixelRatio(ratio);
        } else {
            // Too large to enlarge: the painter stretches the picture itself.
            shown_ = QPixmap::fromImage(image_);
            shown_.setDevicePixelRatio(qreal(image_.width()) / target.width());
        }
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), shown_);
}
