#pragma once
// Blocks of a font image: block k lies where cell k of the bound analysis lies.

#include <cstring>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"

struct BlockGrid {
    int cols = 0;
    int cellW = 0;
    int cellH = 0;
    int blocks = 0;

    explicit BlockGrid(const CAnalysisData& a) : cols(a.cols()), cellW(a.cellW), cellH(a.cellH), blocks(a.cellCount()) {}

    int left(int k) const { return (k % cols) * cellW; }
    int top(int k) const { return (k / cols) * cellH; }
    // Whether an image is as large as the grid, so that every block lies inside it.
    bool fits(const CYuvImage& image) const
    {
        return image.yPlane && image.width == cols * cellW && blocks > 0 && image.height == (blocks / cols) * cellH;
    }
};

// Copies block `from` of one image into block `to` of another (or the same) image of the grid.
inline void copyBlock(const CYuvImage& source, int from, CYuvImage& target, int to, const BlockGrid& grid)
{
    const int sx = grid.left(from), sy = grid.top(from);
    const int tx = grid.left(to), ty = grid.top(to);
    const size_t n = size_t(grid.cellW);
    for (int j = 0; j < grid.cellH; ++j) {
        const int s = source.index(sx, sy + j), t = target.index(tx, ty + j);
        std::memmove(target.yPlane + t, source.yPlane + s, n);
        std::memmove(target.uPlane + t, source.uPlane + s, n);
        std::memmove(target.vPlane + t, source.vPlane + s, n);
    }
}
