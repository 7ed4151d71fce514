// Display of an image: one pixel as display RGB for a "Filter" type, and area-averaged
// rendering into a view raster.
//
// Every type has its own kernel (a template instance), so the render loop picks the kernel
// once per call and the per-sample work is only the colour arithmetic. The arithmetic keeps
// the program's precision rules: display channels are single precision, constants written
// with double digits are double, the few single-precision weights are float literals.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "palette/ChipPalette.h"
#include "image/DisplayBlur.h"
#include "image/DisplayPalettes.h"
#include "image/PalScreen.h"
#include "image/Raster.h"
#include "image/YuvImage.h"

namespace {

enum DisplayTypeId : int {
    kTed = 0, kVdc, kVic1, kVic2, kYuv12, kAll, kLuma, kChroma, kSaturation, kSatLuma,
    kHue, kSatHue, kChroHue, kChLuma, kAxisRed, kAxisLime, kAxisU, kAxisV, kAxisI, kAxisQ,
    kRed, kRedMinusW, kRedPlusW, kGreen, kGreenMinusW, kGreenPlusW, kBlue, kBlueMinusW, kBluePlusW,
    kCyan, kCyanMinusK, kCyanPlusK, kMagenta, kMagentaMinusK, kMagentaPlusK,
    kYellow, kYellowMinusK, kYellowPlusK, kBlackK, kWhite, kIntensity, kLightness,
    kDisplayTypeCount
};

// What a kernel needs besides the pixel: the chip palette of a preview, the hue tables.
struct KernelContext {
    const ChipPalette* chip;
    const double* cosTable;
    const double* sinTable;
};

inline DisplayColour rgbOf(int y, int u, int v)
{
    return {float(y + 1.402 * v), float(y - 0.714 * v - 0.343 * u), float(y + 1.771 * u)};
}

inline float clampChannel(float c)
{
    c = c < 0 ? 0.0f : c;
    return c >= 256 ? 255.0f : c;
}

inline DisplayColour clamped(DisplayColour c) { return {clampChannel(c.r), clampChannel(c.g), clampChannel(c.b)}; }

inline float min3(const DisplayColour& c) { return std::min(std::min(c.r, c.g), c.b); }
inline float max3(const DisplayColour& c) { return std::max(std::max(c.r, c.g), c.b); }

// "Saturation": 0..255, 0 for colours too dark to judge.
inline float saturationOf(const DisplayColour& c)
{
    float mn = min3(c);
    if (mn < 0)
        mn = 0;
    const float mx = max3(c);
    return mx >= 8 ? 255 * (mx - mn) / mx : 0.0f;
}

// One colour-axis view: which hue table, its offset in hue steps and the sextant positions
// shown for a positive and a negative projection.
struct AxisSpec {
    bool sine;
    int offset;
    double positive;
    double negative;
};

constexpr AxisSpec kAxes[6] = {
    {false, 0, 0, 3},                                      // Axis Red
    {true, 0, 1.5, 4.5},                                   // Axis Lime
    {false, 178, 4.166666666666667, 1.1666666666666667},   // Axis U
    {false, 241, 5.666666666666667, 2.6666666666666665},   // Axis V
    {false, 17, 0.4, 3.4},                                 // Axis I
    {false, 194, 4.55, 1.55},                              // Axis Q
};

// The hue views: a chroma S, a sextant position h6 and a target lightness L, rebuilt into a
// colour of that hue whose luma is L.
template <int T>
DisplayColour hueView(int Y, const DisplayColour& rgb, const KernelContext& ctx)
{
    const float mn = min3(rgb);
    const float mx = max3(rgb);
    const float C = mx - mn;
    const float g = rgb.g - mn;
    const float b = rgb.b - mn;
    double hue = 0;
    if (C != 0) {
        const float r = rgb.r - mn;
        hue = std::atan2((g - b) * 0.866, r - (g + b) * 0.5) * 57.295827908797776;
        if (hue < 0)
            hue += 360;
    }

    float S = 0;
    float L = 0;
    double h6 = hue / 60;
    if constexpr (T == kHue) {
        if (C > 9 && Y > 9) {
            S = 0.99f;
            L = float(0.85 / (std::fabs(std::fmod(h6, 2) - 1) + 1));
        } else {
            S = 0;
            L = 0.425f;
        }
    } else if constexpr (T == kSatHue) {
        S = float(saturationOf(rgb) * 0.0037735849056603774);
        if (S > 0)
            L = float(S / (std::fabs(std::fmod(h6, 2) - 1) + 1) * (std::fabs(std::fmod(h6 + 2, 6) - 3) * 0.2 + 1));
    } else if constexpr (T == kChroHue) {
        S = C / 256;
        L = float((0.9 * S - 0.0018 * b + 0.001 * g) / (std::fabs(std::fmod(h6, 2) - 1) + 1));
    } else if constexpr (T == kChLuma) {
        float t = float((4 * std::pow(C, 0.75) - Y / 2) / 128);
        if (t < 0)
            t = 0;
        else if (t > 0.8)
            t = 0.8f;
        S = L = t;
    } else {
        constexpr AxisSpec axis = kAxes[T - kAxisRed];
        const double* table = axis.sine ? ctx.sinTable : ctx.cosTable;
        const int k = int(hue * 0.7111111111111111 - axis.offset) & 255;
        const float v = float(C * table[k] / 127);
        if (v > 0) {
            S = float(4 * std::pow(v, 0.75));
            h6 = axis.positive;
        } else {
            S = float(4 * std::pow(-v, 0.75));
            h6 = axis.negative;
        }
        S = L = S / 256;
    }

    float r1 = 0, g1 = 0, b1 = 0;
    if (S > 0) {
        const float X = float(S * (1 - std::fabs(std::fmod(h6, 2) - 1)));
        switch ((int(h6) + 6) % 6) {
        case 0: r1 = S; g1 = X; break;
        case 1: r1 = X; g1 = S; break;
        case 2: g1 = S; b1 = X; break;
        case 3: g1 = X; b1 = S; break;
        case 4: r1 = X; b1 = S; break;
        default: r1 = S; b1 = X; break;
        }
    }
    const float q = L - (0.299f * r1 + 0.587f * g1 + 0.114f * b1);
    return clamped({float((r1 + q) * 253.5 + 0.9), float((g1 + q) * 253.5 + 0.9), float((b1 + q) * 253.5 + 0.9)});
}

// One pixel of one display type.
template <int T>
inline DisplayColour kernel(int Y, int U, int V, const KernelContext& ctx)
{
    if constexpr (T <= kVic2) {
        const ChipPalette* p = ctx.chip;
        if (!p)
            return {0, 0, 0};
        const int c = p->table[tablePosition(Y, U, V)];
        if (c >= p->count)
            return {0, 0, 0};
        const ChipColor& colour = p->colours[c];
        const DisplayColour d = rgbOf(colour.y, colour.u, colour.v);
        if constexpr (T == kTed)
            return clamped(d);
        else
            return d;
    } else if constexpr (T == kYuv12) {
        return clamped(rgbOf(Y & 0xF0, U & ~15, V & ~15));
    } else if constexpr (T == kLuma) {
        const float y = float(Y);
        return {y, y, y};
    } else if constexpr (T == kChroma) {
        const float v = float(6.4 * std::pow(U * U + V * V, 0.375));
        return {v, v, v};
    } else if constexpr (T >= kHue && T <= kAxisQ) {
        return hueView<T>(Y, rgbOf(Y, U, V), ctx);
    } else {
        const DisplayColour c = rgbOf(Y, U, V);
        DisplayColour d = c;
        if constexpr (T == kSaturation) {
            const float s = saturationOf(c);
            d = {s, s, s};
        } else if constexpr (T == kSatLuma) {
            const float s = saturationOf(c);
            const float v = float(4 * std::pow(Y * s * 0.004424778761061947, 0.75));
            d = {v, v, v};
        } else if constexpr (T == kRed) {
            d = {c.r, 0, 0};
        } else if constexpr (T == kRedMinusW) {
            d = {c.r - min3(c), 0, 0};
        } else if constexpr (T == kRedPlusW) {
            const float m = min3(c);
            d = {c.r, m, m};
        } else if constexpr (T == kGreen) {
            d = {0, c.g, 0};
        } else if constexpr (T == kGreenMinusW) {
            d = {0, c.g - min3(c), 0};
        } else if constexpr (T == kGreenPlusW) {
            const float m = min3(c);
            d = {m, c.g, m};
        } else if constexpr (T == kBlue) {
            d = {0, 0, c.b};
        } else if constexpr (T == kBlueMinusW) {
            d = {0, 0, c.b - min3(c)};
        } else if constexpr (T == kBluePlusW) {
            const float m = min3(c);
            d = {m, m, c.b};
        } else if constexpr (T == kCyan) {
            d = {c.r, 255.5f, 255.5f};
        } else if constexpr (T == kCyanMinusK) {
            d = {float(c.r + 255.5 - max3(c)), 255.5f, 255.5f};
        } else if constexpr (T == kCyanPlusK) {
            const float M = max3(c);
            d = {c.r, M, M};
        } else if constexpr (T == kMagenta) {
            d = {255.5f, c.g, 255.5f};
        } else if constexpr (T == kMagentaMinusK) {
            d = {255.5f, float(c.g + 255.5 - max3(c)), 255.5f};
        } else if constexpr (T == kMagentaPlusK) {
            const float M = max3(c);
            d = {M, c.g, M};
        } else if constexpr (T == kYellow) {
            d = {255.5f, 255.5f, c.b};
        } else if constexpr (T == kYellowMinusK) {
            d = {255.5f, 255.5f, float(c.b + 255.5 - max3(c))};
        } else if constexpr (T == kYellowPlusK) {
            const float M = max3(c);
            d = {M, M, c.b};
        } else if constexpr (T == kBlackK) {
            const float M = max3(c);
            d = {M, M, M};
        } else if constexpr (T == kWhite) {
            const float m = min3(c);
            d = {m, m, m};
        } else if constexpr (T == kIntensity) {
            const float v = (c.r + c.g + c.b) * 0.33333334f;
            d = {v, v, v};
        } else if constexpr (T == kLightness) {
            const float v = float((max3(c) + min3(c)) * 0.5);
            d = {v, v, v};
        }
        return clamped(d);
    }
}

// A "Filter" position outside the list shows the plain colours.
inline int knownType(int type) { return type >= 0 && type < kDisplayTypeCount ? type : int(kAll); }

KernelContext contextFor(const CYuvImage& image, int type, const DisplayPalettes* palettes)
{
    KernelContext ctx{nullptr, image.cosTable, image.sinTable};
    if (type <= kVic2 && palettes) {
        const ChipPalette* p = palettes->chip[type];
        if (p && p->colours && p->table && p->count > 0)
            ctx.chip = p;
    }
    return ctx;
}

constexpr int kMaxArea = 1 << 20;   // sides of the image area shown

inline uint8_t channelByte(float v)
{
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(v);   // truncation toward zero
}

inline void storePixel(uint8_t* out, int bytes, float r, float g, float b)
{
    const uint8_t red = channelByte(r);
    const uint8_t green = channelByte(g);
    const uint8_t blue = channelByte(b);
    if (bytes == 2) {
        const unsigned v = unsigned((red >> 3) << 11) | unsigned((green >> 2) << 5) | unsigned(blue >> 3);
        out[0] = uint8_t(v & 0xFF);
        out[1] = uint8_t(v >> 8);
    } else {
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        if (bytes == 4)
            out[3] = 0;
    }
}

// The image columns one raster column covers: the first weighed wx0, then whole ones, then
// the last weighed lastX when that is not 0. The same on every raster row, so worked out
// once per render. Columns outside the image are -1 (they add black, that is nothing).
struct ColumnSpan {
    double wx0;
    double lastX;
    int first;   // position in the column list
    int whole;   // nX
    int hasLast;
};

// The pixels of one render. The costly types remember their last two colours: runs of one
// colour and two-colour dithering (the look of colour-limited cells) then cost a comparison.
template <int T>
class Sampler {
public:
    Sampler(const CYuvImage& image, const KernelContext& ctx) : image_(image), ctx_(ctx) {}

