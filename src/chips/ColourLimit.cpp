#include "chips/ColourLimit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cluster/CellSums.h"

namespace {

// Whether the job gives every cell its pair of colours.
bool pairGiven(const ColourLimitJob& job)
{
    return job.screenPair[0] >= 0 && job.screenPair[0] < 16 && job.screenPair[1] >= 0 && job.screenPair[1] < 16;
}

bool hasPlanes(const CYuvImage& image) { return image.yPlane && image.uPlane && image.vPlane; }

int listLength(const uint8_t colours[4])
{
    int k = 0;
    while (k < 4 && colours[k] != 0xFF)
        ++k;
    return k;
}

int sharedColours(const uint8_t mine[4], const uint8_t theirs[4])
{
    int shared = 0;
    for (int i = 0; i < 4 && mine[i] != 0xFF; ++i)
        for (int j = 0; j < 4; ++j)
            if (theirs[j] == mine[i]) {
                ++shared;
                break;
            }
    return shared;
}

int clampInt(int x, int lo, int hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Appends printf-style text to a fixed buffer, so the statistics cost a single string.
class TextBuffer {
public:
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (length_ >= sizeof buffer_ - 1)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer_ + length_, sizeof buffer_ - length_, format, args);
        va_end(args);
        if (n > 0)
            length_ = std::min(length_ + size_t(n), sizeof buffer_ - 1);
    }
    std::string text() const { return std::string(buffer_, length_); }

private:
    char buffer_[1024];
    size_t length_ = 0;
};

} // namespace

int colourBorderShift(int side)
{
    int shift = 0;
    while ((2 << shift) <= side)
        ++shift;
    return shift >= 7 ? -1 : shift;
}

int cellStatistics(const CYuvImage& image, CAnalysisData& analysis, int col, int row)
{
    if (col < 0 || row < 0 || col >= analysis.cols() || row >= analysis.rows() || !analysis.whole.cells)
        return 2;
    const int cw = analysis.cellW, ch = analysis.cellH;
    const int x0 = col * cw, y0 = row * ch;
    if (!hasPlanes(image) || cw < 1 || ch < 1 || x0 + cw > image.width || y0 + ch > image.height)
        return 2;
    CellStats& cell = analysis.cell(col, row);
    cell.reset();
    // The luma is held halved in a signed byte: below zero reads as black.
    const auto doubledLuma = [](uint8_t stored) {
        const int halved = int8_t(stored);
        return halved < 0 ? 0 : 2 * halved;
    };
    CellSums sums;
    NoTotals noTotals;
    const int first = image.index(x0, y0);
    sumPixels(image.yPlane + first, image.uPlane + first, image.vPlane + first, size_t(image.width), cw, ch,
              doubledLuma, UvOnly{}, sums, noTotals);
    addSums(cell, sums);
    const int8_t* yPlane = reinterpret_cast<const int8_t*>(image.yPlane);

    const float n = float(cw * ch);
    const float meanY = float(cell.y.sum) / n, meanU = float(cell.u.sum) / n, meanV = float(cell.v.sum) / n;
    float devY = 0, devU = 0, devV = 0;
    for (int y = y0; y < y0 + ch; ++y) {
        const int8_t* ys = yPlane + image.index(x0, y);
        const int8_t* us = image.uPlane + image.index(x0, y);
        const int8_t* vs = image.vPlane + image.index(x0, y);
        for (int x = 0; x < cw; ++x) {
            const float dy = float(2 * ys[x]) - meanY;
            const float du = float(us[x]) - meanU;
            const float dv = float(vs[x]) - meanV;
            devY += dy * dy;
            devU += du * du;
            devV += dv * dv;
        }
    }
    cell.y.deviation = devY;
    cell.u.deviation = devU;
    cell.v.deviation = devV;
    return 0;
}

uint32_t cellSignature(const CellStats& cell, int n)
{
    const float fn = float(n);
    const uint32_t meanY = uint32_t((cell.y.sum / n) >> 4) & 15;
    const uint32_t spreadY = uint32_t(std::min(15, int(std::sqrt(cell.y.deviation / fn) * 0.14)));
    const uint32_t meanU = uint32_t(clampInt(((cell.u.sum + n / 2) / n) >> 2, -16, 15)) & 31;
    const uint32_t spreadU = uint32_t(std::min(7, int(std::sqrt(cell.u.deviation / fn) * 0.16)));
    const uint32_t meanV = uint32_t(clampInt(((cell.v.sum + n / 2) / n) >> 2, -16, 15)) & 31;
    const uint32_t spreadV = uint32_t(std::min(7, int(std::sqrt(cell.v.deviation / fn) * 0.16)));
    return meanY << 20 | spreadY << 16 | meanU << 11 | spreadU << 8 | meanV << 3 | spreadV;
}

