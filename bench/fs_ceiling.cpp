// The ceiling of the quality table: the picture dithered onto a palette with no cell limit at
// all (plain Floyd-Steinberg in display RGB, left to right), scored by the blurred PSNR as the
// report scores a file. fs_ceiling DUMP PALETTE.vpl WIDEN [OUT.png]
// DUMP is what `pictavorn convert ... --dump FILE` writes of the imported picture.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "image/DisplayBlur.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"
#include "palette/VicePalette.h"
#include "transform/BlurredPsnr.h"

namespace {

std::string readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool readDump(const std::string& bytes, CYuvImage& image)
{
    const size_t end = bytes.find('\n');
    std::istringstream header(bytes.substr(0, end));
    std::string magic;
    int w = 0, h = 0;
    header >> magic >> w >> h;
    const size_t n = size_t(w) * size_t(h);
    if (magic != "YUV8" || end == std::string::npos || bytes.size() - end - 1 != 3 * n || !image.Allocate(w, h))
        return false;
    const char* p = bytes.data() + end + 1;
    std::copy(p, p + n, reinterpret_cast<char*>(image.yPlane));
    std::copy(p + n, p + 2 * n, reinterpret_cast<char*>(image.uPlane));
    std::copy(p + 2 * n, p + 3 * n, reinterpret_cast<char*>(image.vPlane));
    image.valid = 1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fs_ceiling DUMP PALETTE.vpl WIDEN [OUT.png]\n");
        return 2;
    }
    CYuvImage source;
    if (!readDump(readAll(argv[1]), source)) {
        std::fprintf(stderr, "%s: not a dump\n", argv[1]);
        return 1;
    }
    const int widen = std::max(1, std::atoi(argv[3]));
    ChipPalettes chips;
    chips.load(VideoChip::VIC2);
    ChipPalette& palette = chips[VideoChip::VIC2];
    readVicePalette(readAll(argv[2]), buildColorMatrix(kItu601Yr, kItu601Yb), palette);
    CYuvImage swatches;
    swatches.Allocate(palette.count, 1);
    for (int c = 0; c < palette.count; ++c) {
        swatches.yPlane[c] = palette.colours[c].y;
        swatches.uPlane[c] = palette.colours[c].u;
        swatches.vPlane[c] = palette.colours[c].v;
    }
    swatches.valid = 1;
    RgbPlanes colours, picture;
    displayRgb(swatches, 1, colours);
    displayRgb(source, 1, picture);

    const int w = source.width, h = source.height;
    std::vector<float> work[3] = {picture.r, picture.g, picture.b};
    CYuvImage result;
    result.Allocate(w, h);
    result.valid = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            int best = 0;
            float nearest = std::numeric_limits<float>::infinity();
            for (int c = 0; c < palette.count; ++c) {
                float d = 0;
                for (int k = 0; k < 3; ++k) {
                    const float e = work[k][i] - colours.plane(k)[c];
                    d += e * e;
                }
                if (d < nearest) {
                    nearest = d;
                    best = c;
                }
            }
            result.yPlane[i] = palette.colours[best].y;
            result.uPlane[i] = palette.colours[best].u;
            result.vPlane[i] = palette.colours[best].v;
            for (int k = 0; k < 3; ++k) {
                const float e = work[k][i] - colours.plane(k)[best];
                if (x + 1 < w)
                    work[k][i + 1] += e * 7 / 16;
                if (y + 1 < h) {
                    if (x > 0)
                        work[k][i + size_t(w) - 1] += e * 3 / 16;
                    work[k][i + size_t(w)] += e * 5 / 16;
                    if (x + 1 < w)
                        work[k][i + size_t(w) + 1] += e * 1 / 16;
                }
            }
        }
    std::printf("%.2f %.2f\n", blurredPsnr(source, result, kReportSigmas[0], widen),
                blurredPsnr(source, result, kReportSigmas[1], widen));
    if (argc > 4) {
        RgbPlanes shown;
        displayRgb(result, 1, shown);
        QImage out(shown.width, shown.height, QImage::Format_RGB32);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const size_t i = size_t(y) * size_t(shown.width) + size_t(x);
                out.setPixel(x, y, qRgb(int(shown.r[i]), int(shown.g[i]), int(shown.b[i])));
            }
        if (!out.save(QString::fromLocal8Bit(argv[4])))
            return 1;
    }
    return 0;
}
