#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "chips/CellCopy.h"
#include "palette/ChipPalette.h"
#include "chips/Ditherer.h"
#include "chips/ReduceCell.h"
#include "chips/SubsetCache.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

// One cell as the colour limit sees it: a picture of a single cell, luma halved, and the
// working objects of a reduction.
class CellBench {
public:
    CellBench(int cellW, int cellH, int maxColours, float strength = 0.8f)
        : chip(chips[VideoChip::VIC2]), strength_(strength)
    {
        chips.load(VideoChip::VIC2);
        testsupport::fillImage(picture, cellW, cellH, 0, 0, 0);
        cellImage.Allocate(cellW + 1, cellH + 1);
        cellImage.valid = 1;
        work.picture = &picture;
        work.cellImage = &cellImage;
        work.ditherer = &ditherer;
        work.chip = &chip;
        work.cache = &cache;
        work.counters = &counters;
        work.maxColours = maxColours;
        work.cellW = cellW;
        work.cellH = cellH;
    }

    void paint(const std::function<int(int, int)>& colourAt)
    {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const ChipColor& c = chip.colours[colourAt(x, y)];
                const int i = picture.index(x, y);
                picture.yPlane[i] = c.y;
                picture.uPlane[i] = c.u;
                picture.vPlane[i] = c.v;
            }
    }
    void paintRandom(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> luma(0, 255), chroma(-60, 60);
        for (int i = 0; i < picture.width * picture.height; ++i) {
            picture.yPlane[i] = uint8_t(luma(rng));
            picture.uPlane[i] = int8_t(chroma(rng));
            picture.vPlane[i] = int8_t(chroma(rng));
        }
    }

    // Statistics of the halved picture at full luma scale, as the colour limit measures them.
    CellStats stats() const
    {
        CellStats s{};
        s.y.min = 255;
        s.y.max = 0;
        const int n = picture.width * picture.height;
        for (int i = 0; i < n; ++i) {
            const int ys = int8_t(picture.yPlane[i]);
            const int luma = ys < 0 ? 0 : 2 * ys;
            s.y.min = uint8_t(std::min<int>(s.y.min, luma));
            s.y.max = uint8_t(std::max<int>(s.y.max, luma));
            s.y.sum = uint16_t(s.y.sum + luma);
        }
        const float mean = float(s.y.sum) / float(n);
        for (int i = 0; i < n; ++i) {
            const float d = float(2 * int8_t(picture.yPlane[i])) - mean;
            s.y.deviation += d * d;
        }
        return s;
    }

    CellOutcome reduce(CellChoice& choice, uint32_t signature = 0x5A5A5)
    {
        EXPECT_EQ(ditherer.init(&picture, &chip, strength_, strength_, strength_), 0);
        ditherer.halveLuma();
        ditherer.image = &cellImage;
        const CellStats s = stats();
        return reduceCell(work, 0, 0, s, signature, cache.lowerBoundBySignature(signature, -1), choice);
    }

    // Pixel counts of the cell image's palette colours (-1 for a pixel that is none).
    std::vector<int> countCellPixels() const
    {
        std::vector<int> counts(17, 0);
        for (int y = 1; y < cellImage.height; ++y)
            for (int x = 1; x < cellImage.width; ++x) {
                const int i = cellImage.index(x, y);
                int found = 16;
                for (int c = 0; c < 16; ++c)
                    if (chip.colours[c].y == cellImage.yPlane[i] && chip.colours[c].u == cellImage.uPlane[i] &&
                        chip.colours[c].v == cellImage.vPlane[i])
                        found = c;
                ++counts[found];
            }
        return counts;
    }

    ChipPalettes chips;
    ChipPalette& chip;
    SubsetCache cache;
    CYuvImage picture, cellImage;
    Ditherer ditherer;
    ColourLimitCounters counters;
    CellWork work;

private:
    float strength_;
};

std::vector<int> coloursOf(const CellChoice& c)
{
    std::vector<int> v;
    for (uint8_t b : c.colours)
        if (b != 0xFF)
            v.push_back(b);
    return v;
}

