#include "output/GlyphColours.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/CellPixels.h"
#include "chips/TextScreen.h"
#include "image/DisplayBlur.h"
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

// Codes the glyphs' pixels as the nearest of the pens (the shared colours, then the glyph's own
// colour: its most used other one), into rows; own: each glyph's own colour, -1 for none.
void codeGlyphs(const CYuvImage& font, const CAnalysisData& analysis, const ChipPalette& palette,
                const std::vector<Counts>& glyphCounts, const uint8_t* shared, int sharedCount, int bits,
                CharacterGlyphs& out, std::vector<int>& own)
{
    const uint8_t* table = palette.table;
    const int ownCode = (1 << bits) - 1;
    std::fill(out.rows.begin(), out.rows.end(), uint8_t(0));
    for (size_t g = 0; g < glyphCounts.size(); ++g) {
        const Block b = blockOf(analysis, int(g));
        own[g] = mostUsed(glyphCounts[g], shared, sharedCount);
        uint8_t pens[4] = {shared[0], shared[1], shared[2], 0};
        pens[ownCode] = uint8_t(std::max(own[g], 0));
        const int penCount = own[g] < 0 ? sharedCount : ownCode + 1;
        uint8_t* rows = out.rows.data() + g * size_t(out.cellH);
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
}

// The hires background and cell colours whose screen comes nearest to the work image, blurred
// as the eye sees it: every background tried, each glyph coded against it, each cell's colour
// the one of least error with its glyph. False when the palette has no colours to try.
bool searchHiresColours(const CYuvImage& work, const CYuvImage& font, const CAnalysisData& analysis,
                        const ChipPalette& palette, const std::vector<Counts>& glyphCounts, const Counts& used,
                        CharacterGlyphs& out)
{
    const int colours = std::min<int>(palette.count, 16);
    RgbPlanes pens, picture;
    if (!palette.colours || !palette.table || colours <= 0 || !chipColoursRgb(palette.colours, colours, pens) ||
        !displayRgb(work, 1, picture))
        return false;
    std::vector<int> usable;
    for (int c = 0; c < colours; ++c) {
        const ChipColor& q = palette.colours[c];
        if (roundedTableColour(palette.table, q.y, q.u, q.v) == c)
            usable.push_back(c);
    }
    if (usable.empty())
        return false;
    // The colours the picture uses most are tried first and kept on a tie: two backgrounds may
    // show a picture alike (a glyph's pixels and the rest swapped).
    std::stable_sort(usable.begin(), usable.end(), [&](int a, int b) { return used[size_t(a)] > used[size_t(b)]; });
    const auto pen = [&](int c, int ch) { return pens.plane(ch)[c]; };
    const auto penDot = [&](int a, int b) {
        return double(pen(a, 0)) * pen(b, 0) + double(pen(a, 1)) * pen(b, 1) + double(pen(a, 2)) * pen(b, 2);
    };

    const int w = analysis.cellW, h = analysis.cellH, n = w * h, cells = analysis.cellCount();
    const std::vector<float> form = cellErrorForm(w, h, displayWidenOfCells(w), TextMatchWeights().point);
    double formSum = 0;
    for (const float a : form)
        formSum += a;
    // Per cell: A T per channel, 1 A T and T A T.
    // Sums in double: the error of a cell is a small difference of large terms.
    std::vector<double> at(size_t(cells) * size_t(n) * 3), lin(size_t(cells) * 3, 0.0), constant(size_t(cells), 0.0);
    std::vector<float> t(size_t(n) * 3, 0.0f);
    for (int k = 0; k < cells; ++k) {
        const Block b = blockOf(analysis, k);
        eachPixel(work, b, [&](int x, int y, int i) {
            for (int ch = 0; ch < 3; ++ch)
                t[size_t(ch * n + y * w + x)] = picture.plane(ch)[i];
        });
        double* a = &at[size_t(k) * size_t(n) * 3];
        for (int ch = 0; ch < 3; ++ch)
            for (int p = 0; p < n; ++p) {
                double sum = 0;
                for (int q = 0; q < n; ++q)
                    sum += form[size_t(p * n + q)] * t[size_t(ch * n + q)];
                a[ch * n + p] = sum;
                lin[size_t(k) * 3 + size_t(ch)] += sum;
                constant[size_t(k)] += sum * t[size_t(ch * n + p)];
            }
    }

    // Sums of a few hundred thousand terms round: a background must be better by more than that.
    double tolerance = 0;
    for (const double c : constant)
        tolerance += 1e-9 * c;
    const int glyphs = int(glyphCounts.size());
    CharacterGlyphs trial = out;
    std::vector<int> own(size_t(glyphs), -1);
    std::vector<double> quad(size_t(glyphs), 0.0), cross(size_t(glyphs), 0.0);   // g A g and 1 A g
    double least = std::numeric_limits<double>::infinity();
    for (const int back : usable) {
        trial.shared[0] = uint8_t(back);
        codeGlyphs(font, analysis, palette, glyphCounts, trial.shared, 1, 1, trial, own);
        for (int g = 0; g < glyphs; ++g) {
            const uint8_t* rows = trial.glyph(g);
            double q = 0, l = 0;
            for (int p = 0; p < n; ++p) {
                if (!(rows[p / w] >> (w - 1 - p % w) & 1))
                    continue;
                for (int r = 0; r < n; ++r) {
                    l += form[size_t(p * n + r)];
                    if (rows[r / w] >> (w - 1 - r % w) & 1)
                        q += form[size_t(p * n + r)];
                }
            }
            quad[size_t(g)] = q;
            cross[size_t(g)] = l;
        }
        double total = 0;
        for (int k = 0; k < cells && total < least; ++k) {
            const int g = analysis.cell(k).cluster;
            const double* a = &at[size_t(k) * size_t(n) * 3];
            const double* u = &lin[size_t(k) * 3];
            double base = formSum * penDot(back, back) + constant[size_t(k)];
            for (int ch = 0; ch < 3; ++ch)
                base -= 2 * pen(back, ch) * u[ch];
            if (g >= glyphs) {
                trial.cellColour[size_t(k)] = uint8_t(back);
                total += base;
                continue;
            }
            // g A T per channel: the glyph's pixels of A T.
            const uint8_t* rows = trial.glyph(g);
            double dots[3] = {0, 0, 0};
            for (int p = 0; p < n; ++p)
                if (rows[p / w] >> (w - 1 - p % w) & 1)
                    for (int ch = 0; ch < 3; ++ch)
                        dots[ch] += a[ch * n + p];
            double best = std::numeric_limits<double>::infinity();
            int chosen = back;
            for (const int f : usable) {
                double cost = base;
                for (int ch = 0; ch < 3; ++ch) {
                    const double d = double(pen(f, ch)) - pen(back, ch);
                    cost += 2 * cross[size_t(g)] * pen(back, ch) * d + quad[size_t(g)] * d * d - 2 * d * dots[ch];
                }
                if (cost < best)
                    best = cost, chosen = f;
            }
            trial.cellColour[size_t(k)] = uint8_t(chosen);
            total += best;
        }
        if (total < least - tolerance) {
            least = total;
            out = trial;
        }
    }
    return true;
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

    std::vector<Counts> glyphCounts(size_t(std::max(glyphs, 0)));
    for (int g = 0; g < glyphs; ++g) {
        Counts& c = glyphCounts[size_t(g)];
        c.fill(0);
        eachPixel(font, blockOf(analysis, g), [&](int, int, int i) { ++c[chipColourAt(font, i, table)]; });
    }
    // Hires: the background and the cells' colours searched against the work image.
    if (!multicolour && searchHiresColours(work, font, analysis, palette, glyphCounts, counts, out))
        return out;

    std::vector<int> own(glyphCounts.size(), -1);
    codeGlyphs(font, analysis, palette, glyphCounts, out.shared, sharedCount, bits, out, own);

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
