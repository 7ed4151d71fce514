#include "chips/TextScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "image/DisplayBlur.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"

namespace {

constexpr int kCell = 8;
constexpr int kPixels = kCell * kCell;
constexpr int kColours = 16;
constexpr double kSigma = 1.0;   // the low-pass a screen is judged by, as Best judges a picture
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Rgb {
    float c[3] = {0, 0, 0};
};
inline float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline int glyphBit(const uint8_t* rows, int p) { return (rows[p / kCell] >> (7 - p % kCell)) & 1; }
// The two-bit code of multicolour pixel p (two hires pixels share one).
inline int glyphPair(const uint8_t* rows, int p) { return (rows[p / kCell] >> (6 - (p % kCell) / 2 * 2)) & 3; }

// Pixels of a cell whose code differs from each of their neighbours inside the cell.
template <typename Code>
int isolatedIn(Code code, int step)
{
    int alone = 0;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; x += step) {
            const int c = code(y * kCell + x);
            const bool l = x >= step && code(y * kCell + x - step) == c;
            const bool r = x + step < kCell && code(y * kCell + x + step) == c;
            const bool u = y > 0 && code((y - 1) * kCell + x) == c;
            const bool d = y + 1 < kCell && code((y + 1) * kCell + x) == c;
            if (!l && !r && !u && !d)
                alone += step;
        }
    return alone;
}

// The best glyph and colour of a cell for one background, and what they cost.
struct Choice {
    float cost = kInf;
    uint8_t glyph = 0;
    uint8_t colour = 0;
};

class Matcher {
public:
    Matcher(const CYuvImage& target, const ChipPalette& palette, const GlyphSet& glyphs, TextMode mode,
            const TextMatchWeights& weights)
        : target_(target), palette_(palette), glyphs_(glyphs), mode_(mode), weights_(weights),
          cols_(target.width / kCell),
          rows_(target.height / kCell), cells_(cols_ * rows_)
    {
    }
    bool run(TextScreen& screen);
    // Hires over this background only, when it is one of the usable colours.
    void holdBackground(int background) { heldBackground_ = background; }

private:
    bool preparePalette();
    void prepareForm();
    void prepareGlyphs();
    void prepareCells();
    // The best hires glyph below glyphLimit and colour below colourLimit of every cell over
    // background b, into best_[b].
    void bestHires(int b, int glyphLimit, int colourLimit);
    // The best multicolour glyph and colour 8-15 of cell k over the shared pens.
    Choice bestMulticolour(int k, const int* pens) const;
    float multicolourTotal(const int* pens, float bound) const;
    void finishHires(TextScreen& screen);
    void finishMulticolour(TextScreen& screen);
    void finishExtended(TextScreen& screen);

    const CYuvImage& target_;
    const ChipPalette& palette_;
    const GlyphSet& glyphs_;
    const TextMode mode_;
    const TextMatchWeights weights_;
    const int cols_, rows_, cells_;
    int heldBackground_ = -1;

    Rgb pen_[kColours];
    float penDot_[kColours][kColours] = {};
    int usable_[kColours] = {};
    int usableCount_ = 0;
    // The error form: blurred error plus the point term, over one cell's pixels.
    float form_[kPixels][kPixels] = {};
    float formSum_ = 0;   // 1 A 1
    // Per glyph: hires g A g, 1 A g and isolated pixels; multicolour's 4 x 4 Gram of its codes.
    std::vector<float> quad_, lin_, isolated_;
    std::vector<float> gram_, isolatedMulti_;
    // Per cell: A T per channel (scratch), 1 A T, T A T; per cell and glyph g A T (hires) or
    // the codes' m A T (multicolour).
    std::vector<float> cellLin_, cellConst_;
    std::vector<float> glyphDots_, codeDots_;
    std::vector<Choice> best_[kColours];
};

bool Matcher::preparePalette()
{
    const int count = std::min<int>(palette_.count, kColours);
    if (!palette_.colours || !palette_.table || count <= 0)
        return false;
    RgbPlanes rgb;
    if (!chipColoursRgb(palette_.colours, count, rgb))
        return false;
    for (int c = 0; c < count; ++c) {
        pen_[c].c[0] = rgb.r[size_t(c)];
        pen_[c].c[1] = rgb.g[size_t(c)];
        pen_[c].c[2] = rgb.b[size_t(c)];
        const ChipColor& q = palette_.colours[c];
        if (roundedTableColour(palette_.table, q.y, q.u, q.v) == c)
            usable_[usableCount_++] = c;
    }
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            penDot_[a][b] = dot(pen_[a].c, pen_[b].c);
    return usableCount_ > 0;
}