    DisplayColour at(int i)
    {
        const int y = image_.yPlane[i];
        const int u = image_.uPlane[i];
        const int v = image_.vPlane[i];
        if constexpr (kCostly) {
            const int key = (y << 16) | ((u & 255) << 8) | (v & 255);
            if (key == keys_[0])
                return values_[0];
            if (key != keys_[1]) {
                keys_[1] = key;
                values_[1] = kernel<T>(y, u, v, ctx_);
            }
            std::swap(keys_[0], keys_[1]);
            std::swap(values_[0], values_[1]);
            return values_[0];
        } else {
            return kernel<T>(y, u, v, ctx_);
        }
    }

private:
    static constexpr bool kCostly = (T >= kHue && T <= kAxisQ) || T == kChroma || T == kSatLuma;
    const CYuvImage& image_;
    const KernelContext& ctx_;
    int keys_[2] = {-1, -1};
    DisplayColour values_[2] = {};
};

// One image row's weighted sum across a column span, in single precision.
template <int T>
inline void rowSum(Sampler<T>& sampler, int rowStart, const ColumnSpan& span, const int* columns,
                   float& sr, float& sg, float& sb)
{
    const int* c = columns + span.first;
    if (c[0] >= 0) {
        const DisplayColour p = sampler.at(rowStart + c[0]);
        sr += span.wx0 * p.r;
        sg += span.wx0 * p.g;
        sb += span.wx0 * p.b;
    }
    for (int i = 1; i <= span.whole; ++i)
        if (c[i] >= 0) {
            const DisplayColour p = sampler.at(rowStart + c[i]);
            sr += p.r;
            sg += p.g;
            sb += p.b;
        }
    if (span.hasLast && c[span.whole + 1] >= 0) {
        const DisplayColour p = sampler.at(rowStart + c[span.whole + 1]);
        sr += span.lastX * p.r;
        sg += span.lastX * p.g;
        sb += span.lastX * p.b;
    }
}

struct RenderPlan {
    double sx, sy;
    const ColumnSpan* spans;
    const int* columns;
    int* rows;   // room for trunc(sy) + 2 image rows
};

// The area average of every raster pixel, written in the raster's packing.
template <int T>
void renderArea(const CYuvImage& image, const KernelContext& ctx, Raster& bitmap, const RenderPlan& plan)
{
    const int bw = bitmap.width();
    const int bh = bitmap.height();
    const int bytes = bitmap.bitsPerPixel() / 8;
    const size_t rowLength = size_t(bitmap.rowLength());
    uint8_t* bits = bitmap.bits();
    const double sy = plan.sy;
    const double area = plan.sx * sy;
    // Dividing by a power of two is the same as multiplying by its inverse.
    int exponent = 0;
    const bool exactInverse = std::frexp(area, &exponent) == 0.5;
    const double inverse = 1 / area;
    Sampler<T> sampler(image, ctx);

    // At scale 1 every raster pixel is one image pixel with weight 1: the average is the
    // display pixel itself.
    if (plan.sx == 1 && sy == 1) {
        const int rows = std::min(bh, image.height);
        const int cols = std::min(bw, image.width);
        for (int y = 0; y < bh; ++y) {
            uint8_t* out = bits + size_t(y) * rowLength;
            if (y >= rows) {
                std::memset(out, 0, size_t(bw) * size_t(bytes));
                continue;
            }
            const int rowStart = y * image.width;
            for (int x = 0; x < cols; ++x, out += bytes) {
                const DisplayColour p = sampler.at(rowStart + x);
                storePixel(out, bytes, p.r, p.g, p.b);
            }
            std::memset(out, 0, size_t(bw - cols) * size_t(bytes));
        }
        return;
    }

    double srcY = 0;
    for (int by = 0; by < bh; ++by, srcY += sy) {
        double wy0 = 1 - (srcY - std::trunc(srcY));
        if (wy0 > sy)
            wy0 = sy;
        const double restY = sy - wy0;
        const int nY = int(restY);
        const double lastY = restY - nY;
        // The image rows covered, as far as they lie inside the image (rows below add black).
        const int wanted = nY + 1 + (lastY != 0 ? 1 : 0);
        int rowCount = 0;
        while (rowCount < wanted) {
            const int row = int(srcY + rowCount);
            if (row >= image.height)
                break;
            plan.rows[rowCount++] = row * image.width;
        }

        uint8_t* out = bits + size_t(by) * rowLength;
        for (int bx = 0; bx < bw; ++bx, out += bytes) {
            const ColumnSpan& span = plan.spans[bx];
            float tr = 0, tg = 0, tb = 0;
            for (int j = 0; j < rowCount; ++j) {
                float sr = 0, sg = 0, sb = 0;
                rowSum<T>(sampler, plan.rows[j], span, plan.columns, sr, sg, sb);
                if (j == 0) {
                    tr += wy0 * sr;
                    tg += wy0 * sg;
                    tb += wy0 * sb;
                } else if (j <= nY) {
                    tr += sr;
                    tg += sg;
                    tb += sb;
                } else {
                    tr += lastY * sr;
                    tg += lastY * sg;
                    tb += lastY * sb;
                }
            }
            if (exactInverse)
                storePixel(out, bytes, float(tr * inverse), float(tg * inverse), float(tb * inverse));
            else
                storePixel(out, bytes, float(tr / area), float(tg / area), float(tb / area));
        }
    }
}

using KernelFn = DisplayColour (*)(int, int, int, const KernelContext&);
using RenderFn = void (*)(const CYuvImage&, const KernelContext&, Raster&, const RenderPlan&);

template <int... T>
constexpr auto makeKernels(std::integer_sequence<int, T...>)
{
    return std::array<KernelFn, sizeof...(T)>{&kernel<T>...};
}

template <int... T>
constexpr auto makeRenderers(std::integer_sequence<int, T...>)
{
    return std::array<RenderFn, sizeof...(T)>{&renderArea<T>...};
}

constexpr auto kKernels = makeKernels(std::make_integer_sequence<int, kDisplayTypeCount>{});
constexpr auto kRenderers = makeRenderers(std::make_integer_sequence<int, kDisplayTypeCount>{});

} // namespace

