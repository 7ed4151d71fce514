#pragma once
// A picture of a view: a label that draws its image itself, one picture pixel as a crisp block
// of device pixels at any device pixel ratio. It draws the picture at the largest whole factor
// that fits, or at the zoom asked for (the label then asks for that room); a label smaller than
// the picture shows it shrunk to fit, nearest pixel, never blended. The wheel over a view that
// zooms asks to zoom.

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

    // 0: the largest whole factor that fits; n: each picture pixel n x n logical pixels. A view
    // never zoomed shows the picture as it is (shrunk when larger than the view).
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    // The whole factor the picture is drawn at now; 0 when it is shrunk to fit or empty.
    int shownFactor() const;

signals:
    // The wheel turned over the picture: one step in (1) or out (-1).
    void zoomStepped(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void askForRoom();

    QSize preferred_;
    QSize ownMinimum_;   // the minimum set before any zoom
    int zoom_ = -1;   // -1: never zoomed
    int wheelTurn_ = 0;   // eighths of a degree not yet a step
    QImage image_;
    QPixmap shown_;   // the image at the device pixels of pictureRect(), made when those change
    QSize shownDevice_;
    qreal shownRatio_ = 0;
};
