#pragma once
// A picture of a view: a label that draws its image itself, one picture pixel as a crisp block
// of device pixels at any device pixel ratio. A label smaller than the picture shows it shrunk
// to fit, nearest pixel, never blended.

#include <QImage>
#include <QLabel>
#include <QPixmap>

class CRasterView : public QLabel {
    Q_OBJECT
public:
    // preferred: the size the view asks of its layout; an invalid size asks for the picture's.
    explicit CRasterView(QSize preferred = QSize(), QWidget* parent = nullptr);

    // image: one pixel per logical pixel; a null image clears the view.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Where the picture is drawn, in the view's logical pixels.
    QRect pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize preferred_;
    QImage image_;
    QPixmap shown_;   // the image at the device pixels of pictureRect(), made when those change
    QSize shownDevice_;
    qreal shownRatio_ = 0;
};