DisplayColour CYuvImage::DisplayPixel(int x, int y, int type, const DisplayPalettes* palettes) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {0, 0, 0};
    type = knownType(type);   // the PAL view of one pixel alone is its own colour
    const int i = y * width + x;
    return kKernels[size_t(type)](yPlane[i], uPlane[i], vPlane[i], contextFor(*this, type, palettes));
}

int CYuvImage::RenderToBitmap(Raster& bitmap, int w, int h, int type, const DisplayPalettes* palettes) const
{
    if (bitmap.empty() ||
        bitmap.data().size() < size_t(bitmap.rowLength()) * size_t(bitmap.height()))
        return 4;
    if (bitmap.planes() != 1 || !bitmap.supported())
        return 3;
    // An empty area shows nothing: a black view rather than a division by zero.
    if (w <= 0 || h <= 0) {
        bitmap.clear();
        return 0;
    }
    // Images are far smaller; an area this large could only exhaust memory.
    if (w > kMaxArea || h > kMaxArea)
        return 2;
    // The PAL screen is a view of neighbourhoods, not of single pixels.
    if (type == kDisplayPal)
        return renderPalView(*this, bitmap, w, h, 1);
    type = knownType(type);
    const int bw = bitmap.width();
    RenderPlan plan;
    plan.sx = double(w) / bw;
    plan.sy = double(h) / bitmap.height();

    // What a render allocates (nothing per pixel): the column spans, their image columns and
    // a row list.
    const size_t perColumn = size_t(plan.sx) + 2;
    const size_t rowRoom = size_t(plan.sy) + 2;
    std::unique_ptr<ColumnSpan[]> spans(new (std::nothrow) ColumnSpan[size_t(bw)]);
    std::unique_ptr<int[]> indices(new (std::nothrow) int[size_t(bw) * perColumn + rowRoom]);
    if (!spans || !indices)
        return 2;
    int* columns = indices.get();
    int n = 0;
    double srcX = 0;
    for (int bx = 0; bx < bw; ++bx, srcX += plan.sx) {
        ColumnSpan& span = spans[size_t(bx)];
        span.wx0 = 1 - (srcX - std::trunc(srcX));
        if (span.wx0 > plan.sx)
            span.wx0 = plan.sx;
        const double restX = plan.sx - span.wx0;
        span.whole = int(restX);
        span.lastX = restX - span.whole;
        span.hasLast = span.lastX != 0;
        span.first = n;
        const int count = span.whole + 1 + span.hasLast;
        for (int i = 0; i < count; ++i) {
            const int column = int(srcX + i);
            columns[n++] = column < width ? column : -1;
        }
    }
    plan.spans = spans.get();
    plan.columns = columns;
    plan.rows = columns + n;
    kRenderers[size_t(type)](*this, contextFor(*this, type, palettes), bitmap, plan);
    return 0;
}

