#include "output/GlyphColours.h"

#include <algorithm>
#include <array>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/CellPixels.h"
#include "palette/ChipPalette.h"

namespace {

using Counts = std::array<int, 256>;

// The colour counted most, the lowest on a tie, other than the skipped ones; -1 when none is.
int mostUsed(const Counts& counts, const uint8_t* skip = nullptr, int skipped = 0)
{
    int best = -1;
    for (int c = 0; c < int(counts.size()); ++c)
        if (counts[size_t(c)] > 0 && std::find(skip, skip + skipped, c) == skip + skipped &&
            (best < 0 || counts[size_t(c)] > counts[size_t(best)]))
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

CharacterGlyphs characterGlyphs(const CYuvImage& work, const CYuvImage& font, const CAnalysisData& analysis,
                                const ChipPalette& palette, int glyphs, bool multicolour)
{
    const uint8_t* table = palette.table;
    const int cells = analysis.cellCount();
    const int sharedCount = multicolour ? 3 : 1;
    const int bits = multicolour ? 2 : 1;
    const int ownCode = (1 << bits) - 1;
    // Multicolour cells take their own colour from the first eight.
    const int ownColours = multicolour ? std::min<int>(8, palette.count) : palette.count;
    CharacterGlyphs out;
    out.cellH = analysis.cellH;
    out.rows.assign(size_t(std::max(glyphs, 0)) * size_t(out.cellH), 0);
    out.cellColour.assign(size_t(cells), 0);

    Counts counts{};
    for (int k = 0; k < cells; ++k)
        eachPixel(work, blockOf(analysis, k), [&](int, int, int i) { ++counts[chipColourAt(work, i, table)]; });
    for (int s = 0; s < sharedCount; ++s)
        out.shared[s] = uint8_t(std::max(mostUsed(counts, out.shared, s), 0));

    // A colour as a cell's own: itself, or for multicolour the nearest of the first eight.
    std::array<uint8_t, 256> ownOf{};
    for (int c = 0; c < 256; ++c) {
        ownOf[size_t(c)] = uint8_t(c);
        if (c >= ownColours && palette.colours && c < palette.count) {
            int32_t best = INT32_MAX;
            for (int o = 0; o < ownColours; ++o) {
                const ChipColor& q = palette.colours[c];
                const int32_t d = chipDistance(q.y, q.u, q.v, palette.colours[o]);
                if (d < best)
                    best = d, ownOf[size_t(c)] = uint8_t(o);
            }
        }
    }

    for (int g = 0; g < glyphs; ++g) {
        const Block b = blockOf(analysis, g);
        counts.fill(0);
        eachPixel(font, b, [&](int, int, int i) { ++counts[chipColourAt(font, i, table)]; });
        const int own = mostUsed(counts, out.shared, sharedCount);
        uint8_t pens[4] = {out.shared[0], out.shared[1], out.shared[2], 0};
        pens[ownCode] = uint8_t(std::max(own, 0));
        const int penCount = own < 0 ? sharedCount : ownCode + 1;
        uint8_t* rows = out.rows.data() + size_t(g) * size_t(out.cellH);
        eachPixel(font, b, [&](int x, int y, int i) {
            const int c = chipColourAt(font, i, table);
            int code = -1;
            for (int p = 0; p < penCount && code < 0; ++p)
                if (pens[p] == c)
                    code = p;
            if (code < 0 && palette.colours) {
                int32_t best = INT32_MAX;
                for (int p = 0; p < penCount; ++p) {
                    if (pens[p] >= palette.count)
                        continue;
                    const int32_t d = chipDistance(font.yPlane[i], font.uPlane[i], font.vPlane[i], palette.colours[pens[p]]);
                    if (d < best)
                        best = d, code = p;
                }
            }
            rows[y] = uint8_t(rows[y] | std::max(code, 0) << (bits * (b.w - 1 - x)));
        });
    }

    for (int k = 0; k < cells; ++k) {
        const int g = analysis.cell(k).cluster;
        counts.fill(0);
        if (g < glyphs) {
            const uint8_t* rows = out.glyph(g);
            eachPixel(work, blockOf(analysis, k), [&](int x, int y, int i) {
                if ((rows[y] >> (bits * (analysis.cellW - 1 - x)) & ownCode) == ownCode)
                    ++counts[ownOf[chipColourAt(work, i, table)]];
            });
        }
        const int colour = mostUsed(counts);
        const uint8_t own = uint8_t(colour < 0 ? ownOf[out.shared[0]] : colour);
        out.cellColour[size_t(k)] = own;
    }
    return out;
}