void Matcher::prepareForm()
{
    const std::vector<float> form = cellErrorForm(kCell, kCell, 1, weights_.point);
    formSum_ = 0;
    for (int p = 0; p < kPixels; ++p)
        for (int q = 0; q < kPixels; ++q) {
            form_[p][q] = form[size_t(p * kPixels + q)];
            formSum_ += form_[p][q];
        }
}

void Matcher::prepareGlyphs()
{
    quad_.assign(kGlyphs, 0);
    lin_.assign(kGlyphs, 0);
    isolated_.assign(kGlyphs, 0);
    const bool multi = mode_ == TextMode::Multicolour;
    if (multi) {
        gram_.assign(size_t(kGlyphs) * 16, 0);
        isolatedMulti_.assign(kGlyphs, 0);
    }
    for (int g = 0; g < kGlyphs; ++g) {
        const uint8_t* rows = &glyphs_.bytes[size_t(g) * kGlyphBytes];
        float q = 0, l = 0;
        for (int p = 0; p < kPixels; ++p) {
            if (!glyphBit(rows, p))
                continue;
            for (int r = 0; r < kPixels; ++r) {
                l += form_[p][r];
                if (glyphBit(rows, r))
                    q += form_[p][r];
            }
        }
        quad_[size_t(g)] = q;
        lin_[size_t(g)] = l;
        isolated_[size_t(g)] = float(isolatedIn([&](int p) { return glyphBit(rows, p); }, 1));
        if (multi) {
            float* gram = &gram_[size_t(g) * 16];
            for (int p = 0; p < kPixels; ++p)
                for (int r = 0; r < kPixels; ++r)
                    gram[glyphPair(rows, p) * 4 + glyphPair(rows, r)] += form_[p][r];
            isolatedMulti_[size_t(g)] = float(isolatedIn([&](int p) { return glyphPair(rows, p); }, 2));
        }
    }
}

void Matcher::prepareCells()
{
    RgbPlanes rgb;
    displayRgb(target_, 1, rgb);
    const bool multi = mode_ == TextMode::Multicolour;
    cellLin_.assign(size_t(cells_) * 3, 0);
    cellConst_.assign(size_t(cells_), 0);
    glyphDots_.assign(size_t(cells_) * kGlyphs * 3, 0);
    if (multi)
        codeDots_.assign(size_t(cells_) * kGlyphs * 12, 0);
    float t[3][kPixels];
    float at[3][kPixels];
    for (int k = 0; k < cells_; ++k) {
        const int x0 = (k % cols_) * kCell, y0 = (k / cols_) * kCell;
        for (int p = 0; p < kPixels; ++p) {
            const size_t i = size_t(y0 + p / kCell) * size_t(rgb.width) + size_t(x0 + p % kCell);
            t[0][p] = rgb.r[i];
            t[1][p] = rgb.g[i];
            t[2][p] = rgb.b[i];
        }
        float constant = 0;
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int p = 0; p < kPixels; ++p) {
                float s = 0;
                for (int q = 0; q < kPixels; ++q)
                    s += form_[p][q] * t[c][q];
                at[c][p] = s;
                sum += s;
                constant += s * t[c][p];
            }
            cellLin_[size_t(k) * 3 + size_t(c)] = sum;
        }
        cellConst_[size_t(k)] = constant;
        for (int g = 0; g < kGlyphs; ++g) {
            const uint8_t* rows = &glyphs_.bytes[size_t(g) * kGlyphBytes];
            float* dots = &glyphDots_[(size_t(k) * kGlyphs + size_t(g)) * 3];
            float* codes = multi ? &codeDots_[(size_t(k) * kGlyphs + size_t(g)) * 12] : nullptr;
            for (int p = 0; p < kPixels; ++p) {
                if (glyphBit(rows, p))
                    for (int c = 0; c < 3; ++c)
                        dots[c] += at[c][p];
                if (codes)
                    for (int c = 0; c < 3; ++c)
                        codes[glyphPair(rows, p) * 3 + c] += at[c][p];
            }
        }
    }
}