// The checks every reduction must pass: at most M colours in descending order, padded with
// 0xFF; the counts are those of the cell image's pixels; the set is in the cache.
void expectConsistent(CellBench& bench, const CellChoice& choice, int m)
{
    const std::vector<int> colours = coloursOf(choice);
    ASSERT_GE(colours.size(), 1u);
    ASSERT_LE(int(colours.size()), m);
    for (size_t i = colours.size(); i < 4; ++i)
        EXPECT_EQ(choice.colours[i], 0xFF);
    EXPECT_TRUE(std::is_sorted(colours.rbegin(), colours.rend()));
    const std::vector<int> pixels = bench.countCellPixels();
    EXPECT_EQ(pixels[16], 0) << "a pixel that is no palette colour";
    int total = 0;
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(int(choice.histogram[c]), std::min(pixels[c], 255)) << "colour " << c;
        const bool listed = std::find(colours.begin(), colours.end(), c) != colours.end();
        EXPECT_EQ(listed, pixels[c] > 0) << "colour " << c;
        total += pixels[c];
    }
    EXPECT_EQ(total, bench.picture.width * bench.picture.height);
    if (colours.size() > 1) {
        uint8_t subset[4];
        std::vector<uint8_t> bytes(colours.begin(), colours.end());
        Ditherer::sortSubset(subset, 4, bytes.data(), int(bytes.size()));
        const int record = bench.cache.findSubset(subsetKey(subset));
        ASSERT_GE(record, 0);
        const ChipPalette& r = bench.cache.records[record];
        for (int p = 0; p < kNearestTableSize; ++p)
            ASSERT_TRUE(std::find(colours.begin(), colours.end(), r.table[p]) != colours.end()) << p;
    }
}

