// Writes a picture of a given size for the whole-command timings: a photograph scaled up (or a
// synthetic picture when none is given), as JPEG, or as PNG when the name ends in .png: KIND
// 8 (the default) or 16 bits of RGB, grey or grey16, alpha or alpha16 (RGBA, the alpha falling
// from left to right). make_photo OUT WIDTH HEIGHT [SOURCE [KIND]]
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_photo OUT WIDTH HEIGHT [SOURCE [KIND]]\n");
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    QImage image;
    if (argc > 4)
        image = QImage(QString::fromLocal8Bit(argv[4]));
    if (image.isNull()) {
        image = QImage(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                image.setPixel(x, y, qRgb(x, y, (x * y) >> 8));
    }
    const std::string kind = argc > 5 ? argv[5] : "8";
    const bool deep = kind.size() >= 2 && kind.compare(kind.size() - 2, 2, "16") == 0;
    if (deep)
        image = image.convertToFormat(QImage::Format_RGBX64);
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const size_t n = std::strlen(argv[1]);
    const bool png = n > 4 && std::strcmp(argv[1] + n - 4, ".png") == 0;
    if (kind.rfind("grey", 0) == 0) {
        image = image.convertToFormat(deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
    } else if (kind.rfind("alpha", 0) == 0) {
        image = image.convertToFormat(deep ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                c.setAlphaF(1.0f - float(x) / float(image.width()));
                image.setPixelColor(x, y, c);
            }
    } else if (png && !deep) {
        image = image.convertToFormat(QImage::Format_RGB888);
    }
    return image.save(QString::fromLocal8Bit(argv[1]), png ? "PNG" : "JPEG", png ? -1 : 90) ? 0 : 1;
}