void Matcher::bestHires(int b, int glyphLimit, int colourLimit)
{
    std::vector<Choice>& best = best_[b];
    best.assign(size_t(cells_), Choice());
    const float* back = pen_[b].c;
    const float backSquare = penDot_[b][b];
    for (int k = 0; k < cells_; ++k) {
        const float* u = &cellLin_[size_t(k) * 3];
        // Every pixel in the background: the same for every glyph.
        const float base = formSum_ * backSquare - 2 * dot(back, u) + cellConst_[size_t(k)];
        Choice c;
        for (int g = 0; g < glyphLimit; ++g) {
            const float* dots = &glyphDots_[(size_t(k) * kGlyphs + size_t(g)) * 3];
            const float q = quad_[size_t(g)], l = lin_[size_t(g)];
            const float specks = weights_.isolation * isolated_[size_t(g)];
            for (int i = 0; i < usableCount_; ++i) {
                const int f = usable_[i];
                if (f >= colourLimit)
                    continue;
                float cost = base;
                if (f != b) {
                    // d = f - b: 2 L b.d + Q |d|^2 - 2 d.P
                    float d[3];
                    for (int ch = 0; ch < 3; ++ch)
                        d[ch] = pen_[f].c[ch] - back[ch];
                    cost += 2 * l * dot(back, d) + q * dot(d, d) - 2 * dot(d, dots) + specks;
                }
                if (cost < c.cost)
                    c = {cost, uint8_t(g), uint8_t(f)};
            }
        }
        best[size_t(k)] = c;
    }
}

Choice Matcher::bestMulticolour(int k, const int* pens) const
{
    const float constant = cellConst_[size_t(k)];
    Choice c;
    for (int g = 0; g < kGlyphs; ++g) {
        const float* gram = &gram_[size_t(g) * 16];
        const float* codes = &codeDots_[(size_t(k) * kGlyphs + size_t(g)) * 12];
        float fixed = constant + weights_.isolation * isolatedMulti_[size_t(g)];
        for (int a = 0; a < 3; ++a) {
            fixed -= 2 * dot(pen_[pens[a]].c, codes + a * 3);
            for (int b = 0; b < 3; ++b)
                fixed += gram[a * 4 + b] * penDot_[pens[a]][pens[b]];
        }
        for (int i = 0; i < usableCount_; ++i) {
            const int f = usable_[i];
            if (f >= 8)
                continue;
            float cost = fixed + gram[15] * penDot_[f][f] - 2 * dot(pen_[f].c, codes + 9);
            for (int a = 0; a < 3; ++a)
                cost += 2 * gram[12 + a] * penDot_[pens[a]][f];
            if (cost < c.cost)
                c = {cost, uint8_t(g), uint8_t(f + 8)};
        }
    }
    return c;
}

float Matcher::multicolourTotal(const int* pens, float bound) const
{
    const std::vector<Choice>& hires = best_[pens[0]];
    float total = 0;
    for (int k = 0; k < cells_ && total < bound; ++k)
        total += std::min(hires[size_t(k)].cost, bestMulticolour(k, pens).cost);
    return total;
}

float totalOf(const std::vector<Choice>& choices)
{
    float total = 0;
    for (const Choice& c : choices)
        total += c.cost;
    return total;
}

void Matcher::finishHires(TextScreen& screen)
{
    int chosen = usable_[0];
    float least = kInf;
    const bool held = std::find(usable_, usable_ + usableCount_, heldBackground_) != usable_ + usableCount_;
    for (int i = 0; i < usableCount_; ++i) {
        const int b = usable_[i];
        if (held && b != heldBackground_)
            continue;
        bestHires(b, kGlyphs, kColours);
        const float total = totalOf(best_[b]);
        if (total < least)
            least = total, chosen = b;
    }
    screen.shared = {uint8_t(chosen), 0, 0, 0};
    for (int k = 0; k < cells_; ++k) {
        screen.codes[size_t(k)] = best_[chosen][size_t(k)].glyph;
        screen.colours[size_t(k)] = best_[chosen][size_t(k)].colour;
    }
}

