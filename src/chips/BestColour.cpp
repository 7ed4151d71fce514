#include "chips/BestColour.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include "chips/CellPlacement.h"
#include "chips/ParallelFor.h"
#include "image/DisplayBlur.h"

namespace {

constexpr double kSigma = 1.0;       // the low-pass the result is judged by
constexpr float kMaxCarry = 96.0f;   // error a pixel may pass on in the first diffusion, per channel
// How much a pixel's own difference from the picture counts beside the blurred error, times
// ((1 - s) / s)^2 for a channel's strength s (and the blur's own square sum, so that it weighs
// alike for wide and narrow pixels): nothing at full strength, little at the window's first
// strengths, without bound towards 0, where each pixel is the nearest of its set. The lower
// the strengths, the nearer each pixel stays to its own colour and the less noise the search
// makes for a little more blurred error.
constexpr float kPointWeight = 4.0f;
// A colour that differs from more of its four neighbours costs this much per neighbour, times
// the same factor of the luma strength: fewer isolated pixels.
constexpr float kIsolationWeight = 800.0f;
// Where the picture is smooth, a pixel's own luma difference is noise the eye sees at once,
// while in detail it is lost among the picture's own changes. There each pixel's luma weighs
// this much more, times the same factor, times how smooth the picture is around it (1 on a
// flat area, towards 0 in detail); isolated pixels cost twice as much there.
constexpr float kSmoothWeight = 24.0f;
// And there, each step of a pixel's error from its four neighbours' (its luma, and this share
// of its colour differences) costs this much, times the same factors: a dither's noise, while
// an even offset over an area costs nothing. Small at the first strengths, it keeps most of
// the blurred closeness; lower luma strengths make smooth areas ever quieter.
constexpr float kStepWeight = 4.0f;
constexpr float kStepChroma = 1.0f;
// The neighbourhood smoothness is judged over, and the luma variance at which a pixel counts as
// half smooth (about the noise of a dither between neighbouring lumas of the palette).
constexpr double kSmoothSigma = 1.5;
constexpr float kSmoothFloor = 300.0f;
// A regular pattern mixes a pair of colours farther apart than this, over the luma strength's
// factor, only across a band that wide about the pair's middle: a quieter pattern, a little
// less true in the mean.
constexpr float kPatternBand = 13.0f;

// ((1 - s) / s)^2: 0 at full strength, 1 at half, growing without bound towards 0.
inline float weakness(float s)
{
    const float r = (1 - s) / std::max(s, 1e-3f);
    return r * r;
}
// The share of a two-colour dither's noise the blur leaves, as the set search counts it: small,
// but it makes near colours win over far ones that mix to the same mean.
constexpr float kMixNoise = 0.015f;
// The same share when a regular pattern places the pair: nothing searches its noise away.
constexpr float kPatternNoise = 0.1f;
constexpr int kMaxSet = 4;
constexpr int kMaxColours = 16;

struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline float dot(Rgb a, Rgb b) { return a.r * b.r + a.g * b.g + a.b * b.b; }
inline Rgb operator*(Rgb a, float t) { return {a.r * t, a.g * t, a.b * t}; }
// The grey of a colour's luma: what of it the PAL screen carries as luma.
inline Rgb greyOf(Rgb a)
{
    const float l = 0.299f * a.r + 0.587f * a.g + 0.114f * a.b;
    return {l, l, l};
}

// How far p stays from what a dither of a and b gives: the squared distance to the nearest mix
// of the two, and the share noise of that mix (t (1 - t) |ab|^2) that the blur leaves.
inline float mixCost(Rgb p, Rgb a, Rgb b, float noise)
{
    float t = 0;
    return nearestMix(p, a, b, noise, t);
}

// A cell's colour set: count colours, the shared one (if any) first.
struct ColourSet {
    std::array<uint8_t, kMaxSet> colours{};
    int count = 0;
    float cost = std::numeric_limits<float>::infinity();

