#include "image/DisplayBlur.h"

#include <algorithm>
#include <cmath>

#include "image/YuvImage.h"
#include "palette/ChipPalette.h"

namespace {

constexpr int kDisplayAll = 5;

float storedChannel(float v)
{
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255.0f : float(int(v));
}

// One line of n values blurred into out, reading every step-th value from in.
void blurLine(const float* in, int n, int step, const std::vector<double>& taps, std::vector<double>& out)
{
    const int radius = int(taps.size()) - 1;
    for (int i = 0; i < n; ++i) {
        double s = taps[0] * in[size_t(i) * size_t(step)];
        for (int k = 1; k <= radius; ++k)
            s += taps[size_t(k)] * (in[size_t(mirroredIndex(i - k, n)) * size_t(step)] +
                                    in[size_t(mirroredIndex(i + k, n)) * size_t(step)]);
        out[size_t(i)] = s;
    }
}

} // namespace

bool displayRgb(const CYuvImage& image, int widen, RgbPlanes& out)
{
    if (!image.valid || image.width <= 0 || image.height <= 0 || widen < 1)
        return false;
    out.width = image.width * widen;
    out.height = image.height;
    const size_t n = size_t(out.width) * size_t(out.height);
    out.r.resize(n);
    out.g.resize(n);
    out.b.resize(n);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const DisplayColour c = image.DisplayPixel(x, y, kDisplayAll);
            const size_t at = size_t(y) * size_t(out.width) + size_t(x) * size_t(widen);
            for (int j = 0; j < widen; ++j) {
                out.r[at + size_t(j)] = storedChannel(c.r);
                out.g[at + size_t(j)] = storedChannel(c.g);
                out.b[at + size_t(j)] = storedChannel(c.b);
            }
        }
    return true;
}

std::vector<double> gaussianTaps(double sigma) { return gaussianTaps(sigma, int(std::floor(4 * sigma + 0.5))); }

std::vector<double> gaussianTaps(double sigma, int radius)
{
    std::vector<double> taps(size_t(radius) + 1);
    double sum = 0;
    for (int k = 0; k <= radius; ++k) {
        taps[size_t(k)] = std::exp(-double(k) * k / (2 * sigma * sigma));
        sum += k == 0 ? taps[0] : 2 * taps[size_t(k)];
    }
    for (double& t : taps)
        t /= sum;
    return taps;
}

void gaussianBlur(RgbPlanes& planes, double sigma)
{
    for (int c = 0; c < 3; ++c)
        gaussianBlur(planes, sigma, c);
}

void gaussianBlur(RgbPlanes& planes, double sigma, int plane)
{
    const std::vector<double> taps = gaussianTaps(sigma);
    const int w = planes.width, h = planes.height;
    std::vector<double> line(size_t(std::max(w, h)));
    {
        float* p = planes.plane(plane);
        for (int y = 0; y < h; ++y) {
            float* row = p + size_t(y) * size_t(w);
            blurLine(row, w, 1, taps, line);
            for (int x = 0; x < w; ++x)
                row[x] = float(line[size_t(x)]);
        }
        for (int x = 0; x < w; ++x) {
            blurLine(p + x, h, w, taps, line);
            for (int y = 0; y < h; ++y)
                p[size_t(y) * size_t(w) + size_t(x)] = float(line[size_t(y)]);
        }
    }
}

bool chipColoursRgb(const ChipColor* colours, int count, RgbPlanes& out)
{
    CYuvImage swatches;
    if (!colours || count < 1 || !swatches.Allocate(count, 1))
        return false;
    for (int c = 0; c < count; ++c) {
        swatches.yPlane[c] = colours[c].y;
        swatches.uPlane[c] = colours[c].u;
        swatches.vPlane[c] = colours[c].v;
    }
    swatches.MarkValid();
    return displayRgb(swatches, 1, out);
}
