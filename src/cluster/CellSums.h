#pragma once
// The first pass over the pixels of a cell, or of a piece of one: ranges, sums and sums of
// squares of luma, chroma, U and V, gathered in locals and added to the records once. The
// analysis, the import and the colour limit differ only in how a stored luma byte reads and
// where a pixel's chroma comes from, so those are parameters of one inlined loop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "cluster/AnalysisData.h"

struct CellSums {
    int yMin = 255, yMax = 0, ySum = 0, ySquares = 0;
    int cMin = 255, cMax = 0, cSum = 0, cSquares = 0;
    int uMin = 127, uMax = -128, uSum = 0, uSquares = 0;
    int vMin = 127, vMax = -128, vSum = 0, vSquares = 0;
    int coloured = 0;
};

// Single-precision sums of squares of a region, grown pixel by pixel in the order the pixels
// are visited (the rounding depends on it).
struct SquareTotals {
    float y, chroma, u, v;
};
// For a pass that keeps no region totals.
struct NoTotals {};

inline SquareTotals squareTotalsOf(const RegionStats& r)
{
    return SquareTotals{r.y.sumSquares, r.chroma.sumSquares, r.u.sumSquares, r.v.sumSquares};
}

inline void storeSquareTotals(RegionStats& r, const SquareTotals& t)
{
    r.y.sumSquares = t.y;
    r.chroma.sumSquares = t.chroma;
    r.u.sumSquares = t.u;
    r.v.sumSquares = t.v;
}

// Luma as stored.
struct StoredLuma {
    int operator()(uint8_t y) const { return y; }
};

// Chroma rules. kColour: U and V count at all; kMeasured: a pixel is coloured when its chroma
// is not 0 (otherwise when U or V is not 0, and chroma is left out).

// The chroma of a pixel from its Y, U and V: the spread of its R, G, B.
struct ChromaOfPixel {
    static constexpr bool kColour = true;
    static constexpr bool kMeasured = true;
    int operator()(int y, int u, int v, size_t) const
    {
        const double r = y + 1.402 * v;
        const double g = y - 0.714 * v - 0.343 * u;
        const double b = y + 1.771 * u;
        const double hi = std::max(r, std::max(g, b));
        const int lo = std::min(int(r), std::min(int(g), int(b)));
        const double spread = hi - lo;
        return spread <= 0 ? 0 : spread >= 255 ? 255 : int(spread);
    }
};

// Chroma worked out elsewhere, one byte per pixel of a single row.
struct GivenChroma {
    static constexpr bool kColour = true;
    static constexpr bool kMeasured = true;
    const uint8_t* chroma;
    int operator()(int, int, int, size_t at) const { return chroma[at]; }
};

// No chroma: a pixel is coloured when U or V is not 0.
struct UvOnly {
    static constexpr bool kColour = true;
    static constexpr bool kMeasured = false;
    int operator()(int, int, int, size_t) const { return 0; }
};

// Luma alone: U, V and chroma stay as they are.
struct LumaOnly {
    static constexpr bool kColour = false;
    static constexpr bool kMeasured = false;
    int operator()(int, int, int, size_t) const { return 0; }
};