CacheCounts cacheCounts(const SubsetCache& cache)
{
    return CacheCounts{cache.recordCount, cache.signatureCount, cache.subsetCount, cache.estimatedBytes()};
}

std::string colourLimitStatistics(const ColourLimitCounters& c, const CacheCounts& before, const CacheCounts& now,
                                  int cols, int rows, int cellPixels)
{
    TextBuffer text;
    text.add("%i total palettes = %i old +%i new\r\n", now.records, before.records,
                      now.records - before.records);
    text.add("%i total YUV maps = %i old +%i new\r\n", now.signatures, before.signatures,
                      now.signatures - before.signatures);
    text.add("%i total chip maps = %i old +%i new\r\n", now.subsets, before.subsets,
                      now.subsets - before.subsets);
    if (c.chaosCount > 0)
        text.add("%i chaos calcs; %f average\r\n", c.chaosCount,
                          double(c.chaosSum / float(cellPixels) / float(c.chaosCount)));
    if (c.errorCount > 0)
        text.add("%i error calcs; %f average\r\n", c.errorCount,
                          double(std::sqrt(c.errorSum * 0.42857143f / float(c.errorCount))));
    const int cells = cols * rows;
    text.add("%i hard reductions (%2.2f%%)\r\n", c.hardReductions,
                      double(float(c.hardReductions) * 100.0f / float(cols) / float(rows)));
    const int allTrials = c.cachedTrials + c.otherTrials;
    text.add("%i trials = %2.1f per macroblock\r\n", allTrials,
                      double(float(allTrials) / float(cols) / float(rows)));
    if (cells - c.hardReductions != 0)
        text.add("%2.1f trials / easy", double(float(c.cachedTrials) / float(cells - c.hardReductions)));
    if (c.hardReductions != 0)
        text.add(",\t%2.1f (additional) trials / hard", double(float(c.otherTrials) / float(c.hardReductions)));
    text.add("\r\n");
    text.add("%3.1fMiB total RAM = %3.1fMiB old + %ikiB new", double(now.bytes) / 1048576.0,
                      double(before.bytes) / 1048576.0, int((now.bytes - before.bytes) >> 10));
    return text.text();
}

ColourLimitResult colourLimitCheck(const CYuvImage* image, const CAnalysisData* analysis, const ChipPalette* chip,
                                   bool chipIsTed, int maxColours)
{
    if (!image || !analysis || !chip)
        return ColourLimitResult::NothingToDo;
    if (analysis->state < AnalysisComplete || !image->valid || !hasPlanes(*image))
        return ColourLimitResult::NothingToDo;
    const int cw = analysis->cellW, ch = analysis->cellH;
    if (analysis->rows() * ch != image->height || analysis->cols() * cw != image->width || cw < 1 || ch < 1)
        return ColourLimitResult::GridMismatch;
    if (chipIsTed)
        return ColourLimitResult::TedNotSupported;
    if (maxColours < 2 || maxColours > 4)
        return ColourLimitResult::BadMaxColours;
    return ColourLimitResult::Done;
}

ColourLimitResult colourLimitCheck(const ColourLimitJob& job)
{
    if (!job.cache)
        return ColourLimitResult::NothingToDo;
    return colourLimitCheck(job.image, job.analysis, job.chip, job.chipIsTed, job.maxColours);
}

namespace {

// The working objects of one run, allocated once.
class ColourLimitRun {
public:
    ColourLimitRun(const ColourLimitJob& job, ColourLimitHost& host) : job_(job), host_(host) {}
    ColourLimitResult run();
    ColourLimitCounters counters;

private:
    ColourLimitResult passOne();
    ColourLimitResult passTwo();
    ColourLimitResult placeChosenColours();
    void fitBackground(CellStats& record, const PixelRect& source, const PixelRect& inner, uint8_t* histogram);
    void chooseColourRam(bool searchBackgrounds);
    void fitCharacterColours(CellStats& record, int col, int row, const PixelRect& source, const PixelRect& inner,
                             uint8_t* histogram);
    int ditherCell(const PixelRect& source, const PixelRect& inner, const uint8_t* list, int k, uint8_t* histogram);