    bool holds(int c) const
    {
        for (int i = 0; i < count; ++i)
            if (colours[size_t(i)] == c)
                return true;
        return false;
    }
};

// Scratch of chooseSets, one for each thread, sized once.
struct SetScratch {
    std::vector<float> pairCost;
    std::vector<Rgb> cellBlurred;
};

class BestRun {
public:
    BestRun(const BestColourJob& job, ColourLimitHost& host, const BestColourEffort& effort)
        : job_(job), host_(host), effort_(effort), image_(*job.image), analysis_(*job.analysis),
          cw_(analysis_.cellW), ch_(analysis_.cellH), cols_(analysis_.cols()), rows_(analysis_.rows()),
          w_(image_.width), h_(image_.height), widen_(std::max(1, job.widen)), dw_(w_ * widen_)
    {
    }
    ColourLimitResult run();

private:
    void preparePalette();
    void prepareTarget();
    void prepareKernel();
    void preparePalKernels(const std::vector<double>& taps);
    // Scores every set of the cell and keeps the best ones in sets (best first); returns the
    // cost of the best. fixed: the fixedCount colours every set holds (first, in that order);
    // with candidates below 0 the set of them alone.
    float chooseSets(int col, int row, const int* fixed, int fixedCount, int candidates, ColourSet* sets, int keep,
                     SetScratch& s) const;
    // FLI: each character's colour RAM colour beside the background.
    void chooseColourRam(int background);
    // FLI with the background searched: each raster line's own, for the colour RAM chosen.
    void searchLineBackgrounds();
    // The colours a cell must hold, its set when the FLI bug decides it alone; the count of them.
    int fixedColours(int col, int row, int shared, int fixed[2], ColourSet& forced) const;
    int searchBackground();
    void diffuse();
    // Each pixel the nearest colour of its cell's set, or ordered between the set's two that
    // mix nearest to it.
    void placeWithoutDiffusion();
    int placedColour(int x, int y, const ColourSet& set) const;
    // The squared blurred error over display columns x0..x1, rows y0..y1 (ends exclusive).
    double windowEnergy(int x0, int x1, int y0, int y1) const;
    void measureError();
    // The footprint sums of the blurred error around pixel (x, y): dot with the kernel, and
    // the kernel's own square sum, both over the taps inside the picture.
    void footprint(int x, int y, Rgb& sum, float& square) const;
    // The blurred change of one unit at pixel (x, y), over its window of kw x kh display
    // pixels; near the edges what falls outside is mirrored back in, as the blur does.
    const float* kernelOf(int x, int y) const { return kernelOf(x, y, kernel_, folded_); }
    const float* kernelOf(int x, int y, const std::vector<float>& kernel, std::vector<float>& folded) const;
    // footprint with the PAL screen's two kernels: the sums with the luma's and the colour
    // differences' kernel, and the square sums of each and of their product.
    void palFootprint(int x, int y, Rgb& sumY, Rgb& sumC, float& squareY, float& squareC, float& squareYC) const;
    void spread(int x, int y, Rgb delta);
    // The colour of set that lowers the blurred error most at (x, y) and by how much (0 for
    // the present colour; the present colour may be outside the set, then a colour must go).
    int bestChange(int x, int y, const ColourSet& set, float& gain) const;
    int directSearchPass();
    // Per image pixel how smooth the picture is around it, 0..1.
    void prepareSmoothness();
    // The own difference e of pixel i from the picture, luma and the colour differences weighed.
    float pointCost(Rgb e, size_t i) const
    {
        const float l = 0.299f * e.r + 0.587f * e.g + 0.114f * e.b;
        const float u = e.b - l, v = e.r - l;
        return (pointY_ + smoothY_ * smooth_[i]) * l * l + pointU_ * u * u + pointV_ * v * v;
    }
    float isolationCost(size_t i) const { return isolation_ + smoothIsolation_ * smooth_[i]; }
    // How far the error of colour c at (x, y) would step from its four neighbours' errors, luma
    // first: the noise a smooth area shows, blind to an even offset.
    float stepCost(int x, int y, int c) const
    {
        const size_t i = size_t(y) * size_t(w_) + size_t(x);
        const Rgb e = palette_[c] - target_[i];
        float sum = 0;
        auto step = [&](size_t q) {
            const Rgb d = e - (palette_[assigned_[q]] - target_[q]);
            const float l = 0.299f * d.r + 0.587f * d.g + 0.114f * d.b;
            const float u = d.b - l, v = d.r - l;
            sum += l * l + kStepChroma * (u * u + v * v);
        };
        if (x > 0)
            step(i - 1);
        if (x + 1 < w_)
            step(i + 1);
        if (y > 0)
            step(i - size_t(w_));
        if (y + 1 < h_)
            step(i + size_t(w_));
        return sum;
    }
    // How many of the four neighbours of (x, y) hold another colour than c.
    int differingNeighbours(int x, int y, int c) const
    {
        const size_t i = size_t(y) * size_t(w_) + size_t(x);
        return (x > 0 && assigned_[i - 1] != c) + (x + 1 < w_ && assigned_[i + 1] != c) +
               (y > 0 && assigned_[i - size_t(w_)] != c) + (y + 1 < h_ && assigned_[i + size_t(w_)] != c);
    }
    void tryAlternatives();
    // The rows the display shows with one screen row take the first one's sets, each with its
    // own line's background, and none of them tries other sets.
    void shareScreenRows(int shared);
    void writeResult();
    // Steps of independent items (candidates, rows of cells) go to every thread: each row any
    // thread finishes is told to the host by the calling thread, one report a row, in order.
    void forEachItem(int count, const std::function<void(int item, SetScratch& s)>& body);
    void rowFinished(const SetScratch& s, int rows = 1);
    // The three colour planes blurred each on a thread of its own.
    void blur(RgbPlanes& planes) const
    {
        parallelFor(3, int(scratch_.size()), [&](int plane, int) { gaussianBlur(planes, kSigma, plane); });
    }
    bool catchUp();
    // One row of cells through a step: told to the host, whose answer may stop the run.
    bool tick(int rows = 1)
    {
        done_ += rows;
        stopped_ = stopped_ || !host_.progress(std::min(done_, total_), total_);
        return !stopped_;
    }

    ColourSet& setOf(int x, int y) { return chosen_[size_t((y / ch_) * cols_ + x / cw_)]; }
    const ColourSet& setOf(int x, int y) const { return chosen_[size_t((y / ch_) * cols_ + x / cw_)]; }

    const BestColourJob& job_;
    ColourLimitHost& host_;
    BestColourEffort effort_;
    CYuvImage& image_;
    CAnalysisData& analysis_;
    const int cw_, ch_, cols_, rows_, w_, h_, widen_, dw_;
    DitherMode mode_ = DitherMode::Diffusion;
    float pointY_ = 0, pointU_ = 0, pointV_ = 0, isolation_ = 0;   // from the strengths
    float smoothY_ = 0, smoothIsolation_ = 0;                         // the same, where smooth
    std::vector<float> smooth_;                                       // per image pixel
    float smoothStep_ = 0;                                            // the same for stepCost
    float patternBand_ = 0;   // with the pattern: the width of colour distance a far pair mixes over
    int colourCount_ = 0;
    int setSize_ = 2;
    Rgb palette_[kMaxColours];
    bool usable_[kMaxColours] = {};
    std::vector<Rgb> target_;    // per image pixel, the display colour to meet
    std::vector<Rgb> blurred_;   // per image pixel, the low-passed target
    RgbPlanes targetPlanes_;     // display pixels
    RgbPlanes error_;            // display pixels: the blurred difference of result and target
    std::vector<float> kernel_;  // kw x kh: the blurred change one image pixel makes
    int radius_ = 0, kw_ = 0, kh_ = 0;
    // Where the window of a pixel's change starts, left of its first display column and above
    // its row: the blur's radius, and with the PAL screen its wider smear too.
    int padX_ = 0, padTop_ = 0;
    // Judged as a PAL screen shows it: kernel_ is then the change of a pixel's luma, chroma_
    // that of its colour differences (smeared across and with the line below).
    bool pal_ = false;
    std::vector<float> chroma_;
    mutable std::vector<float> foldedChroma_;
    mutable std::vector<float> folded_;   // kernelOf's kernel near the edges
    std::vector<uint8_t> assigned_;          // per image pixel, its colour
    std::vector<ColourSet> chosen_;          // per cell
    std::vector<ColourSet> alternatives_;    // per cell, effort.alternatives further sets
    // Scratch of chooseSets, sized once.
    std::vector<SetScratch> scratch_;   // one for each thread
    std::atomic<int> finished_{0};      // rows of the present step done by any thread
    int reported_ = 0;                  // of those, told to the host
    std::atomic<bool> halt_{false};     // the host said stop: every thread leaves its item
    int context_ = 0;   // rows above and below a cell its sets are judged on
    std::vector<float> savedError_;
    std::vector<uint8_t> savedColours_;
    std::vector<uint8_t> colourRam_;   // FLI: per character, cols x ceil(rows / 8)
    std::vector<int> lineBackground_;  // FLI: per row of cells, when searched
    // Progress in rows of cells over every step; a stop asked for ends the run at the next row.
    int done_ = 0, total_ = 1;
    bool stopped_ = false;
};

void BestRun::preparePalette()
{
    const ChipPalette& chip = *job_.chip;
    colourCount_ = std::min<int>(chip.count, kMaxColours);
    RgbPlanes rgb;
    chipColoursRgb(chip.colours, colourCount_, rgb);
    for (int c = 0; c < colourCount_; ++c) {
        palette_[c] = {rgb.r[size_t(c)], rgb.g[size_t(c)], rgb.b[size_t(c)]};
        // A colour the files would read back as another one cannot be used.
        usable_[c] = !chip.table || roundedTableColour(chip.table, chip.colours[c].y, chip.colours[c].u,
                                                       chip.colours[c].v) == c;
    }
}

void BestRun::prepareTarget()
{
    displayRgb(image_, widen_, targetPlanes_);
    RgbPlanes low = targetPlanes_;
    blur(low);
    target_.resize(size_t(w_) * size_t(h_));
    blurred_.resize(target_.size());
    const float share = 1.0f / float(widen_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            Rgb t, b;
            for (int j = 0; j < widen_; ++j) {
                const size_t d = size_t(y) * size_t(dw_) + size_t(x * widen_ + j);
                t = {t.r + targetPlanes_.r[d], t.g + targetPlanes_.g[d], t.b + targetPlanes_.b[d]};
                b = {b.r + low.r[d], b.g + low.g[d], b.b + low.b[d]};
            }
            const size_t i = size_t(y) * size_t(w_) + size_t(x);
            target_[i] = {t.r * share, t.g * share, t.b * share};
            blurred_[i] = {b.r * share, b.g * share, b.b * share};
        }
}

void BestRun::prepareSmoothness()
{
    // The local luma variance of the picture as the screen shows it; a pixel's smoothness is
    // floor / (2 variance + floor), averaged over the neighbourhood its noise would be seen in.
    RgbPlanes local;
    local.width = dw_;
    local.height = h_;
    const size_t n = size_t(dw_) * size_t(h_);
    local.r.resize(n);
    local.g.resize(n);
    local.b.assign(n, 0.0f);
    for (size_t d = 0; d < n; ++d) {
        const float l = 0.299f * targetPlanes_.r[d] + 0.587f * targetPlanes_.g[d] + 0.114f * targetPlanes_.b[d];
        local.r[d] = l;
        local.g[d] = l * l;
    }
    gaussianBlur(local, kSmoothSigma);
    for (size_t d = 0; d < n; ++d) {
        const float variance = std::max(0.0f, local.g[d] - local.r[d] * local.r[d]);
        local.r[d] = kSmoothFloor / (2 * variance + kSmoothFloor);
    }
    local.g.assign(n, 0.0f);
    gaussianBlur(local, kSmoothSigma);
    smooth_.resize(size_t(w_) * size_t(h_));
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float sum = 0;
            for (int j = 0; j < widen_; ++j)
                sum += local.r[size_t(y) * size_t(dw_) + size_t(x * widen_ + j)];
            smooth_[size_t(y) * size_t(w_) + size_t(x)] = sum / float(widen_);
        }
}

