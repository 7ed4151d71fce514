// The ceiling of the quality table: the picture dithered onto a palette with no cell limit at
// all (plain Floyd-Steinberg in display RGB, left to right), scored by the blurred PSNR as the
// report scores a file; then the bound no picture of the palette can pass: a blurred picture of
// palette colours is a mix of them, so it lies inside their convex hull in RGB, and each blurred
// source pixel outside the hull is at least its distance from the hull off.
// fs_ceiling DUMP PALETTE.vpl WIDEN [OUT.png] prints "FS-sigma1 FS-sigma2 bound-sigma1 bound-sigma2".
// DUMP is what `pictavorn convert ... --dump FILE` writes of the imported picture.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "image/DisplayBlur.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"
#include "palette/VicePalette.h"
#include "transform/BlurredPsnr.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The point of triangle abc nearest to p (the regions of the vertices, the edges, the face).
Vec nearestOnTriangle(Vec p, Vec a, Vec b, Vec c)
{
    const Vec ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const Vec bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    const Vec cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    const double denom = 1 / (va + vb + vc);
    return a + (vb * denom) * ab + (vc * denom) * ac;
}

struct Facet {
    Vec a, b, c, normal;   // normal pointing out of the hull
};

// The faces of the palette's convex hull: triangles of its colours with every colour on one side.
std::vector<Facet> hullFacets(const std::vector<Vec>& points)
{
    std::vector<Facet> facets;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                Vec normal = cross(points[j] - points[i], points[k] - points[i]);
                const double length = std::sqrt(dot(normal, normal));
                if (length < 1e-6)
                    continue;
                normal = (1 / length) * normal;
                bool above = false, below = false;
                for (const Vec& q : points) {
                    const double side = dot(normal, q - points[i]);
                    above = above || side > 1e-6;
                    below = below || side < -1e-6;
                }
                if (above && below)
                    continue;
                facets.push_back({points[i], points[j], points[k], above ? -1.0 * normal : normal});
            }
    return facets;
}

// The blurred PSNR no picture of the palette's colours can pass against the source.
double hullBound(const CYuvImage& source, int widen, double sigma, const std::vector<Facet>& facets)
{
    RgbPlanes low;
    displayRgb(source, widen, low);
    gaussianBlur(low, sigma);
    double sum = 0;
    for (size_t i = 0; i < low.r.size(); ++i) {
        const Vec p{low.r[i], low.g[i], low.b[i]};
        bool outside = false;
        for (const Facet& f : facets)
            outside = outside || dot(f.normal, p - f.a) > 1e-9;
        if (!outside)
            continue;
        double nearest = std::numeric_limits<double>::infinity();
        for (const Facet& f : facets) {
            const Vec d = p - nearestOnTriangle(p, f.a, f.b, f.c);
            nearest = std::min(nearest, dot(d, d));
        }
        sum += nearest;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / (3.0 * double(low.r.size()))));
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
    std::vector<Vec> points;
    for (int c = 0; c < palette.count; ++c)
        points.push_back({colours.r[size_t(c)], colours.g[size_t(c)], colours.b[size_t(c)]});
    const std::vector<Facet> facets = hullFacets(points);
    std::printf("%.2f %.2f %.2f %.2f\n", blurredPsnr(source, result, kReportSigmas[0], widen),
                blurredPsnr(source, result, kReportSigmas[1], widen),
                hullBound(source, widen, kReportSigmas[0], facets), hullBound(source, widen, kReportSigmas[1], facets));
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