void Matcher::finishMulticolour(TextScreen& screen)
{
    // Hires cells take colours 0-7 only.
    int pens[3] = {usable_[0], usable_[0], usable_[0]};
    float least = kInf;
    for (int i = 0; i < usableCount_; ++i) {
        const int b = usable_[i];
        bestHires(b, kGlyphs, 8);
        const float total = totalOf(best_[b]);
        if (total < least)
            least = total, pens[0] = b;
    }
    // The shared colours one at a time, each the best with the others held, until none moves.
    least = multicolourTotal(pens, kInf);
    for (int round = 0; round < 3; ++round) {
        bool moved = false;
        for (int role : {1, 2, 0}) {
            int trial[3] = {pens[0], pens[1], pens[2]};
            for (int i = 0; i < usableCount_; ++i) {
                trial[role] = usable_[i];
                if (trial[role] == pens[role])
                    continue;
                const float total = multicolourTotal(trial, least);
                if (total < least) {
                    least = total;
                    pens[role] = trial[role];
                    moved = true;
                }
            }
        }
        if (!moved)
            break;
    }
    screen.shared = {uint8_t(pens[0]), uint8_t(pens[1]), uint8_t(pens[2]), 0};
    for (int k = 0; k < cells_; ++k) {
        const Choice hires = best_[pens[0]][size_t(k)];
        const Choice multi = bestMulticolour(k, pens);
        const Choice& c = multi.cost < hires.cost ? multi : hires;
        screen.codes[size_t(k)] = c.glyph;
        screen.colours[size_t(k)] = c.colour;
    }
}

void Matcher::finishExtended(TextScreen& screen)
{
    const int glyphs = glyphsOf(TextMode::ExtendedBackground);
    for (int i = 0; i < usableCount_; ++i)
        bestHires(usable_[i], glyphs, kColours);
    // Every set of up to four backgrounds; each cell takes the one that serves it best.
    const int n = usableCount_;
    const int take = std::min(4, n);
    int pick[4] = {0, 1, 2, 3};
    int chosen[4] = {0, 1, 2, 3};
    float least = kInf;
    while (true) {
        float total = 0;
        for (int k = 0; k < cells_ && total < least; ++k) {
            float cell = kInf;
            for (int s = 0; s < take; ++s)
                cell = std::min(cell, best_[usable_[pick[s]]][size_t(k)].cost);
            total += cell;
        }
        if (total < least) {
            least = total;
            std::copy(pick, pick + 4, chosen);
        }
        int m = take - 1;
        while (m >= 0 && pick[m] == n - take + m)
            --m;
        if (m < 0)
            break;
        ++pick[m];
        for (int q = m + 1; q < take; ++q)
            pick[q] = pick[q - 1] + 1;
    }
    int backs[4];
    for (int s = 0; s < 4; ++s)
        backs[s] = usable_[chosen[std::min(s, take - 1)]];
    // The background most cells take is the screen's own, $D021.
    int uses[4] = {};
    for (int k = 0; k < cells_; ++k) {
        int at = 0;
        for (int s = 1; s < take; ++s)
            if (best_[backs[s]][size_t(k)].cost < best_[backs[at]][size_t(k)].cost)
                at = s;
        ++uses[at];
    }
    const int first = int(std::max_element(uses, uses + take) - uses);
    std::swap(backs[0], backs[first]);
    for (int s = 0; s < 4; ++s)
        screen.shared[size_t(s)] = uint8_t(backs[s]);
    for (int k = 0; k < cells_; ++k) {
        int at = 0;
        for (int s = 1; s < take; ++s)
            if (best_[backs[s]][size_t(k)].cost < best_[backs[at]][size_t(k)].cost)
                at = s;
        const Choice& c = best_[backs[at]][size_t(k)];
        screen.codes[size_t(k)] = uint8_t(c.glyph | at << 6);
        screen.colours[size_t(k)] = c.colour;
    }
}

bool Matcher::run(TextScreen& screen)
{
    if (!target_.valid || target_.width <= 0 || target_.height <= 0 || target_.width % kCell != 0 ||
        target_.height % kCell != 0)
        return false;
    if (!preparePalette())
        return false;
    prepareForm();
    prepareGlyphs();
    prepareCells();
    screen = TextScreen();
    screen.mode = mode_;
    screen.cols = cols_;
    screen.rows = rows_;
    screen.glyphs = glyphs_;
    screen.codes.assign(size_t(cells_), 0);
    screen.colours.assign(size_t(cells_), 0);
    switch (mode_) {
    case TextMode::Hires: finishHires(screen); break;
    case TextMode::Multicolour: finishMulticolour(screen); break;
    case TextMode::ExtendedBackground: finishExtended(screen); break;
    }
    screen.border = screen.shared[0];
    return true;
}

} // namespace