    const ColourLimitJob& job_;
    ColourLimitHost& host_;
    CYuvImage workingCopy_;
    CYuvImage cellImage_;
    CAnalysisData scratch_;
    Ditherer ditherer_;
    CellWork work_;
    int cols_ = 0, rows_ = 0, cw_ = 0, ch_ = 0, n_ = 0;
    int lw_ = 0, lh_ = 0;
    // FLI: each raster line's background (one shared unless searched) and each character's
    // colour RAM colour.
    int backgroundOf(int row) const { return lineBackgrounds_.empty() ? lineBackground_ : lineBackgrounds_[size_t(row)]; }
    bool fli_ = false;
    int lineBackground_ = 0;
    std::vector<int> lineBackgrounds_;
    std::vector<uint8_t> colourRam_;
};

ColourLimitResult ColourLimitRun::run()
{
    const ColourLimitResult check = colourLimitCheck(job_);
    if (check != ColourLimitResult::Done)
        return check;
    CYuvImage& image = *job_.image;
    CAnalysisData& analysis = *job_.analysis;
    cols_ = analysis.cols();
    rows_ = analysis.rows();
    cw_ = analysis.cellW;
    ch_ = analysis.cellH;
    const int m = job_.maxColours;

    if (!scratch_.Allocate(cols_, rows_, cw_, ch_))
        return ColourLimitResult::OutOfMemory;
    workingCopy_.CopyFrom(image);
    if (!workingCopy_.valid || !cellImage_.Allocate(cw_ + 1, ch_ + 1))
        return ColourLimitResult::OutOfMemory;
    cellImage_.MarkValid();
    if (ditherer_.init(&workingCopy_, job_.chip, job_.strengthY, job_.strengthU, job_.strengthV) != 0)
        return ColourLimitResult::Stopped;
    ditherer_.halveLuma();

    n_ = cw_ * ch_;
    lw_ = colourBorderShift(cw_);
    lh_ = colourBorderShift(ch_);
    work_.picture = &workingCopy_;
    work_.cellImage = &cellImage_;
    work_.ditherer = &ditherer_;
    work_.chip = job_.chip;
    work_.cache = job_.cache;
    work_.counters = &counters;
    work_.maxColours = m;
    work_.cellW = cw_;
    work_.cellH = ch_;

    fli_ = job_.lineMode == LineMode::Fli && m == 4;
    const bool given = job_.background >= 0 && job_.background < 16;
    lineBackground_ = given ? job_.background : 0;
    if (fli_)
        chooseColourRam(!given);

    const CacheCounts before = cacheCounts(*job_.cache);
    analysis.ClearColourCounts();
    const ColourLimitResult first = passOne();
    if (first != ColourLimitResult::Done)
        return first;
    host_.passOneDone(workingCopy_, colourLimitStatistics(counters, before, cacheCounts(*job_.cache), cols_,
                                                          rows_, n_));
    return passTwo();
}

ColourLimitResult ColourLimitRun::passOne()
{
    CAnalysisData& analysis = *job_.analysis;
    SubsetCache& cache = *job_.cache;
    const int m = job_.maxColours;
    const PixelRect inner{1, 1, cw_ + 1, ch_ + 1};
    ditherer_.image = &cellImage_;
    uint8_t histogram[16];
    const SharedRows shared = sharedScreenRows(job_.lineMode, rows_);
    for (int r = rows_ - 1; r >= 0; --r) {
        for (int c = cols_ - 1; c >= 0; --c) {
            const int x0 = c * cw_, y0 = r * ch_;
            const PixelRect source{x0, y0, x0 + cw_, y0 + ch_};
            cellStatistics(workingCopy_, scratch_, c, r);
            CellStats record = scratch_.cell(c, r);
            // The columns the display cannot colour show only what it gives them.
            uint8_t fixed[4];
            int k = fliBugColours(job_.lineMode, job_.fliBug, c, cols_, backgroundOf(r), fixed);
            if (k == 0 && shared.holds(r) && r < shared.last) {
                // The screen colours of the group's lowest row, chosen first, with this line's own
                // background.
                std::memcpy(fixed, analysis.cell(c, shared.last).colours, sizeof fixed);
                k = listLength(fixed);
                if (fli_)
                    fixed[0] = uint8_t(backgroundOf(r));
            }
            if (k > 0) {
                ditherCell(source, inner, fixed, k, histogram);
                std::memcpy(record.colours, fixed, sizeof record.colours);
                std::memcpy(record.colourCounts, histogram, sizeof record.colourCounts);
                copyCell(workingCopy_, cellImage_, inner, x0, y0, lw_, lh_, lw_, lh_);
                analysis.cell(c, r) = record;
                continue;
            }
            const uint32_t signature = cellSignature(record, n_);
            if (!cache.newSlot(*job_.chip))
                return ColourLimitResult::Stopped;
            const int first = cache.lowerBoundBySignature(signature, -1);

            // Sets that served cells of this signature before.
            int best = -1, lastTried = -1;
            float bestErr = 0;
            for (int e = first; e < cache.signatureCount && cache.bySignature[e].signature == signature; ++e) {
                ChipPalette& known = cache.records[cache.bySignature[e].record];
                if (known.subsetCount > m || !known.table)
                    continue;
                copyCell(cellImage_, workingCopy_, source, 1, 1, -1, -1, -1, -1);
                clearBorder(cellImage_, inner, true, true);
                ditherer_.palette = &known;
                const int cost = ditherer_.ditherRect(inner, true, true, histogram, 0, 0, nullptr);
                ++counters.cachedTrials;
                float err = float(cost) / float(n_);
                int unused = 0;
                for (int b = 4 - m; b < 4; ++b)
                    unused += histogram[known.subset[b] & 15] == 0;
                if (unused >= 2 || (unused == 1 && err > 2450))
                    err = 1e30f;
                if (best < 0 || err <= bestErr) {
                    best = e;
                    bestErr = err;
                }
                lastTried = e;
            }

            if (best >= 0 && bestErr < 4900) {
                ChipPalette& chosen = cache.records[cache.bySignature[best].record];
                if (best != lastTried) {
                    copyCell(cellImage_, workingCopy_, source, 1, 1, -1, -1, -1, -1);
                    clearBorder(cellImage_, inner, true, true);
                    ditherer_.palette = &chosen;
                    ditherer_.ditherRect(inner, true, true, histogram, 0, 0, nullptr);
                    ++counters.otherTrials;
                }
                std::memset(record.colours, 0xFF, sizeof record.colours);
                const int d = std::clamp<int>(chosen.subsetCount, 1, 4);
                int k = 0;
                for (int b = 4 - d; b < 4; ++b)
                    if (histogram[chosen.subset[b] & 15] != 0)
                        record.colours[k++] = chosen.subset[b];
                std::memcpy(record.colourCounts, histogram, sizeof histogram);
                counters.errorSum += bestErr;
                ++counters.errorCount;
            } else {
                CellChoice choice;
                const CellOutcome outcome = reduceCell(work_, c, r, record, signature, first, choice);
                if (outcome == CellOutcome::Stopped)
                    return ColourLimitResult::Stopped;
                if (outcome == CellOutcome::OutOfMemory)
                    return ColourLimitResult::OutOfIndexMemory;
                std::memcpy(record.colours, choice.colours, sizeof record.colours);
                std::memcpy(record.colourCounts, choice.histogram, sizeof record.colourCounts);
            }

            if (fli_)
                fitCharacterColours(record, c, r, source, inner, histogram);
            else if (job_.background >= 0 && job_.background < 16 && m == 4)
                fitBackground(record, source, inner, histogram);
            if (pairGiven(job_) && m == 2) {
                const uint8_t pair[4] = {uint8_t(job_.screenPair[0]), uint8_t(job_.screenPair[1]), 0xFF, 0xFF};
                ditherCell(source, inner, pair, 2, histogram);
                std::memcpy(record.colours, pair, sizeof record.colours);
                std::memcpy(record.colourCounts, histogram, sizeof record.colourCounts);
            }

            // The error that left the cell reaches the cells to its left and above.
            copyCell(workingCopy_, cellImage_, inner, x0, y0, lw_, lh_, lw_, lh_);
            analysis.cell(c, r) = record;
        }
        if (!host_.progress(rows_ - r, 2 * rows_))
            return ColourLimitResult::Cancelled;
    }
    return ColourLimitResult::Done;
}

// One trial of a cell with the whole chip palette limited to list; returns its cost.
int ColourLimitRun::ditherCell(const PixelRect& source, const PixelRect& inner, const uint8_t* list, int k,
                               uint8_t* histogram)
{
    copyCell(cellImage_, workingCopy_, source, 1, 1, -1, -1, -1, -1);
    clearBorder(cellImage_, inner, true, true);
    job_.chip->subsetCount = 0;
    ditherer_.palette = job_.chip;
    ++counters.otherTrials;
    return ditherer_.ditherRect(inner, true, true, histogram, 0, k, list);
}

// The shared background goes first in the cell's list. A full list without it gives up the
// colour whose place the background takes with the lowest cost.
void ColourLimitRun::fitBackground(CellStats& record, const PixelRect& source, const PixelRect& inner,
                                   uint8_t* histogram)
{
    const uint8_t background = uint8_t(job_.background);
    uint8_t others[4];
    int k = 0;
    for (int i = 0; i < 4 && record.colours[i] != 0xFF; ++i)
        if (record.colours[i] != background)
            others[k++] = record.colours[i];
    const bool present = k < listLength(record.colours);
    uint8_t list[4] = {background, 0xFF, 0xFF, 0xFF};
    if (present || k < 4) {
        std::memcpy(list + 1, others, size_t(k));
    } else {
        int bestDrop = 0, bestCost = 0;
        for (int drop = 0; drop < 4; ++drop) {
            for (int i = 0, j = 1; i < 4; ++i)
                if (i != drop)
                    list[j++] = others[i];
            const int cost = ditherCell(source, inner, list, 4, histogram);
            if (drop == 0 || cost < bestCost) {
                bestDrop = drop;
                bestCost = cost;
            }
        }
        for (int i = 0, j = 1; i < 4; ++i)
            if (i != bestDrop)
                list[j++] = others[i];
        k = 3;
    }
    std::memcpy(record.colours, list, sizeof record.colours);
    if (present)
        return;   // the dither already had it: nothing changes but the order
    ditherCell(source, inner, list, k + 1, histogram);
    std::memcpy(record.colourCounts, histogram, sizeof record.colourCounts);
}

// Each character's colour RAM colour, from the picture as it was given; with the backgrounds
// searched, each raster line's background too, the two chosen in turn.
void ColourLimitRun::chooseColourRam(bool searchBackgrounds)
{
    const CYuvImage& image = *job_.image;
    const ChipPalette& chip = *job_.chip;
    const int w = image.width, h = image.height;
    std::vector<float> cost(size_t(w) * size_t(h) * linemode::kColours, 1e30f);
    bool usable[linemode::kColours] = {};
    const int colours = std::min<int>(chip.count, linemode::kColours);
    for (int k = 0; k < colours; ++k)
        usable[k] = true;
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < colours; ++k) {
            const float dy = float(image.yPlane[i]) - float(chip.colours[k].y);
            const float du = float(image.uPlane[i]) - float(chip.colours[k].u);
            const float dv = float(image.vPlane[i]) - float(chip.colours[k].v);
            float& c = cost[size_t(i) * linemode::kColours + size_t(k)];
            if (!searchBackgrounds) {
                c = 2 * dy * dy + du * du + dv * dv;
                continue;
            }
            // A background fills the blank columns alone: judged as the screen shows it, in RGB,
            // so that a hue of about the right brightness does not stand in for a grey.
            const float dr = dy + 1.402f * dv, dg = dy - 0.714f * dv - 0.343f * du, db = dy + 1.771f * du;
            c = dr * dr + dg * dg + db * db;
        }
    if (!searchBackgrounds) {
        colourRam_ = ::chooseColourRam(cost, cols_, rows_, lineBackground_, usable);
        return;
    }
    constexpr int kRounds = 2;
    colourRam_ = ::chooseColourRam(cost, cols_, rows_, kNoBackground, usable);
    for (int round = 0; round < kRounds; ++round) {
        lineBackgrounds_ = chooseLineBackgrounds(cost, cols_, rows_, colourRam_, job_.fliBug, usable);
        colourRam_ = ::chooseColourRam(cost, cols_, rows_, lineBackgrounds_, usable);
    }
}