void BestRun::prepareKernel()
{
    const std::vector<double> taps = gaussianTaps(kSigma);
    radius_ = int(taps.size()) - 1;
    if (pal_) {
        preparePalKernels(taps);
        return;
    }
    padX_ = padTop_ = radius_;
    kw_ = 2 * radius_ + widen_;
    kh_ = 2 * radius_ + 1;
    kernel_.assign(size_t(kw_) * size_t(kh_), 0.0f);
    folded_.assign(kernel_.size(), 0.0f);
    for (int dy = -radius_; dy <= radius_; ++dy)
        for (int dx = -radius_; dx < radius_ + widen_; ++dx) {
            double across = 0;
            for (int j = 0; j < widen_; ++j)
                if (std::abs(dx - j) <= radius_)
                    across += taps[size_t(std::abs(dx - j))];
            kernel_[size_t(dy + radius_) * size_t(kw_) + size_t(dx + radius_)] =
                float(across * taps[size_t(std::abs(dy))]);
        }
}

void BestRun::preparePalKernels(const std::vector<double>& taps)
{
    // Across, per display column from -smear: the luma [1/8, 3/4, 1/8] and the colour
    // differences [1/8, 1/4, 1/4, 1/4, 1/8] of each display column the pixel covers; down,
    // the colour differences go half into the line below (its delay line averages them in).
    constexpr int smear = 2;
    const double luma[2 * smear + 1] = {0, 0.125, 0.75, 0.125, 0};
    const double chroma[2 * smear + 1] = {0.125, 0.25, 0.25, 0.25, 0.125};
    const int across = widen_ + 2 * smear;
    std::vector<double> lumaAcross(size_t(across), 0.0), chromaAcross(size_t(across), 0.0);
    for (int j = 0; j < widen_; ++j)
        for (int t = 0; t <= 2 * smear; ++t) {
            lumaAcross[size_t(j + t)] += luma[t];
            chromaAcross[size_t(j + t)] += chroma[t];
        }
    padX_ = radius_ + smear;
    padTop_ = radius_;
    kw_ = 2 * padX_ + widen_;
    kh_ = 2 * radius_ + 2;
    kernel_.assign(size_t(kw_) * size_t(kh_), 0.0f);
    chroma_.assign(kernel_.size(), 0.0f);
    folded_.assign(kernel_.size(), 0.0f);
    foldedChroma_.assign(kernel_.size(), 0.0f);
    auto tap = [&](int d) { return std::abs(d) <= radius_ ? taps[size_t(std::abs(d))] : 0.0; };
    for (int ky = 0; ky < kh_; ++ky) {
        const int dy = ky - padTop_;
        const double lumaDown = tap(dy), chromaDown = 0.5 * (tap(dy) + tap(dy - 1));
        for (int kx = 0; kx < kw_; ++kx) {
            // Display column kx - padX_ from the pixel's first; smeared column t - smear.
            double l = 0, c = 0;
            for (int t = 0; t < across; ++t) {
                const double g = tap(kx - padX_ - (t - smear));
                l += lumaAcross[size_t(t)] * g;
                c += chromaAcross[size_t(t)] * g;
            }
            kernel_[size_t(ky) * size_t(kw_) + size_t(kx)] = float(l * lumaDown);
            chroma_[size_t(ky) * size_t(kw_) + size_t(kx)] = float(c * chromaDown);
        }
    }
}

