#include "transform/PictureMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/DisplayBlur.h"
#include "image/YuvImage.h"

namespace {

constexpr double kSsimSigma = 1.5;
constexpr int kSsimRadius = 5;
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);

// The luma of a display picture, one value a display pixel.
std::vector<double> lumaOf(const RgbPlanes& rgb)
{
    std::vector<double> luma(rgb.r.size());
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = 0.299 * rgb.r[i] + 0.587 * rgb.g[i] + 0.114 * rgb.b[i];
    return luma;
}

// Filters a plane along both axes with the symmetric taps, mirrored about its edges.
void filterPlane(std::vector<double>& plane, int w, int h, const std::vector<double>& taps, std::vector<double>& line)
{
    const int radius = int(taps.size()) - 1;
    auto pass = [&](double* start, int n, size_t step) {
        for (int i = 0; i < n; ++i) {
            double s = taps[0] * start[size_t(i) * step];
            for (int k = 1; k <= radius; ++k)
                s += taps[size_t(k)] *
                     (start[size_t(mirroredIndex(i - k, n)) * step] + start[size_t(mirroredIndex(i + k, n)) * step]);
            line[size_t(i)] = s;
        }
        for (int i = 0; i < n; ++i)
            start[size_t(i) * step] = line[size_t(i)];
    };
    for (int y = 0; y < h; ++y)
        pass(plane.data() + size_t(y) * size_t(w), w, 1);
    for (int x = 0; x < w; ++x)
        pass(plane.data() + x, h, size_t(w));
}

bool sameColour(const CYuvImage& image, int a, int b)
{
    return image.yPlane[a] == image.yPlane[b] && image.uPlane[a] == image.uPlane[b] &&
           image.vPlane[a] == image.vPlane[b];
}

} // namespace

double lumaSsim(const CYuvImage& source, const CYuvImage& result, int widen)
{
    if (!source.valid || !result.valid || source.width != result.width || source.height != result.height)
        return std::nan("");
    RgbPlanes rgb;
    if (!displayRgb(source, widen, rgb))
        return std::nan("");
    std::vector<double> a = lumaOf(rgb);
    if (!displayRgb(result, widen, rgb))
        return std::nan("");
    std::vector<double> b = lumaOf(rgb);
    const int w = rgb.width, h = rgb.height;
    std::vector<double> aa(a.size()), bb(a.size()), ab(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        aa[i] = a[i] * a[i];
        bb[i] = b[i] * b[i];
        ab[i] = a[i] * b[i];
    }
    const std::vector<double> taps = gaussianTaps(kSsimSigma, kSsimRadius);
    std::vector<double> line(size_t(std::max(w, h)));
    for (std::vector<double>* plane : {&a, &b, &aa, &bb, &ab})
        filterPlane(*plane, w, h, taps, line);
    // Only windows wholly inside the picture, unless the picture is too small for any.
    const bool inner = w > 2 * kSsimRadius && h > 2 * kSsimRadius;
    const int margin = inner ? kSsimRadius : 0;
    double sum = 0;
    for (int y = margin; y < h - margin; ++y)
        for (int x = margin; x < w - margin; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const double ma = a[i], mb = b[i];
            const double va = aa[i] - ma * ma, vb = bb[i] - mb * mb, cov = ab[i] - ma * mb;
            sum += (2 * ma * mb + kC1) * (2 * cov + kC2) / ((ma * ma + mb * mb + kC1) * (va + vb + kC2));
        }
    return sum / (double(w - 2 * margin) * double(h - 2 * margin));
}

double isolatedPixelShare(const CYuvImage& image)
{
    if (!image.valid || image.width <= 0 || image.height <= 0)
        return std::nan("");
    const int w = image.width, h = image.height;
    long long isolated = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = image.index(x, y);
            const bool alone = (x == 0 || !sameColour(image, i, i - 1)) && (x == w - 1 || !sameColour(image, i, i + 1)) &&
                               (y == 0 || !sameColour(image, i, i - w)) && (y == h - 1 || !sameColour(image, i, i + w));
            if (alone)
                ++isolated;
        }
    return double(isolated) / (double(w) * double(h));
}