// A FLI cell keeps the background and its character's colour RAM colour; of the others it chose,
// the two that dither its pixels best stay.
void ColourLimitRun::fitCharacterColours(CellStats& record, int col, int row, const PixelRect& source,
                                         const PixelRect& inner, uint8_t* histogram)
{
    const int ram = colourRam_[size_t(row / linemode::kCharacterRows) * size_t(cols_) + size_t(col)];
    const int background = backgroundOf(row);
    uint8_t others[4];
    int k = 0;
    for (int i = 0; i < 4 && record.colours[i] != 0xFF; ++i)
        if (record.colours[i] != background && record.colours[i] != ram)
            others[k++] = record.colours[i];
    uint8_t list[4], best[4];
    fliCellList(others, std::min(k, 2), background, ram, best);
    if (k > 2) {
        int bestCost = -1;
        for (int a = 0; a < k; ++a)
            for (int b = a + 1; b < k; ++b) {
                const uint8_t pair[2] = {others[a], others[b]};
                fliCellList(pair, 2, background, ram, list);
                const int cost = ditherCell(source, inner, list, 4, histogram);
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    std::memcpy(best, list, sizeof best);
                }
            }
    }
    std::memcpy(record.colours, best, sizeof record.colours);
    ditherCell(source, inner, best, 4, histogram);
    std::memcpy(record.colourCounts, histogram, sizeof record.colourCounts);
}