float BestRun::chooseSets(int col, int row, const int* fixed, int fixedCount, int candidates, ColourSet* sets,
                          int keep, SetScratch& s) const
{
    const auto isFixed = [&](int c) {
        for (int i = 0; i < fixedCount; ++i)
            if (fixed[i] == c)
                return true;
        return false;
    };
    // Without a dither each pixel shows one colour: the set is judged on the pixels themselves.
    // A cell of one pixel row is judged with the rows above and below it too: its own few
    // pixels' low-passed colours alone call for the colours between the picture's, not for
    // those that mix to them.
    const std::vector<Rgb>& judged = mode_ == DitherMode::None ? target_ : blurred_;
    const int y0 = std::max(0, row * ch_ - context_), y1 = std::min(h_, (row + 1) * ch_ + context_);
    const int n = cw_ * (y1 - y0);
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < cw_; ++x)
            s.cellBlurred[size_t((y - y0) * cw_ + x)] = judged[size_t(y) * size_t(w_) + size_t(col * cw_ + x)];

    // The colours to draw from: the shared one, then those nearest to most of the cell's
    // pixels (the nearest counts twice, the second nearest once), then the closest overall.
    int pool[kMaxColours + 2];
    int poolSize = 0;
    for (int i = 0; i < fixedCount; ++i)
        pool[poolSize++] = fixed[i];
    float closeness[kMaxColours] = {};
    int votes[kMaxColours] = {};
    for (int p = 0; p < n; ++p) {
        int first = -1, second = -1;
        float d1 = std::numeric_limits<float>::infinity(), d2 = d1;
        for (int c = 0; c < colourCount_; ++c) {
            if (!usable_[c] || isFixed(c))
                continue;
            const Rgb d = s.cellBlurred[size_t(p)] - palette_[c];
            const float e = dot(d, d);
            closeness[c] += e;
            if (e < d1) {
                second = first, d2 = d1;
                first = c, d1 = e;
            } else if (e < d2) {
                second = c, d2 = e;
            }
        }
        if (first >= 0)
            votes[first] += 2;
        if (second >= 0)
            votes[second] += 1;
    }
    int order[kMaxColours];
    int orderSize = 0;
    for (int c = 0; c < colourCount_; ++c)
        if (usable_[c] && !isFixed(c))
            order[orderSize++] = c;
    std::sort(order, order + orderSize, [&](int a, int b) {
        return votes[a] != votes[b] ? votes[a] > votes[b] : closeness[a] < closeness[b];
    });
    const int free = setSize_ - fixedCount;
    // Negative candidates: the fixed colours alone.
    const int take = candidates < 0 ? 0 : std::min(orderSize, std::max(candidates, free));
    for (int i = 0; i < take; ++i)
        pool[poolSize++] = order[i];

    // Per pixel and pair of pool colours, how far the pixel lies from what the pair can mix.
    const size_t stride = size_t(poolSize) * size_t(poolSize);
    for (int p = 0; p < n; ++p)
        for (int i = 0; i < poolSize; ++i)
            for (int j = i; j < poolSize; ++j)
                s.pairCost[size_t(p) * stride + size_t(i * poolSize + j)] =
                    mode_ == DitherMode::None && j != i
                        ? std::numeric_limits<float>::infinity()
                        : mixCost(s.cellBlurred[size_t(p)], palette_[pool[i]], palette_[pool[j]], kMixNoise);

    for (int k = 0; k < keep; ++k)
        sets[k] = ColourSet();
    const int members = candidates < 0 ? poolSize : std::min(setSize_, poolSize);
    int pick[kMaxSet];
    const int first = std::min(fixedCount, members);
    // The fixed colours, then every combination of the free places from the pool, in
    // increasing index order.
    for (int i = 0; i < members; ++i)
        pick[i] = i;
    while (true) {
        float cost = 0;
        for (int p = 0; p < n; ++p) {
            const float* row0 = &s.pairCost[size_t(p) * stride];
            float best = std::numeric_limits<float>::infinity();
            for (int a = 0; a < members; ++a)
                for (int b = a; b < members; ++b)
                    best = std::min(best, row0[pick[a] * poolSize + pick[b]]);
            cost += best;
        }
        // Keep the best sets, best first.
        if (cost < sets[keep - 1].cost) {
            int at = keep - 1;
            while (at > 0 && sets[at - 1].cost > cost) {
                sets[at] = sets[at - 1];
                --at;
            }
            ColourSet s;
            s.count = members;
            for (int m = 0; m < members; ++m)
                s.colours[size_t(m)] = uint8_t(pool[pick[m]]);
            s.cost = cost;
            sets[at] = s;
        }
        // Next combination.
        int m = members - 1;
        while (m >= first && pick[m] == poolSize - members + m)
            --m;
        if (m < first)
            break;
        ++pick[m];
        for (int q = m + 1; q < members; ++q)
            pick[q] = pick[q - 1] + 1;
    }
    return sets[0].cost;
}

// The shared colour whose best sets serve the whole picture best.
// A candidate is given up once its running total passes the least whole total found (it cannot
// be the best then): of the least totals the first wins, however the candidates were spread over
// the threads.
int BestRun::searchBackground()
{
    const int quick = std::max(setSize_ - 1, effort_.candidates - 2);
    std::vector<int> candidates;
    for (int b = 0; b < colourCount_; ++b)
        if (usable_[b])
            candidates.push_back(b);
    std::vector<double> totals(candidates.size(), std::numeric_limits<double>::infinity());
    std::atomic<double> least{std::numeric_limits<double>::infinity()};
    forEachItem(int(candidates.size()), [&](int i, SetScratch& scratch) {
        int b = candidates[size_t(i)];
        double total = 0;
        ColourSet one;
        int r = 0;
        for (; r < rows_ && total <= least.load() && !halt_; ++r) {
            for (int c = 0; c < cols_; ++c) {
                // The columns the FLI bug decides show what the background makes of them.
                uint8_t list[4];
                const int bug = fliBugColours(job_.lineMode, job_.fliBug, c, cols_, b, list);
                int forced[4];
                std::copy(list, list + 4, forced);
                total += bug > 0 ? chooseSets(c, r, forced, bug, -1, &one, 1, scratch)
                                 : chooseSets(c, r, &b, 1, quick, &one, 1, scratch);
            }
            rowFinished(scratch);
        }
        if (r < rows_) {
            rowFinished(scratch, rows_ - r);   // the rows a hopeless candidate skips
            return;
        }
        totals[size_t(i)] = total;
        for (double seen = least.load(); total < seen && !least.compare_exchange_weak(seen, total);) {
        }
    });
    double best = std::numeric_limits<double>::infinity();
    int chosen = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (totals[i] < best) {
            best = totals[i];
            chosen = candidates[i];
        }
    return chosen;
}

void BestRun::forEachItem(int count, const std::function<void(int item, SetScratch& s)>& body)
{
    finished_ = 0;
    reported_ = 0;
    parallelFor(count, int(scratch_.size()), [&](int item, int worker) {
        if (!halt_)
            body(item, scratch_[size_t(worker)]);
    }, [&](int) { return catchUp(); });
    catchUp();
}

// A row done by a thread; the calling thread tells the host of every row done so far.
void BestRun::rowFinished(const SetScratch& s, int rows)
{
    finished_.fetch_add(rows);
    if (&s == &scratch_[0])
        catchUp();
}

// On the calling thread: a report for each row finished since the last, until one says stop.
bool BestRun::catchUp()
{
    for (const int now = finished_.load(); reported_ < now && !halt_; ++reported_)
        if (!tick())
            halt_ = true;
    return !halt_;
}