TEST(ReduceCell, CellWithinMColoursIsAcceptedAtOnce)
{
    CellBench bench(8, 8, 2);
    bench.paint([](int x, int) { return x < 4 ? 0 : 1; });
    CellChoice choice;
    ASSERT_EQ(bench.reduce(choice, 0x777), CellOutcome::Done);
    EXPECT_EQ(coloursOf(choice), (std::vector<int>{1, 0}));
    EXPECT_EQ(choice.histogram[0], 32);
    EXPECT_EQ(choice.histogram[1], 32);
    EXPECT_EQ(bench.counters.otherTrials, 1);
    EXPECT_EQ(bench.counters.hardReductions, 0);
    EXPECT_EQ(bench.counters.chaosCount, 1);
    EXPECT_EQ(bench.counters.errorCount, 1);
    // Remembered for its signature through the chip's subset bytes.
    ASSERT_EQ(bench.cache.recordCount, 1);
    const ChipPalette& r = bench.cache.records[0];
    EXPECT_EQ(std::vector<uint8_t>(r.subset, r.subset + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(bench.cache.bySignature[0].signature, 0x777u);
    expectConsistent(bench, choice, 2);
}

TEST(ReduceCell, SingleColourCellOf256PixelsKeepsItsCount)
{
    CellBench bench(16, 16, 3);
    bench.paint([](int, int) { return 6; });
    CellChoice choice;
    ASSERT_EQ(bench.reduce(choice), CellOutcome::Done);
    EXPECT_EQ(coloursOf(choice), (std::vector<int>{6}));
    EXPECT_EQ(choice.histogram[6], 255);   // saturated, not wrapped to 0
    EXPECT_EQ(bench.cache.recordCount, 0);   // one colour is not worth remembering
    EXPECT_EQ(bench.counters.hardReductions, 0);
}

// Black, grey 12 and white: for M = 2 the partner of each used colour must span the cell's
// luma (0..254 here), so black pairs only with white, white only with the dark 6 and 9, and
// grey 12 with nothing; with the full dither and the final pair that makes five dithers.
TEST(ReduceCell, TwoColoursTryOnlyPartnersThatSpanTheCell)
{
    CellBench bench(8, 8, 2);
    bench.paint([](int, int y) { return y < 3 ? 0 : (y < 6 ? 12 : 1); });
    CellChoice choice;
    ASSERT_EQ(bench.reduce(choice), CellOutcome::Done);
    EXPECT_EQ(bench.counters.otherTrials, 5);
    EXPECT_EQ(bench.counters.hardReductions, 1);
    EXPECT_EQ(coloursOf(choice), (std::vector<int>{1, 0}));
    expectConsistent(bench, choice, 2);
}

// Four greys for M = 3, without error diffusion: 11 and 15 lie between black and white and
// are the two candidates of the removal round; 11 goes (the tie with 15 keeps the candidate
// seen first), then two colours nearest the mean stay and the third is searched among the
// other 14 chip colours: 1 + 2 + 1 + 14 + 1 dithers.
TEST(ReduceCell, FourGreysGoThroughOneRemovalRoundAndTheRefinement)
{
    CellBench bench(8, 8, 3, 0.0f);
    bench.paint([](int x, int) { return x < 2 ? 0 : (x < 4 ? 11 : (x < 6 ? 15 : 1)); });
    CellChoice choice;
    ASSERT_EQ(bench.reduce(choice), CellOutcome::Done);
    EXPECT_EQ(coloursOf(choice).size(), 3u);
    EXPECT_EQ(bench.counters.otherTrials, 19);
    EXPECT_EQ(bench.counters.hardReductions, 1);
    expectConsistent(bench, choice, 3);
}

struct RandomCell {
    int cellW, cellH, m;
    unsigned seed;
};

void PrintTo(const RandomCell& c, std::ostream* os)
{
    *os << c.cellW << "x" << c.cellH << " M " << c.m << " seed " << c.seed;
}

class ReduceRandomCell : public testing::TestWithParam<RandomCell> {};

TEST_P(ReduceRandomCell, KeepsAtMostMColoursThatAgreeWithThePixels)
{
    const RandomCell& p = GetParam();
    CellBench bench(p.cellW, p.cellH, p.m);
    bench.paintRandom(p.seed);
    CellChoice choice;
    ASSERT_EQ(bench.reduce(choice), CellOutcome::Done);
    expectConsistent(bench, choice, p.m);
    EXPECT_EQ(bench.counters.chaosCount, 1);
    if (bench.counters.hardReductions == 1) {
        EXPECT_GT(bench.counters.otherTrials, 2);
    } else {
        EXPECT_EQ(bench.counters.otherTrials, 1);
    }

    // The same cell again gives the same colours.
    CellBench again(p.cellW, p.cellH, p.m);
    again.paintRandom(p.seed);
    CellChoice second;
    ASSERT_EQ(again.reduce(second), CellOutcome::Done);
    EXPECT_EQ(coloursOf(second), coloursOf(choice));
}

INSTANTIATE_TEST_SUITE_P(ReduceCell, ReduceRandomCell,
                         testing::Values(RandomCell{8, 8, 2, 1}, RandomCell{8, 8, 2, 2}, RandomCell{8, 8, 3, 3},
                                         RandomCell{8, 8, 3, 4}, RandomCell{8, 8, 4, 5}, RandomCell{8, 8, 4, 6},
                                         RandomCell{4, 8, 3, 7}, RandomCell{4, 8, 4, 8}, RandomCell{16, 16, 2, 9},
                                         RandomCell{16, 16, 4, 10}, RandomCell{1, 2, 2, 11}, RandomCell{2, 1, 3, 12}));

// Removal decisions on hand-picked VIC-II colours (used colours in descending index).
struct RemovalCase {
    const char* rule;
    std::vector<uint8_t> used;
    int m;
    int candidate;   // position in used
    bool decides;
    RemovalDecision decision;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.rule; }

class Removal : public testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, DecidesByTheRules)
{
    ChipPalettes chips;
    chips.load(VideoChip::VIC2);
    const RemovalCase& c = GetParam();
    RemovalDecision d;
    const bool decided = findRemoval(chips[VideoChip::VIC2].colours, c.used.data(), int(c.used.size()), c.m,
                                     c.candidate, d);
    ASSERT_EQ(decided, c.decides) << c.rule;
    if (decided) {
        EXPECT_EQ(d.first, c.decision.first) << c.rule;
        EXPECT_EQ(d.second, c.decision.second) << c.rule;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReduceCell, Removal,
    testing::Values(
        // Grey 12 lies between black and grey 15 in U, V and luma.
        RemovalCase{"between in luma", {15, 12, 0}, 3, 1, true, {1, -1}},
        // Grey 12 between the opposite chromatic 6 and 7 (both chromatic, as a grey needs).
        RemovalCase{"grey between two chromatic colours", {12, 7, 6}, 3, 0, true, {0, -1}},
        // Chromatic 14 is outside every box of the greys.
        RemovalCase{"outside the chroma box", {14, 12, 0}, 3, 0, false, {}},
        // Grey 12 between black and the chromatic 14: a grey and a chromatic colour do not pair.
        RemovalCase{"grey with a grey and a chromatic pair", {14, 12, 0}, 3, 1, false, {}},
        // Grey 11 is between 4 and 13 in chroma but darker than both; black beyond it supports.
        RemovalCase{"supported by a grey beyond", {13, 11, 4, 0}, 3, 1, true, {1, -1}},
        RemovalCase{"no support", {13, 11, 4}, 3, 1, false, {}},
        // 8 lies in the chroma box of 2 and 9 but is brighter; black mirrors it through them.
        RemovalCase{"mirror colour replaces the pair", {11, 9, 8, 2, 0}, 3, 2, true, {3, 1}},
        // The same needs K - 2 >= M.
        RemovalCase{"mirror needs enough colours left", {11, 9, 8, 2, 0}, 4, 2, false, {}},
        // Black and white are extremes: nothing removes them.
        RemovalCase{"an extreme stays", {15, 12, 1, 0}, 3, 3, false, {}}));

TEST(ReduceCell, ScoreRewardsBalancedTrialsAndRefusesTooFewColours)
{
    uint8_t h[16] = {};
    // M = 3, two colours of 32: mean 32, imbalance 0 + 64/3 = 21.
    h[0] = 32;
    h[5] = 32;
    EXPECT_FLOAT_EQ(scoreTrial(h, 10.0f, 64, 3), 10.0f * (1 + 21.0f / 64));
    // M = 4 with two colours: too few.
    EXPECT_EQ(scoreTrial(h, 10.0f, 64, 4), 1e30f);
    // M = 2, 40 and 24: imbalance 16 weighed by 0.05.
    h[0] = 40;
    h[5] = 24;
    EXPECT_FLOAT_EQ(scoreTrial(h, 10.0f, 64, 2), 10.0f * (1 + 16 * 0.05f / 64));
    // M = 3, three colours 30, 20, 14: mean 21, imbalance 9 + 1 + 7.
    h[0] = 30;
    h[5] = 20;
    h[9] = 14;
    EXPECT_FLOAT_EQ(scoreTrial(h, 10.0f, 64, 3), 10.0f * (1 + 17.0f / 64));
    // One colour never scores.
    uint8_t one[16] = {};
    one[3] = 64;
    EXPECT_EQ(scoreTrial(one, 1.0f, 64, 2), 1e30f);
    EXPECT_EQ(scoreTrial(one, 1.0f, 64, 3), 1e30f);
}

TEST(ReduceCell, KeepsTheColoursWhoseCountsAreNearestTheMean)
{
    ChipPalettes chips;
    chips.load(VideoChip::VIC2);
    const ChipColor* colours = chips[VideoChip::VIC2].colours;
    uint8_t kept[4];
    {
        const uint8_t used[4] = {9, 7, 4, 1};
        const int counts[4] = {10, 20, 17, 17};
        ASSERT_EQ(keepNearMean(colours, used, counts, 4, 16, 2, kept), 2);
        EXPECT_EQ(kept[0], 1);   // walked from the end
        EXPECT_EQ(kept[1], 4);
    }
    {
        // 9 ties with 4 in count at the same distance: both dark, 9 is darker.
        const uint8_t used[4] = {9, 7, 4, 1};
        const int counts[4] = {17, 20, 17, 17};
        ASSERT_EQ(keepNearMean(colours, used, counts, 4, 16, 2, kept), 2);
        EXPECT_EQ(kept[0], 1);
        EXPECT_EQ(kept[1], 9);
    }
    {
        // 15 then 13 at distance 1 above the mean: equal counts, both bright, 13 is brighter.
        const uint8_t used[3] = {15, 13, 0};
        const int counts[3] = {17, 17, 30};
        ASSERT_EQ(keepNearMean(colours, used, counts, 3, 16, 1, kept), 1);
        EXPECT_EQ(kept[0], 13);
    }
    {
        // At the same distance a larger count replaces a smaller one.
        const uint8_t used[3] = {15, 13, 0};
        const int counts[3] = {17, 15, 30};
        ASSERT_EQ(keepNearMean(colours, used, counts, 3, 16, 1, kept), 1);
        EXPECT_EQ(kept[0], 15);
    }
    {
        // Fewer colours than asked for: all of them.
        const uint8_t used[1] = {6};
        const int counts[1] = {64};
        EXPECT_EQ(keepNearMean(colours, used, counts, 1, 64, 3, kept), 1);
        EXPECT_EQ(kept[0], 6);
    }
}

TEST(ReduceCell, PartnersMustSpanTheCellLuma)
{
    // Cell luma 100..180: a pair needs one colour at 148 or above and one at 164 or below.
    EXPECT_TRUE(spansCellLuma(160, 80, 100, 180));
    EXPECT_TRUE(spansCellLuma(148, 148, 100, 180));
    EXPECT_FALSE(spansCellLuma(147, 80, 100, 180));    // both more than 32 below the top
    EXPECT_FALSE(spansCellLuma(192, 165, 100, 180));   // both more than 64 above the bottom
}

} // namespace