ColourLimitResult ColourLimitRun::passTwo()
{
    CYuvImage& image = *job_.image;
    CAnalysisData& analysis = *job_.analysis;
    SubsetCache& cache = *job_.cache;
    ChipPalette& chip = *job_.chip;
    if (job_.dither != DitherMode::Diffusion)
        return placeChosenColours();
    // The one slot pass 2 reuses for every cell: make sure of it before the image changes.
    if (!cache.newSlot(chip))
        return ColourLimitResult::Stopped;
    if (ditherer_.init(&image, &chip, job_.strengthY, job_.strengthU, job_.strengthV) != 0)
        return ColourLimitResult::Stopped;
    ditherer_.halveLuma();
    ditherer_.image = &cellImage_;

    const PixelRect inner{1, 1, cw_ + 1, ch_ + 1};
    uint8_t histogram[16];
    for (int r = rows_ - 1; r >= 0; --r) {
        for (int c = cols_ - 1; c >= 0; --c) {
            const int x0 = c * cw_, y0 = r * ch_;
            const CellStats& cell = analysis.cell(c, r);
            const int k = listLength(cell.colours);
            ChipPalette* slot = cache.newSlot(chip);
            ChipPalette* palette = &chip;
            const uint8_t* list = k > 0 ? cell.colours : nullptr;
            if (slot && k > 0) {
                Ditherer::sortSubset(slot->subset, 4, cell.colours, k);
                const int known = cache.findSubset(subsetKey(slot->subset));
                if (known >= 0) {
                    slot->table = cache.records[known].table;
                    palette = slot;
                    list = nullptr;
                }
            }
            palette->subsetCount = 0;
            copyCell(cellImage_, image, PixelRect{x0, y0, x0 + cw_, y0 + ch_}, 1, 1, -1, -1, -1, -1);
            clearBorder(cellImage_, inner, true, true);
            ditherer_.palette = palette;
            ditherer_.ditherRect(inner, true, true, histogram, 0, list ? k : 0, list);

            int yLeft = cw_ > 1 ? 1 : 0, uvLeft = lw_;
            int yTop = ch_ > 1 ? 1 : 0, uvTop = lh_;
            if (c > 0 && sharedColours(cell.colours, analysis.cell(c - 1, r).colours) >= 2)
                yLeft = uvLeft = 0;
            if (r > 0 && sharedColours(cell.colours, analysis.cell(c, r - 1).colours) >= 2)
                yTop = uvTop = 0;
            copyCell(image, cellImage_, inner, x0, y0, yLeft, yTop, uvLeft, uvTop);
        }
        host_.progress(2 * rows_ - r, 2 * rows_);
    }
    analysis.MarkColourLimited();
    return ColourLimitResult::Done;
}

// Pass 2 without diffusion: each cell's pixels as they stand, placed among its colours.
ColourLimitResult ColourLimitRun::placeChosenColours()
{
    CYuvImage& image = *job_.image;
    CAnalysisData& analysis = *job_.analysis;
    for (int r = rows_ - 1; r >= 0; --r) {
        for (int c = cols_ - 1; c >= 0; --c) {
            CellStats& cell = analysis.cell(c, r);
            const PixelRect rect{c * cw_, r * ch_, (c + 1) * cw_, (r + 1) * ch_};
            placeWithinList(image, rect, job_.chip->colours, cell.colours, listLength(cell.colours), job_.dither,
                            cell.colourCounts);
        }
        host_.progress(2 * rows_ - r, 2 * rows_);
    }
    analysis.MarkColourLimited();
    return ColourLimitResult::Done;
}

} // namespace

ColourLimitResult colourLimit(const ColourLimitJob& job, ColourLimitHost& host, ColourLimitCounters* countersOut)
{
    ColourLimitRun run(job, host);
    const ColourLimitResult result = run.run();
    if (countersOut)
        *countersOut = run.counters;
    return result;
}