void BestRun::shareScreenRows(int shared)
{
    const SharedRows rows = sharedScreenRows(job_.lineMode, rows_);
    const int keep = effort_.alternatives;
    for (int r = rows.first; r <= rows.last; ++r)
        for (int c = 0; c < cols_; ++c) {
            const int background = lineBackground_.empty() ? shared : lineBackground_[size_t(r)];
            uint8_t bug[4];
            if (fliBugColours(job_.lineMode, job_.fliBug, c, cols_, background, bug) > 0)
                continue;   // the FLI bug's columns show the same in every row
            const size_t cell = size_t(r * cols_ + c);
            for (int a = 0; a < keep; ++a)
                alternatives_[cell * size_t(keep) + size_t(a)] = ColourSet();
            if (r == rows.first)
                continue;
            chosen_[cell] = chosen_[size_t(rows.first * cols_ + c)];
            if (job_.lineMode == LineMode::Fli && setSize_ == 4 && background >= 0)
                chosen_[cell].colours[0] = uint8_t(background);
        }
}

void BestRun::chooseColourRam(int background)
{
    std::vector<float> cost(size_t(w_) * size_t(h_) * linemode::kColours, std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < size_t(w_) * size_t(h_); ++i)
        for (int k = 0; k < colourCount_; ++k) {
            const Rgb d = blurred_[i] - palette_[k];
            cost[i * linemode::kColours + size_t(k)] = dot(d, d);
        }
    colourRam_ = ::chooseColourRam(cost, cols_, rows_, background, usable_);
}

void BestRun::searchLineBackgrounds()
{
    const int quick = std::max(setSize_ - 1, effort_.candidates - 2);
    // Each row of cells chooses its own: the rows go to every thread.
    forEachItem(rows_, [&](int r, SetScratch& scratch) {
        ColourSet one;
        double best = std::numeric_limits<double>::infinity();
        for (int b = 0; b < colourCount_; ++b) {
            if (!usable_[b])
                continue;
            double total = 0;
            for (int c = 0; c < cols_ && total < best; ++c) {
                int fixed[2];
                ColourSet forced;
                const int count = fixedColours(c, r, b, fixed, forced);
                if (forced.count > 0) {
                    int listed[kMaxSet];
                    std::copy(forced.colours.begin(), forced.colours.begin() + forced.count, listed);
                    total += chooseSets(c, r, listed, forced.count, -1, &one, 1, scratch);
                } else {
                    total += chooseSets(c, r, fixed, count, quick, &one, 1, scratch);
                }
            }
            if (total < best) {
                best = total;
                lineBackground_[size_t(r)] = b;
            }
        }
    });
}

int BestRun::fixedColours(int col, int row, int shared, int fixed[2], ColourSet& forced) const
{
    uint8_t list[4];
    const int bug = fliBugColours(job_.lineMode, job_.fliBug, col, cols_, shared, list);
    if (bug > 0) {
        forced.count = bug;
        std::copy(list, list + 4, forced.colours.begin());
        forced.cost = 0;
        return 0;
    }
    int count = 0;
    if (shared >= 0)
        fixed[count++] = shared;
    if (!colourRam_.empty())
        fixed[count++] = colourRam_[size_t(row / linemode::kCharacterRows) * size_t(cols_) + size_t(col)];
    return count;
}

int BestRun::placedColour(int x, int y, const ColourSet& set) const
{
    const Rgb p = target_[size_t(y) * size_t(w_) + size_t(x)];
    float best = std::numeric_limits<float>::infinity();
    int a = set.colours[0], b = a;
    float share = 0;
    for (int k = 0; k < set.count; ++k)
        // Without a pattern only a colour paired with itself counts: the nearest.
        for (int j = k; j < (mode_ == DitherMode::Ordered ? set.count : k + 1); ++j) {
            const int cj = set.colours[size_t(j)];
            float t = 0;
            const float cost = nearestMix(p, palette_[set.colours[size_t(k)]], palette_[cj], kPatternNoise, t);
            if (cost < best) {
                best = cost;
                a = set.colours[size_t(k)], b = cj, share = t;
            }
        }
    if (patternBand_ > 0) {
        // A far pair mixes only across a band about its middle: less of its loud pattern.
        const Rgb ab = palette_[b] - palette_[a];
        const float steep = std::max(1.0f, std::sqrt(dot(ab, ab)) / patternBand_);
        share = std::clamp(0.5f + (share - 0.5f) * steep, 0.0f, 1.0f);
    }
    return share > bayerThreshold(x, y) ? b : a;
}

void BestRun::placeWithoutDiffusion()
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            assigned_[size_t(y) * size_t(w_) + size_t(x)] = uint8_t(placedColour(x, y, setOf(x, y)));
}

// A first result: error diffusion restricted to each cell's set, serpentine, in display RGB.
void BestRun::diffuse()
{
    std::vector<Rgb> here(size_t(w_) + 2), below(size_t(w_) + 2);
    for (int y = 0; y < h_; ++y) {
        std::fill(below.begin(), below.end(), Rgb());
        const bool leftward = y % 2 == 1;
        for (int step = 0; step < w_; ++step) {
            const int x = leftward ? w_ - 1 - step : step;
            const int dir = leftward ? -1 : 1;
            const size_t i = size_t(y) * size_t(w_) + size_t(x);
            const Rgb carry = here[size_t(x + 1)];
            const Rgb want{target_[i].r + carry.r, target_[i].g + carry.g, target_[i].b + carry.b};
            const ColourSet& set = setOf(x, y);
            int pick = set.colours[0];
            float nearest = std::numeric_limits<float>::infinity();
            for (int k = 0; k < set.count; ++k) {
                const Rgb d = want - palette_[set.colours[size_t(k)]];
                const float e = dot(d, d);
                if (e < nearest) {
                    nearest = e;
                    pick = set.colours[size_t(k)];
                }
            }
            assigned_[i] = uint8_t(pick);
            Rgb e = want - palette_[pick];
            e.r = std::clamp(e.r, -kMaxCarry, kMaxCarry);
            e.g = std::clamp(e.g, -kMaxCarry, kMaxCarry);
            e.b = std::clamp(e.b, -kMaxCarry, kMaxCarry);
            auto add = [](Rgb& to, Rgb e, float wgt) {
                to.r += e.r * wgt;
                to.g += e.g * wgt;
                to.b += e.b * wgt;
            };
            add(here[size_t(x + 1 + dir)], e, 7.0f / 16);
            add(below[size_t(x + 1 - dir)], e, 3.0f / 16);
            add(below[size_t(x + 1)], e, 5.0f / 16);
            add(below[size_t(x + 1 + dir)], e, 1.0f / 16);
        }
        std::swap(here, below);
    }
}

