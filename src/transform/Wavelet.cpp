#include "transform/Wavelet.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Integer division truncating toward zero, as C++ does: (-7) / 2 = -3.
inline int low(int a, int b) { return (a + b) / 2; }
inline int high(int a, int b) { return (a - b) / 2; }
// A luma difference is stored around 128, so that 0 is mid-grey.
inline uint8_t storeLumaHigh(int d) { return uint8_t(d + 128); }
inline int lumaHighOf(uint8_t stored) { return int(stored) - 128; }
inline uint8_t clampLuma(int v) { return uint8_t(std::clamp(v, 0, 255)); }
inline int8_t clampChroma(int v) { return int8_t(std::clamp(v, -128, 127)); }

bool needsEvenWidth(WaveletType t)
{
    return t == WaveletType::XLow || t == WaveletType::XHigh || t == WaveletType::XHighLow || t == WaveletType::XMake ||
           t == WaveletType::XYLow || t == WaveletType::XYHigh;
}

bool needsEvenHeight(WaveletType t)
{
    return t == WaveletType::YLow || t == WaveletType::YHigh || t == WaveletType::YHighLow || t == WaveletType::YMake ||
           t == WaveletType::XYLow || t == WaveletType::XYHigh;
}

// Reads and writes pixel (x, y) of the three planes.
struct Planes {
    const CYuvImage& in;
    CYuvImage& out;
    int y(int x, int r) const { return in.yPlane[in.index(x, r)]; }
    int u(int x, int r) const { return in.uPlane[in.index(x, r)]; }
    int v(int x, int r) const { return in.vPlane[in.index(x, r)]; }
    void put(int x, int r, uint8_t ny, int8_t nu, int8_t nv)
    {
        const int i = out.index(x, r);
        out.yPlane[i] = ny;
        out.uPlane[i] = nu;
        out.vPlane[i] = nv;
    }
};

// The pair of pixels a and b of one step: along a row (X) or down a column (Y).
template <bool AlongX>
void pairs(Planes& p, int w, int h, WaveletType type)
{
    const int pairsAcross = AlongX ? w / 2 : w;
    const int pairsDown = AlongX ? h : h / 2;
    for (int r = 0; r < pairsDown; ++r)
        for (int j = 0; j < pairsAcross; ++j) {
            const int ax = AlongX ? 2 * j : j, ay = AlongX ? r : 2 * r;
            const int bx = AlongX ? 2 * j + 1 : j, by = AlongX ? r : 2 * r + 1;
            const int ya = p.y(ax, ay), yb = p.y(bx, by);
            const int ua = p.u(ax, ay), ub = p.u(bx, by);
            const int va = p.v(ax, ay), vb = p.v(bx, by);
            // Where the second half of a packed image starts.
            const int hx = AlongX ? w / 2 + j : j, hy = AlongX ? r : h / 2 + r;
            switch (type) {
            case WaveletType::XLow:
            case WaveletType::YLow:
                p.put(j, r, uint8_t(low(ya, yb)), int8_t(low(ua, ub)), int8_t(low(va, vb)));
                break;
            case WaveletType::XHigh:
            case WaveletType::YHigh:
                p.put(j, r, storeLumaHigh(high(ya, yb)), int8_t(high(ua, ub)), int8_t(high(va, vb)));
                break;
            case WaveletType::XHighLow:
            case WaveletType::YHighLow:
                p.put(j, r, uint8_t(low(ya, yb)), int8_t(low(ua, ub)), int8_t(low(va, vb)));
                p.put(hx, hy, storeLumaHigh(high(ya, yb)), int8_t(high(ua, ub)), int8_t(high(va, vb)));
                break;
            default: break;
            }
        }
}

// The inverse of a packed step: low half and high half back into pairs.
template <bool AlongX>
void make(Planes& p, int w, int h)
{
    const int pairsAcross = AlongX ? w / 2 : w;
    const int pairsDown = AlongX ? h : h / 2;
    for (int r = 0; r < pairsDown; ++r)
        for (int j = 0; j < pairsAcross; ++j) {
            const int hx = AlongX ? w / 2 + j : j, hy = AlongX ? r : h / 2 + r;
            const int ly = p.y(j, r), lu = p.u(j, r), lv = p.v(j, r);
            const int dy = lumaHighOf(uint8_t(p.y(hx, hy))), du = p.u(hx, hy), dv = p.v(hx, hy);
            const int ax = AlongX ? 2 * j : j, ay = AlongX ? r : 2 * r;
            const int bx = AlongX ? 2 * j + 1 : j, by = AlongX ? r : 2 * r + 1;
            p.put(ax, ay, clampLuma(ly + dy), clampChroma(lu + du), clampChroma(lv + dv));
            p.put(bx, by, clampLuma(ly - dy), clampChroma(lu - du), clampChroma(lv - dv));
        }
}

// Both directions at once: the mean of a 2 x 2 block, or its two diagonal differences.
void blocks(Planes& p, int w, int h, bool lowPass)
{
    for (int r = 0; r < h / 2; ++r)
        for (int j = 0; j < w / 2; ++j) {
            const int x = 2 * j, y = 2 * r;
            auto quad = [&](int (Planes::*get)(int, int) const, int offset) {
                const int a = (p.*get)(x, y), b = (p.*get)(x + 1, y), c = (p.*get)(x, y + 1), d = (p.*get)(x + 1, y + 1);
                return lowPass ? (a + b + c + d) / 4 : (std::abs(a - d) + std::abs(b - c)) / 4 + offset;
            };
            p.put(j, r, uint8_t(quad(&Planes::y, 85)), int8_t(quad(&Planes::u, 0)), int8_t(quad(&Planes::v, 0)));
        }
}

} // namespace

WaveletResult applyWavelet(WaveletType type, const CYuvImage& in, CYuvImage& out)
{
    if (int(type) < 0 || int(type) >= kWaveletTypeCount)
        return WaveletResult::UnknownType;
    if (!in.valid || !in.yPlane || !in.uPlane || !in.vPlane || &in == &out)
        return WaveletResult::NoImage;
    const int w = in.width, h = in.height;
    if ((needsEvenWidth(type) && w % 2 != 0) || (needsEvenHeight(type) && h % 2 != 0))
        return WaveletResult::OddSize;
    const int nw = type == WaveletType::XLow || type == WaveletType::XHigh || type == WaveletType::XYLow ||
                           type == WaveletType::XYHigh
                       ? w / 2
                       : w;
    const int nh = type == WaveletType::YLow || type == WaveletType::YHigh || type == WaveletType::XYLow ||
                           type == WaveletType::XYHigh
                       ? h / 2
                       : h;
    out.Reset();
    if (nw <= 0 || nh <= 0 || !out.Allocate(nw, nh))
        return WaveletResult::OutOfMemory;
    Planes p{in, out};
    switch (type) {
    case WaveletType::XLow:
    case WaveletType::XHigh:
    case WaveletType::XHighLow: pairs<true>(p, w, h, type); break;
    case WaveletType::YLow:
    case WaveletType::YHigh:
    case WaveletType::YHighLow: pairs<false>(p, w, h, type); break;
    case WaveletType::XYLow: blocks(p, w, h, true); break;
    case WaveletType::XYHigh: blocks(p, w, h, false); break;
    case WaveletType::XMake: make<true>(p, w, h); break;
    case WaveletType::YMake: make<false>(p, w, h); break;
    }
    out.MarkValid();
    return WaveletResult::Ok;
}
