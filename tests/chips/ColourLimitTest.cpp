// The colour limit engine on its own: cell statistics, signatures, border shifts and the
// acceptance of cached sets.

#include <gtest/gtest.h>

#include <vector>

#include "chips/ColourLimit.h"
#include "chips/Ditherer.h"
#include "chips/SubsetCache.h"
#include "cluster/AnalysisData.h"
#include "support/Hosts.h"
#include "support/TestSupport.h"

namespace {

void put(CYuvImage& image, int x, int y, int storedLuma, int u, int v)
{
    const int i = image.index(x, y);
    image.yPlane[i] = uint8_t(int8_t(storedLuma));
    image.uPlane[i] = int8_t(u);
    image.vPlane[i] = int8_t(v);
}

TEST(CellStatistics, MeasuresAHalvedCellAtFullScale)
{
    CYuvImage image;
    testsupport::fillImage(image, 6, 6, 0, 0, 0);
    put(image, 2, 2, 10, 0, 0);
    put(image, 3, 2, -5, 3, 0);    // driven below zero: luma 0
    put(image, 2, 3, 127, -4, 5);
    put(image, 3, 3, 0, 0, 0);
    CAnalysisData a;
    ASSERT_TRUE(a.Allocate(3, 3, 2, 2));
    CellStats& cell = a.cell(1, 1);
    cell.cluster = 7;
    cell.flags = 3;
    cell.colourCounts[4] = 9;
    ASSERT_EQ(cellStatistics(image, a, 1, 1), 0);
    EXPECT_EQ(cell.y.min, 0);
    EXPECT_EQ(cell.y.max, 254);
    EXPECT_EQ(cell.y.sum, 274);
    EXPECT_EQ(cell.y.sumSquares, 400 + 254 * 254);
    EXPECT_EQ(cell.u.min, -4);
    EXPECT_EQ(cell.u.max, 3);
    EXPECT_EQ(cell.v.min, 0);
    EXPECT_EQ(cell.v.max, 5);
    EXPECT_EQ(cell.colouredPixels, 2);
    EXPECT_EQ(cell.u.sum, -1);
    EXPECT_EQ(cell.v.sum, 5);
    EXPECT_EQ(cell.u.sumSquares, 25);
    EXPECT_EQ(cell.v.sumSquares, 25);
    // Deviations from the means 68.5, -0.25, 1.25; the negative luma counts as -10 here.
    EXPECT_FLOAT_EQ(cell.y.deviation, 2352.25f + 6162.25f + 34410.25f + 4692.25f);
    EXPECT_FLOAT_EQ(cell.u.deviation, 24.75f);
    EXPECT_FLOAT_EQ(cell.v.deviation, 18.75f);
    // The record was reset first: no cluster, no chroma, no colours; the counts stay.
    EXPECT_EQ(cell.cluster, 0);
    EXPECT_EQ(cell.flags, 0);
    EXPECT_EQ(cell.chroma.sum, 0);
    EXPECT_EQ(cell.colours[0], 0xFF);
    EXPECT_EQ(cell.colourCounts[4], 9);

    EXPECT_EQ(cellStatistics(image, a, 3, 0), 2);
    EXPECT_EQ(cellStatistics(image, a, 0, -1), 2);
    CYuvImage small;
    testsupport::fillImage(small, 4, 4, 0, 0, 0);
    EXPECT_EQ(cellStatistics(small, a, 2, 2), 2);   // the cell lies outside the image
}

TEST(CellSignature, PacksMeansAndSpreads)
{
    CellStats cell{};
    cell.y.sum = 64 * 150;               // mean 150: nibble 9
    cell.y.deviation = 64 * 1600;        // spread 40 * 0.14 = 5.6
    cell.u.sum = -700;                   // (-700 + 32) / 64 = -10, >> 2 = -3
    cell.u.deviation = 64 * 900;         // 30 * 0.16 = 4.8
    cell.v.sum = 3000;                   // 47 >> 2 = 11
    cell.v.deviation = 64 * 10000;       // 16, at most 7
    EXPECT_EQ(cellSignature(cell, 64), 9u << 20 | 5u << 16 | 29u << 11 | 4u << 8 | 11u << 3 | 7u);

    cell.y.deviation = 64 * 200 * 200;   // 28, at most 15
    cell.u.sum = 2000;                   // 31 >> 2 = 7
    cell.v.sum = -8000;                  // -124 >> 2 = -31, at least -16
    cell.v.deviation = 0;
    cell.u.deviation = 0;
    EXPECT_EQ(cellSignature(cell, 64), 9u << 20 | 15u << 16 | 7u << 11 | 0u << 8 | 16u << 3 | 0u);
}

TEST(ColourLimit, BorderShiftsFollowTheCellSize)
{
    const int sides[] = {1, 2, 3, 4, 8, 16, 64, 127, 128, 256};
    const int shifts[] = {0, 1, 1, 2, 3, 4, 6, 6, -1, -1};
    for (size_t i = 0; i < sizeof sides / sizeof sides[0]; ++i)
        EXPECT_EQ(colourBorderShift(sides[i]), shifts[i]) << sides[i];
}

struct CachedCase {
    const char* what;
    int luma;                     // a uniform grey picture of 3 x 3 cells of 8 x 8
    std::vector<uint8_t> cached;  // the set cached for the signature of its cells
    int m;
    bool accepted;                // every cell takes the cached set without a reduction
    bool tried;
    float strength = 0.8f;
};

void PrintTo(const CachedCase& c, std::ostream* os) { *os << c.what; }

class CachedSets : public testing::TestWithParam<CachedCase> {};

TEST_P(CachedSets, AreAcceptedByTheirUnusedColoursAndError)
{
    const CachedCase& p = GetParam();
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    ChipPalette& chip = chips[VideoChip::VIC2];
    CYuvImage image;
    testsupport::fillImage(image, 24, 24, uint8_t(p.luma), 0, 0);
    CAnalysisData analysis;
    ASSERT_EQ(analysis.Reanalyse(image, 8, 8), 0);
    analysis.Finish(image);

    // The signature of a cell as pass 1 measures it: luma halved.
    CYuvImage halved;
    halved.CopyFrom(image);
    Ditherer d;
    ASSERT_EQ(d.init(&halved, &chip, 0.8f, 0.7f, 0.75f), 0);
    d.halveLuma();
    CAnalysisData scratch;
    ASSERT_TRUE(scratch.Allocate(3, 3, 8, 8));
    ASSERT_EQ(cellStatistics(halved, scratch, 2, 2), 0);
    const uint32_t signature = cellSignature(scratch.cell(2, 2), 64);

    SubsetCache cache;
    Ditherer::sortSubset(chip.subset, 4, p.cached.data(), int(p.cached.size()));
    ASSERT_EQ(cache.add(nullptr, chip, signature, -1), 1);

    QuietHost host;
    ColourLimitJob job;
    job.strengthY = job.strengthU = job.strengthV = p.strength;
    job.image = &image;
    job.analysis = &analysis;
    job.chip = &chip;
    job.cache = &cache;
    job.maxColours = p.m;
    ColourLimitCounters counters;
    ASSERT_EQ(colourLimit(job, host, &counters), ColourLimitResult::Done);
    EXPECT_EQ(counters.errorCount, 9);
    EXPECT_EQ(counters.cachedTrials > 0, p.tried) << p.what;
    if (p.accepted) {
        EXPECT_EQ(counters.chaosCount, 0) << p.what;   // no cell was reduced
        // The list holds the used colours of the set only.
        const CellStats& corner = analysis.cell(2, 2);
        for (int k = 0; k < 4 && corner.colours[k] != 0xFF; ++k)
            EXPECT_GT(corner.colourCounts[corner.colours[k]], 0) << p.what;
    } else {
        EXPECT_GT(counters.chaosCount, 0) << p.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ColourLimit, CachedSets,
    testing::Values(
        // Grey 12 exactly: with 12 and 15 one colour goes unused, at no error.
        CachedCase{"one unused at no error", 112, {12, 15}, 2, true, true},
        // Luma 60 with white and grey 15: only 15 is used and the error is far above 2450.
        CachedCase{"one unused at a large error", 60, {1, 15}, 2, false, true},
        // Luma 108 (54 halved) without diffusion: every pixel 15 at an error of 26, err 3380,
        // below the limit for sets that use all their colours but above 2450.
        CachedCase{"one unused above 2450", 108, {1, 15}, 2, false, true, 0.0f},
        CachedCase{"all used below 4900", 108, {15}, 2, true, true, 0.0f},
        // Black with black, white and grey 15: two unused colours are never accepted.
        CachedCase{"two unused", 0, {0, 1, 15}, 3, false, true},
        // The same set of three for M = 2 is not even tried.
        CachedCase{"more colours than allowed", 0, {0, 1, 15}, 2, false, false},
        // Black and white for M = 3: one unused, no error.
        CachedCase{"a pair for three", 0, {0, 1}, 3, true, true}));

// Pass 2 over a grey picture of 3 x 3 cells of 2 x 1, VIC-II, two colours, Y strength 1 and no
// chroma strength. The bottom row (halved luma 40 80 | 56 72 | 48 72), worked by hand:
// - right cell, list {15, 12}: 72 takes 15 (error -8, -4 carried), 48 - 4 = 44 takes 12
//   (error -12); (4 * -12) >> 3 = -6 leaves through its left edge;
// - the middle cell's list {15, 12} shares two colours, so the shift is 0 and its right pixel
//   becomes 72 - 6 = 66: 12 (error 10, 5 carried), then 56 + 5 = 61: 12. (With the error
//   halved it would be 69, nearer 15.)
// - the left cell, list {15, 11}, shares one colour: its right pixel gets 2 >> 1 = 1 more,
//   81 takes 15 and 40 takes 11.
TEST(ColourLimitPassTwo, ErrorCrossesWholeIntoACellSharingTwoColours)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    const int picture[6] = {80, 160, 112, 144, 96, 144};
    CYuvImage image;
    testsupport::fillImage(image, 6, 3, 0, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            image.yPlane[image.index(x, y)] = uint8_t(picture[x]);
    CAnalysisData analysis;
    ASSERT_EQ(analysis.Reanalyse(image, 2, 1), 0);
    analysis.Finish(image);

    SubsetCache cache;
    QuietHost host;
    ColourLimitJob job;
    job.strengthY = 1;
    job.strengthU = job.strengthV = 0;
    job.image = &image;
    job.analysis = &analysis;
    job.chip = &chips[VideoChip::VIC2];
    job.cache = &cache;
    job.maxColours = 2;
    ASSERT_EQ(colourLimit(job, host), ColourLimitResult::Done);

    // The lists pass 1 chose for the bottom row, which the hand-worked pass 2 starts from.
    const std::vector<std::vector<int>> lists = {{15, 11}, {15, 12}, {15, 12}};
    for (int c = 0; c < 3; ++c) {
        const CellStats& cell = analysis.cell(c, 2);
        ASSERT_EQ(std::vector<int>({cell.colours[0], cell.colours[1], cell.colours[2]}),
                  std::vector<int>({lists[size_t(c)][0], lists[size_t(c)][1], 255}))
            << "cell " << c;
    }
    const int expected[6] = {80, 160, 112, 112, 112, 160};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(int(image.yPlane[image.index(x, 2)]), expected[x]) << x;
}

} // namespace
