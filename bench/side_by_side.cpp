// Puts pictures side by side at the display's size, each widened by WIDEN, with a gap between:
// side_by_side OUT.png WIDEN IN.png... (for the previews of bench/quality.md).
#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: side_by_side OUT.png WIDEN IN.png...\n");
        return 2;
    }
    const int widen = std::max(1, std::atoi(argv[2]));
    constexpr int kGap = 4;
    std::vector<QImage> pictures;
    int width = 0, height = 0;
    for (int i = 3; i < argc; ++i) {
        QImage p(QString::fromLocal8Bit(argv[i]));
        if (p.isNull()) {
            std::fprintf(stderr, "%s: not a picture\n", argv[i]);
            return 1;
        }
        if (widen > 1)
            p = p.scaled(p.width() * widen, p.height());
        width += p.width() + (pictures.empty() ? 0 : kGap);
        height = std::max(height, p.height());
        pictures.push_back(p);
    }
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(QColor(128, 128, 128));
    QPainter painter(&out);
    int x = 0;
    for (const QImage& p : pictures) {
        painter.drawImage(x, 0, p);
        x += p.width() + kGap;
    }
    painter.end();
    return out.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