void BestRun::measureError()
{
    error_.width = dw_;
    error_.height = h_;
    error_.r.resize(size_t(dw_) * size_t(h_));
    error_.g.resize(error_.r.size());
    error_.b.resize(error_.r.size());
    if (pal_) {
        // The picture's low-pass taken away, then every pixel's PAL screen added as the search
        // spreads it, so that the two always agree.
        error_.r = targetPlanes_.r;
        error_.g = targetPlanes_.g;
        error_.b = targetPlanes_.b;
        blur(error_);
        for (size_t d = 0; d < error_.r.size(); ++d) {
            error_.r[d] = -error_.r[d];
            error_.g[d] = -error_.g[d];
            error_.b[d] = -error_.b[d];
        }
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                spread(x, y, palette_[assigned_[size_t(y) * size_t(w_) + size_t(x)]]);
        return;
    }
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Rgb c = palette_[assigned_[size_t(y) * size_t(w_) + size_t(x)]];
            for (int j = 0; j < widen_; ++j) {
                const size_t d = size_t(y) * size_t(dw_) + size_t(x * widen_ + j);
                error_.r[d] = c.r - targetPlanes_.r[d];
                error_.g[d] = c.g - targetPlanes_.g[d];
                error_.b[d] = c.b - targetPlanes_.b[d];
            }
        }
    blur(error_);
}

const float* BestRun::kernelOf(int x, int y, const std::vector<float>& kernel, std::vector<float>& folded) const
{
    const int left = x * widen_ - padX_, top = y - padTop_;
    if (left >= 0 && left + kw_ <= dw_ && top >= 0 && top + kh_ <= h_)
        return kernel.data();
    std::fill(folded.begin(), folded.end(), 0.0f);
    for (int ky = 0; ky < kh_; ++ky) {
        const int fy = mirroredIndex(top + ky, h_) - top;
        for (int kx = 0; kx < kw_; ++kx) {
            const int fx = mirroredIndex(left + kx, dw_) - left;
            if (fx >= 0 && fx < kw_ && fy >= 0 && fy < kh_)
                folded[size_t(fy) * size_t(kw_) + size_t(fx)] += kernel[size_t(ky) * size_t(kw_) + size_t(kx)];
        }
    }
    return folded.data();
}

void BestRun::footprint(int x, int y, Rgb& sum, float& square) const
{
    const int left = x * widen_ - padX_, top = y - padTop_;
    const int kx0 = std::max(0, -left), kx1 = std::min(kw_, dw_ - left);
    const int ky0 = std::max(0, -top), ky1 = std::min(kh_, h_ - top);
    const float* kernel = kernelOf(x, y);
    float sr = 0, sg = 0, sb = 0, sq = 0;
    for (int ky = ky0; ky < ky1; ++ky) {
        const float* k = &kernel[size_t(ky) * size_t(kw_)];
        const size_t row = size_t(top + ky) * size_t(dw_) + size_t(left);
        const float* er = &error_.r[row];
        const float* eg = &error_.g[row];
        const float* eb = &error_.b[row];
        for (int kx = kx0; kx < kx1; ++kx) {
            sr += k[kx] * er[kx];
            sg += k[kx] * eg[kx];
            sb += k[kx] * eb[kx];
            sq += k[kx] * k[kx];
        }
    }
    sum = {sr, sg, sb};
    square = sq;
}

void BestRun::palFootprint(int x, int y, Rgb& sumY, Rgb& sumC, float& squareY, float& squareC,
                           float& squareYC) const
{
    const int left = x * widen_ - padX_, top = y - padTop_;
    const int kx0 = std::max(0, -left), kx1 = std::min(kw_, dw_ - left);
    const int ky0 = std::max(0, -top), ky1 = std::min(kh_, h_ - top);
    const float* kernel = kernelOf(x, y);
    const float* chroma = kernelOf(x, y, chroma_, foldedChroma_);
    Rgb sy, sc;
    float qy = 0, qc = 0, qyc = 0;
    for (int ky = ky0; ky < ky1; ++ky) {
        const size_t at = size_t(ky) * size_t(kw_);
        const size_t row = size_t(top + ky) * size_t(dw_) + size_t(left);
        for (int kx = kx0; kx < kx1; ++kx) {
            const float l = kernel[at + size_t(kx)], c = chroma[at + size_t(kx)];
            const Rgb e{error_.r[row + size_t(kx)], error_.g[row + size_t(kx)], error_.b[row + size_t(kx)]};
            sy = {sy.r + l * e.r, sy.g + l * e.g, sy.b + l * e.b};
            sc = {sc.r + c * e.r, sc.g + c * e.g, sc.b + c * e.b};
            qy += l * l;
            qc += c * c;
            qyc += l * c;
        }
    }
    sumY = sy;
    sumC = sc;
    squareY = qy;
    squareC = qc;
    squareYC = qyc;
}

void BestRun::spread(int x, int y, Rgb delta)
{
    const int left = x * widen_ - padX_, top = y - padTop_;
    const int kx0 = std::max(0, -left), kx1 = std::min(kw_, dw_ - left);
    const int ky0 = std::max(0, -top), ky1 = std::min(kh_, h_ - top);
    const float* kernel = kernelOf(x, y);
    if (pal_) {
        const Rgb luma = greyOf(delta), colour = delta - luma;
        const float* chroma = kernelOf(x, y, chroma_, foldedChroma_);
        for (int ky = ky0; ky < ky1; ++ky) {
            const size_t at = size_t(ky) * size_t(kw_);
            const size_t row = size_t(top + ky) * size_t(dw_) + size_t(left);
            for (int kx = kx0; kx < kx1; ++kx) {
                const float l = kernel[at + size_t(kx)], c = chroma[at + size_t(kx)];
                error_.r[row + size_t(kx)] += l * luma.r + c * colour.r;
                error_.g[row + size_t(kx)] += l * luma.g + c * colour.g;
                error_.b[row + size_t(kx)] += l * luma.b + c * colour.b;
            }
        }
        return;
    }
    for (int ky = ky0; ky < ky1; ++ky) {
        const float* k = &kernel[size_t(ky) * size_t(kw_)];
        const size_t row = size_t(top + ky) * size_t(dw_) + size_t(left);
        float* er = &error_.r[row];
        float* eg = &error_.g[row];
        float* eb = &error_.b[row];
        for (int kx = kx0; kx < kx1; ++kx) {
            er[kx] += k[kx] * delta.r;
            eg[kx] += k[kx] * delta.g;
            eb[kx] += k[kx] * delta.b;
        }
    }
}

int BestRun::bestChange(int x, int y, const ColourSet& set, float& gain) const
{
    const size_t i = size_t(y) * size_t(w_) + size_t(x);
    const int now = assigned_[i];
    Rgb sum, sumC;
    float square = 0, squareC = 0, squareYC = 0;
    if (pal_)
        palFootprint(x, y, sum, sumC, square, squareC, squareYC);
    else
        footprint(x, y, sum, square);
    const float pointNow = pointCost(palette_[now] - target_[i], i);
    const float isolation = isolationCost(i);
    const float stepWeight = smoothStep_ * smooth_[i];
    const float stepNow = stepWeight > 0 ? stepCost(x, y, now) : 0.0f;
    const int differingNow = differingNeighbours(x, y, now);
    const bool mustGo = !set.holds(now);
    int pick = now;
    gain = mustGo ? std::numeric_limits<float>::infinity() : 0.0f;
    for (int k = 0; k < set.count; ++k) {
        const int c = set.colours[size_t(k)];
        if (c == now)
            continue;
        const Rgb d = palette_[c] - palette_[now];
        float blurred = 0;
        if (pal_) {
            const Rgb luma = greyOf(d), colour = d - luma;
            blurred = 2 * (dot(luma, sum) + dot(colour, sumC)) + dot(luma, luma) * square +
                      dot(colour, colour) * squareC + 2 * dot(luma, colour) * squareYC;
        } else {
            blurred = 2 * dot(d, sum) + dot(d, d) * square;
        }
        const float g = blurred + pointCost(palette_[c] - target_[i], i) - pointNow +
                        isolation * float(differingNeighbours(x, y, c) - differingNow) +
                        (stepWeight > 0 ? stepWeight * (stepCost(x, y, c) - stepNow) : 0.0f);
        if (g < gain) {
            gain = g;
            pick = c;
        }
    }
    return pick;
}