// A = K'K + point I: K the blur of a cell's pixels into the plane, its rows and columns apart.
std::vector<float> cellErrorForm(int w, int h, int widen, float point)
{
    const std::vector<double> half = gaussianTaps(kSigma);
    const int radius = int(half.size()) - 1;
    const auto tap = [&](int i) { return std::abs(i) <= radius ? half[size_t(std::abs(i))] : 0.0; };
    // The blur's overlap of two display pixels d apart: the autocorrelation of the taps.
    const auto overlap = [&](int d) {
        double s = 0;
        for (int i = -radius; i <= radius; ++i)
            s += tap(i) * tap(i + d);
        return s;
    };
    // Across, a pixel is widen display pixels: its overlap sums theirs.
    std::vector<double> across(size_t(std::max(w, 1))), down(size_t(std::max(h, 1)));
    for (int d = 0; d < w; ++d)
        for (int i = 0; i < widen; ++i)
            for (int j = 0; j < widen; ++j)
                across[size_t(d)] += overlap(d * widen + i - j);
    for (int d = 0; d < h; ++d)
        down[size_t(d)] = overlap(d);
    const float own = point * float(overlap(0) * overlap(0)) * float(widen);
    const int n = w * h;
    std::vector<float> form(size_t(n) * size_t(n));
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q)
            form[size_t(p * n + q)] = float(across[size_t(std::abs(p % w - q % w))] * down[size_t(std::abs(p / w - q / w))]) +
                                      (p == q ? own : 0.0f);
    return form;
}

int glyphsOf(TextMode mode) { return mode == TextMode::ExtendedBackground ? 64 : kGlyphs; }

const char* textModeName(TextMode mode)
{
    switch (mode) {
    case TextMode::Hires: return "hires";
    case TextMode::Multicolour: return "multicolour";
    case TextMode::ExtendedBackground: return "extended";
    }
    return "hires";
}

bool textModeOfName(const std::string& name, TextMode& mode)
{
    for (TextMode m : {TextMode::Hires, TextMode::Multicolour, TextMode::ExtendedBackground})
        if (name == textModeName(m)) {
            mode = m;
            return true;
        }
    return false;
}

bool matchTextScreen(const CYuvImage& target, const ChipPalette& palette, const GlyphSet& glyphs, TextMode mode,
                     TextScreen& screen, const TextMatchWeights& weights)
{
    Matcher matcher(target, palette, glyphs, mode, weights);
    return matcher.run(screen);
}

int textScreenPixel(const TextScreen& screen, int x, int y)
{
    const int k = (y / kCell) * screen.cols + x / kCell;
    const int code = screen.codes[size_t(k)];
    const int colour = screen.colours[size_t(k)] & 15;
    const bool extended = screen.mode == TextMode::ExtendedBackground;
    const int glyph = extended ? code & 63 : code;
    const uint8_t* rows = &screen.glyphs.bytes[size_t(glyph) * kGlyphBytes];
    const int p = (y % kCell) * kCell + x % kCell;
    if (screen.mode == TextMode::Multicolour && colour >= 8) {
        const int pair = glyphPair(rows, p);
        return pair == 3 ? colour & 7 : screen.shared[size_t(pair)] & 15;
    }
    const int back = extended ? screen.shared[size_t(code >> 6)] : screen.shared[0];
    return glyphBit(rows, p) ? colour : back & 15;
}

bool renderTextScreen(const TextScreen& screen, const ChipPalette& palette, CYuvImage& out)
{
    const int w = screen.cols * kCell, h = screen.rows * kCell;
    if (!palette.colours || palette.count < kColours || screen.cols <= 0 || screen.rows <= 0 ||
        screen.codes.size() != size_t(screen.cells()) || screen.colours.size() != size_t(screen.cells()) ||
        !out.Allocate(w, h))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const ChipColor& c = palette.colours[textScreenPixel(screen, x, y)];
            const int i = out.index(x, y);
            out.yPlane[i] = c.y;
            out.uPlane[i] = c.u;
            out.vPlane[i] = c.v;
        }
    out.MarkValid();
    return true;
}

bool matchHiresWithBackground(const CYuvImage& target, const ChipPalette& palette, const GlyphSet& glyphs,
                              int background, TextScreen& screen, const TextMatchWeights& weights)
{
    Matcher matcher(target, palette, glyphs, TextMode::Hires, weights);
    matcher.holdBackground(background);
    return matcher.run(screen);
}