namespace {

// A value of a line mirrored about its ends.
inline float mirrored(const float* line, int i, int n) { return line[mirroredIndex(i, n)]; }

} // namespace

bool palScreen(const CYuvImage& image, int widen, int outWidth, CYuvImage& out)
{
    if (!image.valid || image.width <= 0 || image.height <= 0 || widen < 1 || outWidth < 1 ||
        int64_t(image.width) * widen > kMaxArea) {
        out.Reset();
        return false;
    }
    const int n = image.width * widen;
    const int h = image.height;
    if (!out.Allocate(outWidth, h)) {
        out.Reset();
        return false;
    }
    // The lines of one render: the hires Y, U, V of a row, the filtered ones, the chroma of the
    // line above.
    std::vector<float> buffer(size_t(n) * 8);
    float* y0 = buffer.data();
    float* u0 = y0 + n;
    float* v0 = u0 + n;
    float* yf = v0 + n;
    float* uf = yf + n;
    float* vf = uf + n;
    float* uAbove = vf + n;
    float* vAbove = uAbove + n;
    const double step = double(n) / outWidth;
    for (int row = 0; row < h; ++row) {
        const int start = row * image.width;
        for (int x = 0; x < n; ++x) {
            const int i = start + x / widen;
            y0[x] = image.yPlane[i];
            u0[x] = image.uPlane[i];
            v0[x] = image.vPlane[i];
        }
        for (int x = 0; x < n; ++x) {
            yf[x] = 0.75f * y0[x] + 0.125f * (mirrored(y0, x - 1, n) + mirrored(y0, x + 1, n));
            uf[x] = 0.25f * (mirrored(u0, x - 1, n) + u0[x] + mirrored(u0, x + 1, n)) +
                    0.125f * (mirrored(u0, x - 2, n) + mirrored(u0, x + 2, n));
            vf[x] = 0.25f * (mirrored(v0, x - 1, n) + v0[x] + mirrored(v0, x + 1, n)) +
                    0.125f * (mirrored(v0, x - 2, n) + mirrored(v0, x + 2, n));
        }
        // The delay line: each line's chroma is the mean of its own and the line above's (the
        // first line has none above and keeps its own).
        if (row == 0) {
            std::copy(uf, uf + n, uAbove);
            std::copy(vf, vf + n, vAbove);
        }
        for (int x = 0; x < n; ++x) {
            const float u = uf[x], v = vf[x];
            uf[x] = 0.5f * (u + uAbove[x]);
            vf[x] = 0.5f * (v + vAbove[x]);
            uAbove[x] = u;
            vAbove[x] = v;
        }
        // The line at the output's width, each column the area average of what it covers.
        const int outStart = row * outWidth;
        for (int ox = 0; ox < outWidth; ++ox) {
            const double from = ox * step, to = from + step;
            double sy = 0, su = 0, sv = 0;
            for (int x = int(from); x < n && x < to; ++x) {
                const double weight = std::min<double>(x + 1, to) - std::max<double>(x, from);
                sy += weight * yf[x];
                su += weight * uf[x];
                sv += weight * vf[x];
            }
            out.yPlane[outStart + ox] = uint8_t(std::clamp(std::lround(sy / step), 0L, 255L));
            out.uPlane[outStart + ox] = int8_t(std::clamp(std::lround(su / step), -128L, 127L));
            out.vPlane[outStart + ox] = int8_t(std::clamp(std::lround(sv / step), -128L, 127L));
        }
    }
    out.MarkValid();
    return true;
}

int renderPalView(const CYuvImage& image, Raster& bitmap, int w, int h, int widen)
{
    if (w <= 0 || h <= 0 || !image.valid)
        return image.RenderToBitmap(bitmap, w, h, kAll);
    widen = std::max(widen, 1);
    CYuvImage screen;
    if (!palScreen(image, widen, image.width * widen, screen))
        return 2;
    return screen.RenderToBitmap(bitmap, int(std::min<int64_t>(int64_t(w) * widen, kMaxArea)), h, kAll);
}
