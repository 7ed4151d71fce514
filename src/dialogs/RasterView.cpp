#include "dialogs/RasterView.h"

#include <QPainter>
#include <QStyle>

CRasterView::CRasterView(QSize preferred, QWidget* parent) : QLabel(parent), preferred_(preferred) {}

void CRasterView::setImage(const QImage& image)
{
    image_ = image;
    shown_ = QPixmap();
    shownRatio_ = 0;
    update();
}

QRect CRasterView::pictureRect() const
{
    const QRect area = contentsRect();
    QSize size = image_.size();
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    return QStyle::alignedRect(layoutDirection(), alignment(), size, area);
}

QSize CRasterView::sizeHint() const
{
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