int BestRun::directSearchPass()
{
    int changes = 0;
    for (int y = 0; y < h_ && !stopped_; ++y) {
        if (y % ch_ == 0 && !tick())
            break;
        for (int x = 0; x < w_; ++x) {
            float gain = 0;
            const ColourSet& set = setOf(x, y);
            const size_t i = size_t(y) * size_t(w_) + size_t(x);
            const int pick = bestChange(x, y, set, gain);
            if (pick != assigned_[i] && gain < -1e-3f) {
                spread(x, y, palette_[pick] - palette_[assigned_[i]]);
                assigned_[i] = uint8_t(pick);
                ++changes;
            }
        }
    }
    return changes;
}

// Each cell tries its next best sets: its pixels move into the other set where the blurred
// error says, and the set stays when the error went down.
void BestRun::tryAlternatives()
{
    const int keep = effort_.alternatives;
    for (int r = 0; r < rows_ && tick(); ++r)
        for (int c = 0; c < cols_; ++c) {
            const int left = c * cw_ * widen_ - padX_, top = r * ch_ - padTop_;
            const int x0 = std::max(0, left), x1 = std::min(dw_, (c + 1) * cw_ * widen_ + kw_ - widen_ - padX_);
            const int y0 = std::max(0, top), y1 = std::min(h_, (r + 1) * ch_ + kh_ - 1 - padTop_);
            ColourSet& current = chosen_[size_t(r * cols_ + c)];
            for (int a = 0; a < keep; ++a) {
                const ColourSet& other = alternatives_[size_t((r * cols_ + c) * keep + a)];
                if (other.count == 0)
                    break;
                // Save the cell's colours and the error around it.
                size_t s = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const size_t d = size_t(y) * size_t(dw_) + size_t(x);
                        savedError_[s++] = error_.r[d];
                        savedError_[s++] = error_.g[d];
                        savedError_[s++] = error_.b[d];
                    }
                size_t k = 0;
                for (int y = r * ch_; y < (r + 1) * ch_; ++y)
                    for (int x = c * cw_; x < (c + 1) * cw_; ++x)
                        savedColours_[k++] = assigned_[size_t(y) * size_t(w_) + size_t(x)];
                double total = 0;
                if (mode_ == DitherMode::Ordered) {
                    // The pattern of the other set in the cell: kept when the blurred error fell.
                    const double before = windowEnergy(x0, x1, y0, y1);
                    for (int y = r * ch_; y < (r + 1) * ch_; ++y)
                        for (int x = c * cw_; x < (c + 1) * cw_; ++x) {
                            const size_t i = size_t(y) * size_t(w_) + size_t(x);
                            const int pick = placedColour(x, y, other);
                            if (pick != assigned_[i]) {
                                spread(x, y, palette_[pick] - palette_[assigned_[i]]);
                                assigned_[i] = uint8_t(pick);
                            }
                        }
                    total = windowEnergy(x0, x1, y0, y1) - before;
                }
                for (int sweep = 0; sweep < (mode_ == DitherMode::Ordered ? 0 : 2); ++sweep)
                    for (int y = r * ch_; y < (r + 1) * ch_; ++y)
                        for (int x = c * cw_; x < (c + 1) * cw_; ++x) {
                            float gain = 0;
                            const size_t i = size_t(y) * size_t(w_) + size_t(x);
                            const int pick = bestChange(x, y, other, gain);
                            if (pick != assigned_[i] && (gain < 0 || !other.holds(assigned_[i]))) {
                                spread(x, y, palette_[pick] - palette_[assigned_[i]]);
                                assigned_[i] = uint8_t(pick);
                                total += gain;
                            }
                        }
                if (total < -1e-3) {
                    std::swap(current, alternatives_[size_t((r * cols_ + c) * keep + a)]);
                    continue;
                }
                s = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const size_t d = size_t(y) * size_t(dw_) + size_t(x);
                        error_.r[d] = savedError_[s++];
                        error_.g[d] = savedError_[s++];
                        error_.b[d] = savedError_[s++];
                    }
                k = 0;
                for (int y = r * ch_; y < (r + 1) * ch_; ++y)
                    for (int x = c * cw_; x < (c + 1) * cw_; ++x)
                        assigned_[size_t(y) * size_t(w_) + size_t(x)] = savedColours_[k++];
            }
        }
}

double BestRun::windowEnergy(int x0, int x1, int y0, int y1) const
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t d = size_t(y) * size_t(dw_) + size_t(x);
            sum += double(error_.r[d]) * error_.r[d] + double(error_.g[d]) * error_.g[d] +
                   double(error_.b[d]) * error_.b[d];
        }
    return sum;
}

void BestRun::writeResult()
{
    const ChipPalette& chip = *job_.chip;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            CellStats& cell = analysis_.cell(c, r);
            const ColourSet& set = chosen_[size_t(r * cols_ + c)];
            std::fill(cell.colours, cell.colours + 4, uint8_t(0xFF));
            for (int k = 0; k < set.count; ++k)
                cell.colours[k] = set.colours[size_t(k)];
            // A FLI row's set holds the background and the colour RAM colour first; its list
            // keeps each bit pair's place.
            uint8_t list[4];
            if (!colourRam_.empty() && fliBugColours(job_.lineMode, job_.fliBug, c, cols_, 0, list) == 0) {
                const int ram = colourRam_[size_t(r / linemode::kCharacterRows) * size_t(cols_) + size_t(c)];
                fliCellList(set.colours.data(), set.count, set.colours[0], ram, cell.colours);
            }
            int counts[kMaxColours] = {};
            for (int y = r * ch_; y < (r + 1) * ch_; ++y)
                for (int x = c * cw_; x < (c + 1) * cw_; ++x)
                    ++counts[assigned_[size_t(y) * size_t(w_) + size_t(x)]];
            for (int k = 0; k < 16; ++k)
                cell.colourCounts[k] = uint8_t(k < kMaxColours ? std::min(counts[k], 255) : 0);
        }
    for (int i = 0; i < w_ * h_; ++i) {
        const ChipColor& colour = chip.colours[assigned_[size_t(i)]];
        image_.yPlane[i] = colour.y;
        image_.uPlane[i] = colour.u;
        image_.vPlane[i] = colour.v;
    }
    analysis_.MarkColourLimited();
}