// Adds the pixels of a w x h rectangle (planes at the rectangle's first pixel, rows stride
// apart) to sums, and their squares to totals in visiting order.
template <typename LumaOf, typename ChromaOf, typename Totals>
inline void sumPixels(const uint8_t* yPlane, const int8_t* uPlane, const int8_t* vPlane, size_t stride, int w,
                      int h, LumaOf lumaOf, ChromaOf chromaOf, CellSums& sums, Totals& totals)
{
    constexpr bool kTotals = std::is_same_v<Totals, SquareTotals>;
    CellSums s = sums;
    float ty = 0, tc = 0, tu = 0, tv = 0;
    if constexpr (kTotals) {
        ty = totals.y;
        tc = totals.chroma;
        tu = totals.u;
        tv = totals.v;
    }
    for (int py = 0; py < h; ++py) {
        const size_t row = size_t(py) * stride;
        const uint8_t* ys = yPlane + row;
        const int8_t* us = uPlane + row;
        const int8_t* vs = vPlane + row;
        for (int px = 0; px < w; ++px) {
            const int y = lumaOf(ys[px]);
            s.yMin = std::min(s.yMin, y);
            s.yMax = std::max(s.yMax, y);
            s.ySum += y;
            s.ySquares += y * y;
            if constexpr (kTotals)
                ty += float(y * y);
            if constexpr (ChromaOf::kColour) {
                const int u = us[px], v = vs[px];
                int chroma = 0;
                bool coloured;
                if constexpr (ChromaOf::kMeasured) {
                    chroma = chromaOf(y, u, v, row + size_t(px));
                    coloured = chroma != 0;
                } else {
                    coloured = u != 0 || v != 0;
                }
                // A grey pixel counts as 0 in the ranges; without chroma it is 0 already.
                int cu = ChromaOf::kMeasured ? 0 : u, cv = ChromaOf::kMeasured ? 0 : v;
                if (coloured) {
                    cu = u;
                    cv = v;
                    ++s.coloured;
                    if constexpr (ChromaOf::kMeasured) {
                        s.cSum += chroma;
                        s.cSquares += chroma * chroma;
                    }
                    s.uSum += u;
                    s.uSquares += u * u;
                    s.vSum += v;
                    s.vSquares += v * v;
                    if constexpr (kTotals) {
                        tc += float(chroma * chroma);
                        tu += float(u * u);
                        tv += float(v * v);
                    }
                }
                if constexpr (ChromaOf::kMeasured) {
                    s.cMin = std::min(s.cMin, chroma);
                    s.cMax = std::max(s.cMax, chroma);
                }
                s.uMin = std::min(s.uMin, cu);
                s.uMax = std::max(s.uMax, cu);
                s.vMin = std::min(s.vMin, cv);
                s.vMax = std::max(s.vMax, cv);
            }
        }
    }
    sums = s;
    if constexpr (kTotals) {
        totals.y = ty;
        totals.chroma = tc;
        totals.u = tu;
        totals.v = tv;
    }
}

// One channel's sums added to a cell record (sums wrap as the record's 16-bit fields do).
template <typename Byte, typename Sum>
inline void addChannel(CellChannel<Byte, Sum>& c, int lo, int hi, int sum, int squares)
{
    c.min = Byte(std::min(int(c.min), lo));
    c.max = Byte(std::max(int(c.max), hi));
    c.sum = Sum(c.sum + sum);
    c.sumSquares += squares;
}

// The sums added to a cell record. Channels the pass left out hold their empty values and
// change nothing.
inline void addSums(CellStats& cell, const CellSums& s)
{
    addChannel(cell.y, s.yMin, s.yMax, s.ySum, s.ySquares);
    addChannel(cell.chroma, s.cMin, s.cMax, s.cSum, s.cSquares);
    addChannel(cell.u, s.uMin, s.uMax, s.uSum, s.uSquares);
    addChannel(cell.v, s.vMin, s.vMax, s.vSum, s.vSquares);
    cell.colouredPixels += s.coloured;
}

// The ranges and integer sums added to a region (its sums of squares grow as totals). colour:
// chroma, U and V were gathered too.
inline void addSums(RegionStats& region, const CellSums& s, bool colour)
{
    auto add = [](ChannelStats& c, int lo, int hi, int sum) {
        c.min = int16_t(std::min(int(c.min), lo));
        c.max = int16_t(std::max(int(c.max), hi));
        c.sum += sum;
    };
    add(region.y, s.yMin, s.yMax, s.ySum);
    if (!colour)
        return;
    add(region.chroma, s.cMin, s.cMax, s.cSum);
    add(region.u, s.uMin, s.uMax, s.uSum);
    add(region.v, s.vMin, s.vMax, s.vSum);
    region.colouredPixels += s.coloured;
}
