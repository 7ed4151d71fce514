#include "output/GlyphColours.h"

#include <algorithm>
#include <array>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/CellPixels.h"
#include "palette/ChipPalette.h"

namespace {

using Counts = std::array<int, 256>;

// The colour counted most, the lowest on a tie, other than skip; -1 when none is counted.
int mostUsed(const Counts& counts, int skip = -1)
{
    int best = -1;
    for (int c = 0; c < int(counts.size()); ++c)
        if (c != skip && counts[size_t(c)] > 0 && (best < 0 || counts[size_t(c)] > counts[size_t(best)]))
            best = c;
    return best;
}

struct Block {
    int x0, y0, w, h;
};

Block blockOf(const CAnalysisData& analysis, int k)
{
    return {(k % analysis.cols()) * analysis.cellW, (k / analysis.cols()) * analysis.cellH, analysis.cellW,
            analysis.cellH};
}

template <typename Visit>
void eachPixel(const CYuvImage& image, const Block& b, Visit visit)
{
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            visit(x, y, image.index(b.x0 + x, b.y0 + y));
}

} // namespace

HiresGlyphs hiresGlyphs(const CYuvImage& work, const CYuvImage& font, const CAnalysisData& analysis,
                        const ChipPalette& palette, int glyphs)
{
    const uint8_t* table = palette.table;
    const int cells = analysis.cellCount();
    HiresGlyphs out;
    out.cellH = analysis.cellH;
    out.rows.assign(size_t(std::max(glyphs, 0)) * size_t(out.cellH), 0);
    out.foreground.assign(size_t(cells), 0);

    Counts counts{};
    for (int k = 0; k < cells; ++k)
        eachPixel(work, blockOf(analysis, k), [&](int, int, int i) { ++counts[chipColourAt(work, i, table)]; });
    const int background = std::max(mostUsed(counts), 0);
    out.background = uint8_t(background);

    for (int g = 0; g < glyphs; ++g) {
        const Block b = blockOf(analysis, g);
        counts.fill(0);
        eachPixel(font, b, [&](int, int, int i) { ++counts[chipColourAt(font, i, table)]; });
        const int own = mostUsed(counts, background);
        if (own < 0)
            continue;   // all background
        uint8_t* rows = out.rows.data() + size_t(g) * size_t(out.cellH);
        eachPixel(font, b, [&](int x, int y, int i) {
            const int c = chipColourAt(font, i, table);
            bool lit = c == own;
            if (c != own && c != background && palette.colours && own < palette.count && background < palette.count) {
                const int y0 = font.yPlane[i], u = font.uPlane[i], v = font.vPlane[i];
                lit = chipDistance(y0, u, v, palette.colours[own]) < chipDistance(y0, u, v, palette.colours[background]);
            }
            if (lit)
                rows[y] = uint8_t(rows[y] | 1u << (b.w - 1 - x));
        });
    }

    for (int k = 0; k < cells; ++k) {
        const int g = analysis.cell(k).cluster;
        counts.fill(0);
        if (g < glyphs) {
            const uint8_t* rows = out.glyph(g);
            eachPixel(work, blockOf(analysis, k), [&](int x, int y, int i) {
                if (rows[y] >> (analysis.cellW - 1 - x) & 1)
                    ++counts[chipColourAt(work, i, table)];
            });
        }
        const int colour = mostUsed(counts);
        out.foreground[size_t(k)] = uint8_t(colour < 0 ? background : colour);
    }
    return out;
}