ColourLimitResult BestRun::run()
{
    setSize_ = job_.maxColours;
    mode_ = job_.dither;
    pal_ = job_.palScreen;
    if (mode_ == DitherMode::Diffusion && job_.strengthY <= 0 && job_.strengthU <= 0 && job_.strengthV <= 0)
        mode_ = DitherMode::None;
    const int pool = kMaxColours + 1;
    context_ = ch_ == 1 ? 1 : 0;
    const size_t judgedPixels = size_t(cw_) * size_t(ch_ + 2 * context_);
    scratch_.resize(size_t(std::max(1, std::min(threadsFor(job_.threads), rows_))));
    for (SetScratch& scratch : scratch_) {
        scratch.pairCost.resize(judgedPixels * size_t(pool) * size_t(pool));
        scratch.cellBlurred.resize(judgedPixels);
    }
    preparePalette();
    prepareTarget();
    prepareKernel();
    float kernelSquare = 0;
    for (float k : kernel_)
        kernelSquare += k * k;
    pointY_ = kPointWeight * weakness(job_.strengthY) * kernelSquare;
    pointU_ = kPointWeight * weakness(job_.strengthU) * kernelSquare;
    pointV_ = kPointWeight * weakness(job_.strengthV) * kernelSquare;
    isolation_ = kIsolationWeight * weakness(job_.strengthY) * kernelSquare;
    smoothY_ = kSmoothWeight * weakness(job_.strengthY) * kernelSquare;
    smoothIsolation_ = kIsolationWeight * weakness(job_.strengthY) * kernelSquare;
    smoothStep_ = kStepWeight * weakness(job_.strengthY) * kernelSquare;
    if (weakness(job_.strengthY) > 0)
        patternBand_ = kPatternBand / weakness(job_.strengthY);
    prepareSmoothness();
    const int cells = cols_ * rows_;
    savedError_.resize(size_t(cw_ * widen_ + kw_ - widen_) * size_t(ch_ + kh_ - 1) * 3);
    savedColours_.resize(size_t(cw_) * size_t(ch_));
    assigned_.assign(size_t(w_) * size_t(h_), 0);
    chosen_.assign(size_t(cells), ColourSet());
    const int keep = effort_.alternatives;
    alternatives_.assign(size_t(cells) * size_t(keep), ColourSet());
    // Every step goes through the rows of cells: the background's candidates, choosing the
    // sets, the diffusion, each direct search pass and each trial of the other sets.
    const bool searching = setSize_ == 4 && !(job_.background >= 0 && job_.background < colourCount_);
    const int backgrounds = searching ? int(std::count(usable_, usable_ + colourCount_, true)) : 0;
    const int rounds = effort_.rounds + 1;
    total_ = std::max(1, rows_ * (backgrounds + 2 + rounds * effort_.passes + (keep > 0 ? effort_.rounds : 0)));

    int shared = -1;
    if (setSize_ == 4)
        shared = searching ? searchBackground() : job_.background;
    if (stopped_)
        return ColourLimitResult::Cancelled;
    done_ = rows_ * backgrounds;
    // Two colours are few enough to try every pair of the palette.
    const int candidates = setSize_ == 2 ? colourCount_ : effort_.candidates;
    std::vector<std::vector<ColourSet>> ranked(scratch_.size(), std::vector<ColourSet>(size_t(keep) + 1));
    if (job_.lineMode == LineMode::Fli && setSize_ == 4) {
        chooseColourRam(shared);
        if (searching) {
            lineBackground_.assign(size_t(rows_), shared);
            searchLineBackgrounds();
        }
    }
    forEachItem(rows_, [&](int r, SetScratch& scratch) {
        std::vector<ColourSet>& best = ranked[size_t(&scratch - scratch_.data())];
        for (int c = 0; c < cols_; ++c) {
            int fixed[2];
            ColourSet forced;
            const int fixedCount =
                fixedColours(c, r, lineBackground_.empty() ? shared : lineBackground_[size_t(r)], fixed, forced);
            if (forced.count > 0) {
                chosen_[size_t(r * cols_ + c)] = forced;
                continue;   // no other set for it to try
            }
            chooseSets(c, r, fixed, fixedCount, candidates, best.data(), keep + 1, scratch);
            chosen_[size_t(r * cols_ + c)] = best[0];
            for (int a = 0; a < keep; ++a)
                alternatives_[size_t((r * cols_ + c) * keep + a)] =
                    best[size_t(a) + 1].count > 0 ? best[size_t(a) + 1] : ColourSet();
        }
        rowFinished(scratch);
    });
    if (stopped_)
        return ColourLimitResult::Cancelled;
    shareScreenRows(shared);
    if (mode_ != DitherMode::Diffusion) {
        // A regular pattern or plain colours: the blurred error's search would scatter them,
        // but a pattern's cell may still take one of its other sets.
        placeWithoutDiffusion();
        if (mode_ == DitherMode::Ordered && keep > 0) {
            measureError();
            tryAlternatives();
            if (stopped_)
                return ColourLimitResult::Cancelled;
        }
        writeResult();
        return ColourLimitResult::Done;
    }
    diffuse();
    measureError();
    if (!tick(rows_))
        return ColourLimitResult::Cancelled;

    // Rounds of direct search until it settles, each followed by the cells' other sets.
    for (int round = 0; round <= effort_.rounds; ++round) {
        const int before = done_;
        for (int p = 0; p < effort_.passes; ++p)
            if (directSearchPass() == 0 || stopped_)
                break;
        if (stopped_)
            return ColourLimitResult::Cancelled;
        done_ = before + rows_ * effort_.passes;   // a search that settled early skips its passes
        if (round == effort_.rounds || keep == 0)
            break;
        tryAlternatives();
        if (stopped_)
            return ColourLimitResult::Cancelled;
        measureError();   // the running sums drift a little; start the next passes exact
    }
    writeResult();
    return ColourLimitResult::Done;
}

} // namespace

ColourLimitResult bestColourLimit(const BestColourJob& job, ColourLimitHost& host, const BestColourEffort& effort)
{
    const ColourLimitResult check =
        colourLimitCheck(job.image, job.analysis, job.chip, job.chipIsTed, job.maxColours);
    if (check != ColourLimitResult::Done)
        return check;
    if (!job.chip->colours || job.chip->count < 2 || job.chip->count > kMaxColours)
        return ColourLimitResult::NothingToDo;
    // The working planes grow with the picture; a picture too large for them leaves it as it was.
    try {
        BestRun run(job, host, effort);
        return run.run();
    } catch (const std::bad_alloc&) {
        return ColourLimitResult::OutOfMemory;
    }
}
