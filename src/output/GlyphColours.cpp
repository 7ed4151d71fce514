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

// The shared colours and cell colours whose screen comes nearest to the work image, blurred as
// the eye sees it: for each choice of shared colours each glyph is coded against them and each
// cell takes the colour of least error with its glyph. Hires tries every background; multicolour
// starts from the three colours found in the most cells and changes one at a time while that
// helps. The colours used most are tried first and kept on a tie (two choices may show a picture
// alike). False when the palette has no colours to try.
class ColourSearch {
public:
    ColourSearch(const CYuvImage& work, const CYuvImage& font, const CAnalysisData& analysis,
                 const ChipPalette& palette, const std::vector<Counts>& glyphCounts, bool multicolour)
        : work_(work), font_(font), analysis_(analysis), palette_(palette), glyphCounts_(glyphCounts),
          multicolour_(multicolour), sharedCount_(multicolour ? 3 : 1), bits_(multicolour ? 2 : 1),
          ownCode_((1 << bits_) - 1), w_(analysis.cellW), n_(analysis.cellW * analysis.cellH),
          cells_(analysis.cellCount())
    {
    }

    bool run(const Counts& used, CharacterGlyphs& out);

private:
    bool prepare();
    int code(const uint8_t* rows, int p) const { return rows[p / w_] >> (bits_ * (w_ - 1 - p % w_)) & ownCode_; }
    float pen(int c, int ch) const { return pens_.plane(ch)[c]; }
    double penDot(int a, int b) const
    {
        return double(pen(a, 0)) * pen(b, 0) + double(pen(a, 1)) * pen(b, 1) + double(pen(a, 2)) * pen(b, 2);
    }
    // The error of the screen over the shared colours of trial, its glyphs and cell colours
    // filled in; stops early once it reaches bound.
    double evaluate(CharacterGlyphs& trial, double bound);

    const CYuvImage& work_;
    const CYuvImage& font_;
    const CAnalysisData& analysis_;
    const ChipPalette& palette_;
    const std::vector<Counts>& glyphCounts_;
    const bool multicolour_;
    const int sharedCount_, bits_, ownCode_, w_, n_, cells_;
    RgbPlanes pens_;
    std::vector<int> usable_;
    std::vector<float> form_;
    double formSum_ = 0;
    // Sums in double: the error of a cell is a small difference of large terms. Per cell: A T
    // per channel, 1 A T and T A T.
    std::vector<double> at_, lin_, constant_;
    double tolerance_ = 0;
    std::vector<int> own_;
    std::vector<double> gram_;   // per glyph, 4 x 4: m_j A m_l of its codes' pixels
};

bool ColourSearch::prepare()
{
    const int colours = std::min<int>(palette_.count, 16);
    RgbPlanes picture;
    if (!palette_.colours || !palette_.table || colours <= 0 || !chipColoursRgb(palette_.colours, colours, pens_) ||
        !displayRgb(work_, 1, picture))
        return false;
    for (int c = 0; c < colours; ++c) {
        const ChipColor& q = palette_.colours[c];
        if (roundedTableColour(palette_.table, q.y, q.u, q.v) == c)
            usable_.push_back(c);
    }
    if (usable_.empty())
        return false;
    form_ = cellErrorForm(w_, analysis_.cellH, displayWidenOfCells(w_), TextMatchWeights().point);
    for (const float a : form_)
        formSum_ += a;
    at_.assign(size_t(cells_) * size_t(n_) * 3, 0.0);
    lin_.assign(size_t(cells_) * 3, 0.0);
    constant_.assign(size_t(cells_), 0.0);
    std::vector<float> t(size_t(n_) * 3, 0.0f);
    for (int k = 0; k < cells_; ++k) {
        eachPixel(work_, blockOf(analysis_, k), [&](int x, int y, int i) {
            for (int ch = 0; ch < 3; ++ch)
                t[size_t(ch * n_ + y * w_ + x)] = picture.plane(ch)[i];
        });
        double* a = &at_[size_t(k) * size_t(n_) * 3];
        for (int ch = 0; ch < 3; ++ch)
            for (int p = 0; p < n_; ++p) {
                double sum = 0;
                for (int q = 0; q < n_; ++q)
                    sum += form_[size_t(p * n_ + q)] * t[size_t(ch * n_ + q)];
                a[ch * n_ + p] = sum;
                lin_[size_t(k) * 3 + size_t(ch)] += sum;
                constant_[size_t(k)] += sum * t[size_t(ch * n_ + p)];
            }
        tolerance_ += 1e-9 * constant_[size_t(k)];
    }
    own_.assign(glyphCounts_.size(), -1);
    gram_.assign(glyphCounts_.size() * 16, 0.0);
    return true;
}

