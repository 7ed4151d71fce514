// Writes a JPEG of a given size for the whole-command timings: a photograph scaled up
// (or a synthetic picture when none is given). make_photo OUT.jpg WIDTH HEIGHT [SOURCE]
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_photo OUT.jpg WIDTH HEIGHT [SOURCE]\n");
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
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.save(QString::fromLocal8Bit(argv[1]), "JPEG", 90) ? 0 : 1;
}