double ColourSearch::evaluate(CharacterGlyphs& trial, double bound)
{
    codeGlyphs(font_, analysis_, palette_, glyphCounts_, trial.shared, sharedCount_, bits_, trial, own_);
    const int glyphs = int(glyphCounts_.size());
    for (int g = 0; g < glyphs; ++g) {
        double* gram = &gram_[size_t(g) * 16];
        std::fill(gram, gram + 16, 0.0);
        const uint8_t* rows = trial.glyph(g);
        for (int p = 0; p < n_; ++p) {
            const int j = code(rows, p);
            for (int r = 0; r < n_; ++r)
                gram[j * 4 + code(rows, r)] += form_[size_t(p * n_ + r)];
        }
    }
    const int S0 = trial.shared[0];
    double total = 0;
    for (int k = 0; k < cells_ && total < bound; ++k) {
        const int g = analysis_.cell(k).cluster;
        const double* a = &at_[size_t(k) * size_t(n_) * 3];
        if (g >= glyphs) {
            // No glyph: the cell shows the background.
            double cost = formSum_ * penDot(S0, S0) + constant_[size_t(k)];
            for (int ch = 0; ch < 3; ++ch)
                cost -= 2 * pen(S0, ch) * lin_[size_t(k) * 3 + size_t(ch)];
            trial.cellColour[size_t(k)] = uint8_t(multicolour_ ? S0 & 7 : S0);
            total += cost;
            continue;
        }
        const uint8_t* rows = trial.glyph(g);
        const double* gram = &gram_[size_t(g) * 16];
        double dots[4][3] = {};   // m_j A T per channel
        for (int p = 0; p < n_; ++p) {
            const int j = code(rows, p);
            for (int ch = 0; ch < 3; ++ch)
                dots[j][ch] += a[ch * n_ + p];
        }
        double fixed = constant_[size_t(k)];
        for (int j = 0; j < ownCode_; ++j) {
            for (int ch = 0; ch < 3; ++ch)
                fixed -= 2 * pen(trial.shared[j], ch) * dots[j][ch];
            for (int l = 0; l < ownCode_; ++l)
                fixed += gram[j * 4 + l] * penDot(trial.shared[j], trial.shared[l]);
        }
        double best = std::numeric_limits<double>::infinity();
        int chosen = -1;
        for (const int f : usable_) {
            if (multicolour_ && f >= 8)
                continue;
            double cost = fixed + gram[ownCode_ * 4 + ownCode_] * penDot(f, f);
            for (int ch = 0; ch < 3; ++ch)
                cost -= 2 * pen(f, ch) * dots[ownCode_][ch];
            for (int j = 0; j < ownCode_; ++j)
                cost += 2 * gram[ownCode_ * 4 + j] * penDot(trial.shared[j], f);
            if (cost < best)
                best = cost, chosen = f;
        }
        trial.cellColour[size_t(k)] = uint8_t(std::max(chosen, 0));
        total += chosen < 0 ? fixed : best;
    }
    return total;
}

bool ColourSearch::run(const Counts& used, CharacterGlyphs& out)
{
    if (!prepare())
        return false;
    std::stable_sort(usable_.begin(), usable_.end(), [&](int a, int b) { return used[size_t(a)] > used[size_t(b)]; });
    CharacterGlyphs trial = out;
    double least = std::numeric_limits<double>::infinity();
    const auto tryShared = [&]() {
        const double total = evaluate(trial, least);
        if (total < least - tolerance_ || least == std::numeric_limits<double>::infinity()) {
            least = total;
            out = trial;
            return true;
        }
        return false;
    };
    if (!multicolour_) {
        for (const int back : usable_) {
            trial.shared[0] = uint8_t(back);
            tryShared();
        }
        return true;
    }
    // The colours found in the most cells, then one at a time while the error falls.
    Counts cellsWith{};
    for (int k = 0; k < cells_; ++k) {
        Counts here{};
        eachPixel(work_, blockOf(analysis_, k), [&](int, int, int i) { here[chipColourAt(work_, i, palette_.table)] = 1; });
        for (size_t c = 0; c < here.size(); ++c)
            cellsWith[c] += here[c];
    }
    std::vector<int> start = usable_;
    std::stable_sort(start.begin(), start.end(), [&](int a, int b) { return cellsWith[size_t(a)] > cellsWith[size_t(b)]; });
    for (int s = 0; s < 3; ++s)
        trial.shared[s] = uint8_t(start[size_t(std::min<int>(s, int(start.size()) - 1))]);
    tryShared();
    for (int round = 0; round < 3; ++round) {
        bool moved = false;
        for (int role = 0; role < 3; ++role) {
            trial = out;
            for (const int c : usable_) {
                if (std::find(out.shared, out.shared + 3, c) != out.shared + 3)
                    continue;
                trial.shared[role] = uint8_t(c);
                moved = tryShared() || moved;
                trial.shared[0] = out.shared[0], trial.shared[1] = out.shared[1], trial.shared[2] = out.shared[2];
            }
        }
        if (!moved)
            break;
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
    // The shared colours and the cells' colours searched against the work image.
    if (ColourSearch(work, font, analysis, palette, glyphCounts, multicolour).run(counts, out))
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
