/*
 * Checks the statistics that CAnalysisData gathers over a grid of image cells and over the regions
 * built from those cells: rows, columns, nine novettes and the whole picture. Most tests fill an
 * image, then call analyse(), which runs Reanalyse (state 0 to 1) and then Finish (state 1 to 2);
 * that order is required, since Finish does nothing before the first pass. Results are compared
 * with hand-computed numbers for a tiny image, or with reference(), which recomputes deviations
 * from the pixels. The remaining tests cover grid limits, refused input, copying, resetting and
 * releasing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

// With colour false the chroma range shrinks to 0..0, so only the Y plane carries noise. A failed
// ASSERT leaves just this helper, not the test that called it.
void fillNoise(CYuvImage& image, int w, int h, uint32_t seed, bool colour = true)
{
    ASSERT_TRUE(testsupport::fillNoise(image, w, h, seed, colour ? -128 : 0, colour ? 127 : 0));
}

// Takes an object through both passes. The state is checked after each one because Finish reports
// nothing itself: a refused call shows only as a state that stays at 1.
void analyse(CAnalysisData& a, const CYuvImage& image, int cellW, int cellH)
{
    ASSERT_EQ(a.Reanalyse(image, cellW, cellH), 0);
    ASSERT_EQ(a.state, 1);
    a.Finish(image);
    ASSERT_EQ(a.state, 2);
}

// Position and size are counted in cells, not pixels.
void expectRect(const RegionStats& r, int col, int row, int w, int h)
{
    EXPECT_EQ(r.firstCol, col);
    EXPECT_EQ(r.firstRow, row);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

// ---------------------------------------------------------------- limits

struct LimitCase {
    // The grid size is in cells and the cell size in pixels, so the image covered is cols * cellW
    // by rows * cellH.
    int cols, rows, cellW, cellH;
    bool ok;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.cols << "x" << c.rows << " cells of " << c.cellW << "x" << c.cellH << (c.ok ? " fit" : " refused");
}

class AnalysisLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(AnalysisLimits, AllocateAcceptsOnlyGridsWithinLimits)
{
    const LimitCase c = GetParam();
    CAnalysisData a;
    // Start from a different, valid geometry: a refused one must leave the object empty.
    ASSERT_TRUE(a.Allocate(5, 4, 2, 2));
    // The result must agree with the table in both directions: a grid at a limit is accepted, and
    // one just past it is refused.
    EXPECT_EQ(a.Allocate(c.cols, c.rows, c.cellW, c.cellH), c.ok);
    if (c.ok) {
        EXPECT_EQ(a.cols(), c.cols);
        EXPECT_EQ(a.rows(), c.rows);
        EXPECT_EQ(a.cellCount(), c.cols * c.rows);
        EXPECT_EQ(a.cellW, c.cellW);
        EXPECT_EQ(a.cellH, c.cellH);
        EXPECT_NE(a.whole.cells, nullptr);
        // Last cell is usable and empty.
        const CellStats& last = a.cell(c.cols * c.rows - 1);
        // An empty range is stored inverted, with min at the top of the type and max at the
        // bottom, so the first pixel replaces both. Y is unsigned (255), while U and V are signed
        // (127 and -128).
        EXPECT_EQ(last.y.min, 255);
        EXPECT_EQ(last.u.min, 127);
        EXPECT_EQ(last.u.max, -128);
        EXPECT_EQ(last.colours[3], 255);
        EXPECT_EQ(last.colourCounts[15], 0);
    } else {
        // Nothing of the earlier 5 x 4 grid may survive: sizes go to zero and the array pointers
        // to null.
        EXPECT_EQ(a.cols(), 0);
        EXPECT_EQ(a.rows(), 0);
        EXPECT_EQ(a.cellCount(), 0);
        EXPECT_EQ(a.cellW, 0);
        EXPECT_EQ(a.cellH, 0);
        EXPECT_EQ(a.whole.cells, nullptr);
        EXPECT_EQ(a.rowRegions, nullptr);
        EXPECT_EQ(a.colRegions, nullptr);
    }
    // Allocating analyses nothing, so the state is 0 whether or not the grid was accepted.
    EXPECT_EQ(a.state, 0);
}

// Several limits apply independently. 100 x 100 cells of 16 x 32 make only 5,120,000 pixels, below
// the total limit, so that case fails on the size of one cell. 250 x 125 cells of 256 pixels give
// exactly 8,000,000, and one more column gives 8,032,000. In the last case -3 * -3 is a plausible
// 9, so the signs have to be checked before the product.
INSTANTIATE_TEST_SUITE_P(
    Grids, AnalysisLimits,
    testing::Values(LimitCase{2, 10, 8, 8, false},       // too few columns
                    LimitCase{10, 2, 8, 8, false},       // too few rows
                    LimitCase{300, 300, 8, 8, false},    // 90000 cells
                    LimitCase{100, 100, 16, 32, false},  // 512-pixel cells
                    LimitCase{100, 100, 16, 16, true},
                    LimitCase{3, 3, 1, 1, true},
                    LimitCase{3, 3, 0, 8, false},
                    LimitCase{3, 3, 8, -1, false},
                    LimitCase{4096, 3, 1, 1, true},
                    LimitCase{4097, 3, 1, 1, false},
                    LimitCase{3, 4097, 1, 1, false},
                    LimitCase{260, 250, 1, 1, true},     // exactly 65000 cells
                    LimitCase{261, 250, 1, 1, false},
                    LimitCase{250, 125, 16, 16, true},   // exactly 8,000,000 pixels
                    LimitCase{251, 125, 16, 16, false},  // pixel limit
                    LimitCase{-3, -3, 8, 8, false}));

TEST(AnalysisData, AllocateWithSameGeometryOnlyResetsStatistics)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 7);
    CAnalysisData a;
    analyse(a, image, 8, 8);
    // Kept to show that the second Allocate reuses the array instead of replacing it.
    CellStats* cells = a.whole.cells;
    a.cell(4).colourCounts[2] = 9;
    // 24 pixels in cells of 8 give 3 x 3, the geometry already in place.
    ASSERT_TRUE(a.Allocate(3, 3, 8, 8));
    EXPECT_EQ(a.whole.cells, cells);   // same array
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.cell(4).y.sum, 0);
    EXPECT_EQ(a.cell(4).y.min, 255);
    EXPECT_EQ(a.cell(4).colourCounts[2], 9);   // colour counts survive a reset
    EXPECT_EQ(a.whole.y.sum, 0);
    // Regions use 16-bit extremes, so their empty range is wider than the 255 of a cell.
    EXPECT_EQ(a.whole.y.min, 32767);
    EXPECT_EQ(a.whole.y.max, -32768);
}

// ---------------------------------------------------------------- novettes

struct BandCase {
    // The band arrays hold the expected widths from left to right and heights from top to bottom,
    // and each adds up to cols or rows.
    int cols, rows;
    int colBands[3], rowBands[3];
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.cols << "x" << c.rows << " cells"; }

class NovetteBands : public testing::TestWithParam<BandCase> {};

TEST_P(NovetteBands, CutTheGridIntoThreeBandsEachWay)
{
    const BandCase c = GetParam();
    CAnalysisData a;
    ASSERT_TRUE(a.Allocate(c.cols, c.rows, 1, 1));
    // The comma expression adds the current band before i moves on; the other order would skip the
    // first band and read past the last. For 40 columns left runs 0, 13, 27, and for 25 rows top
    // runs 0, 8, 17.
    for (int i = 0, top = 0; i < 3; top += c.rowBands[i], ++i) {
        for (int j = 0, left = 0; j < 3; left += c.colBands[j], ++j) {
            SCOPED_TRACE(testing::Message() << "novette " << i << "," << j);
            expectRect(a.novettes[i * 3 + j], left, top, c.colBands[j], c.rowBands[i]);
            // A novette owns no cells. It points at the array of the whole region and relies on
            // its rectangle to select from it, which is why its own cellCount stays 0.
            EXPECT_EQ(a.novettes[i * 3 + j].cells, a.whole.cells);
            EXPECT_EQ(a.novettes[i * 3 + j].cellCount, 0);
        }
    }
}

// The outer bands are equal and the middle one takes what is left, so it may be the wider or the
// narrower: 10 splits into 3, 4, 3 but 11 into 4, 3, 4.
INSTANTIATE_TEST_SUITE_P(Grids, NovetteBands,
                         testing::Values(BandCase{40, 25, {13, 14, 13}, {8, 9, 8}},
                                         BandCase{10, 11, {3, 4, 3}, {4, 3, 4}},
                                         BandCase{11, 10, {4, 3, 4}, {3, 4, 3}},
                                         BandCase{12, 3, {4, 4, 4}, {1, 1, 1}},
                                         BandCase{4, 5, {1, 2, 1}, {2, 1, 2}}));

TEST(AnalysisData, RowAndColumnRegionsShareTheWholeRegionsCells)
{
    CAnalysisData a;
    ASSERT_TRUE(a.Allocate(5, 4, 2, 3));
    expectRect(a.whole, 0, 0, 5, 4);
    // Only the whole region carries the cell count, here 5 * 4; the row and column regions below
    // keep 0.
    EXPECT_EQ(a.whole.cellCount, 20);
    for (int r = 0; r < 4; ++r) {
        expectRect(a.rowRegions[r], 0, r, 5, 1);
        EXPECT_EQ(a.rowRegions[r].cells, a.whole.cells);
        EXPECT_EQ(a.rowRegions[r].cellCount, 0);
    }
    for (int c = 0; c < 5; ++c) {
        expectRect(a.colRegions[c], c, 0, 1, 4);
        EXPECT_EQ(a.colRegions[c].cells, a.whole.cells);
        EXPECT_EQ(a.colRegions[c].cellCount, 0);
    }
}

// ---------------------------------------------------------------- first and second pass

TEST(AnalysisData, GreyCellHasNoChromaAndZeroColourRange)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 11, false);
    CAnalysisData a;
    analyse(a, image, 8, 8);
    for (int i = 0; i < 9; ++i) {
        const CellStats& c = a.cell(i);
        EXPECT_EQ(c.chroma.sum, 0);
        // Grey pixels do take part in the ranges: min and max must both arrive at 0 rather than
        // stay at the inverted empty values.
        EXPECT_EQ(c.chroma.min, 0);
        EXPECT_EQ(c.chroma.max, 0);
        EXPECT_EQ(c.colouredPixels, 0);
        EXPECT_EQ(c.u.min, 0);
        EXPECT_EQ(c.u.max, 0);
        EXPECT_EQ(c.v.min, 0);
        EXPECT_EQ(c.v.max, 0);
        EXPECT_EQ(c.u.sum, 0);
        EXPECT_EQ(c.u.deviation, 0.0f);
        EXPECT_EQ(c.chroma.deviation, 0.0f);
        // Only the chroma is flat; the Y noise must still give a spread.
        EXPECT_GT(c.y.deviation, 0.0f);
    }
    EXPECT_EQ(a.whole.colouredPixels, 0);
    EXPECT_EQ(a.whole.u.min, 0);
    EXPECT_EQ(a.whole.u.max, 0);
}

// A 6 x 6 image of 2 x 2 cells, black and grey except for the middle cell.
class ColouredCell : public testing::Test {
protected:
    // The order matters: filling the image would wipe the four pixels, and analysing before they
    // are set would miss them. Columns and rows 2 and 3 are exactly the pixels of cell (1, 1),
    // whose index is 1 * 3 + 1 = 4.
    void SetUp() override
    {
        testsupport::fillImage(image, 6, 6, 0, 0, 0);
        set(2, 2, 100, -10, -20);
        set(3, 2, 50, 0, 0);
        set(2, 3, 200, -30, 40);
        set(3, 3, 0, -128, 127);
        analyse(a, image, 2, 2);
    }
    void set(int x, int y, int Y, int U, int V)
    {
        // One index serves all three planes, since U and V are stored at full resolution.
        const int i = image.index(x, y);
        image.yPlane[i] = uint8_t(Y);
        image.uPlane[i] = int8_t(U);
        image.vPlane[i] = int8_t(V);
    }
    CYuvImage image;
    CAnalysisData a;
};

TEST_F(ColouredCell, FirstPassSums)
{
    const CellStats& c = a.cell(1, 1);
    EXPECT_EQ(c.y.min, 0);
    EXPECT_EQ(c.y.max, 200);
    // 100 + 50 + 200 + 0 = 350, and the squares are 10000 + 2500 + 40000 = 52500.
    EXPECT_EQ(c.y.sum, 350);
    EXPECT_EQ(c.y.sumSquares, 52500);
    // Chroma of the four pixels: 46, 0 (grey), 110, and 404 clamped to 255.
    EXPECT_EQ(c.colouredPixels, 3);
    EXPECT_EQ(c.chroma.min, 0);
    EXPECT_EQ(c.chroma.max, 255);
    EXPECT_EQ(c.chroma.sum, 411);
    // The clamped value is the one squared: 46² + 110² + 255² = 79241.
    EXPECT_EQ(c.chroma.sumSquares, 79241);
    // The grey pixel counts as 0 in the ranges, so u.max is 0.
    EXPECT_EQ(c.u.min, -128);
    EXPECT_EQ(c.u.max, 0);
    // -10 - 30 - 128 = -168, with the signs kept.
    EXPECT_EQ(c.u.sum, -168);
    EXPECT_EQ(c.u.sumSquares, 17384);
    EXPECT_EQ(c.v.min, -20);
    EXPECT_EQ(c.v.max, 127);
    EXPECT_EQ(c.v.sum, 147);
    EXPECT_EQ(c.v.sumSquares, 18129);
    EXPECT_EQ(c.cluster, 0);
    EXPECT_EQ(c.flags, 0);
    EXPECT_EQ(c.dcEnergy, 0.0f);
    EXPECT_EQ(c.colours[0], 255);

    // The rest of the picture is black grey, so the whole region holds just this cell.
    EXPECT_EQ(a.whole.y.sum, 350);
    // Regions hold their sums of squares in floating point, unlike the integers of a cell. These
    // values are small enough to be exact, so equality is fair.
    EXPECT_EQ(a.whole.y.sumSquares, 52500.0f);
    EXPECT_EQ(a.whole.y.min, 0);
    EXPECT_EQ(a.whole.y.max, 200);
    EXPECT_EQ(a.whole.colouredPixels, 3);
    EXPECT_EQ(a.whole.chroma.sum, 411);
    EXPECT_EQ(a.whole.chroma.sumSquares, 79241.0f);
    EXPECT_EQ(a.whole.chroma.max, 255);
    EXPECT_EQ(a.whole.u.sum, -168);
    EXPECT_EQ(a.whole.u.min, -128);
    EXPECT_EQ(a.whole.u.max, 0);
    EXPECT_EQ(a.whole.v.sumSquares, 18129.0f);
}

TEST_F(ColouredCell, SecondPassDeviations)
{
    const CellStats& c = a.cell(1, 1);
    // Means over all four pixels, grey included: Y 87.5, U -42, V 36.75.
    EXPECT_FLOAT_EQ(c.y.deviation, 21875.0f);
    // A deviation is the sum of squared distances from the mean, neither divided by the pixel
    // count nor rooted. For U that is 17384 - 168² / 4 = 10328.
    EXPECT_FLOAT_EQ(c.u.deviation, 10328.0f);
    EXPECT_FLOAT_EQ(c.v.deviation, 12726.75f);
    // (1.8·|UV| − 102.75)² summed: the stored U and V of every pixel are used.
    EXPECT_NEAR(c.chroma.deviation, 63828.148f, 0.05f);
    // A uniform cell must come out at exactly zero, without rounding residue.
    const CellStats& black = a.cell(0, 0);
    EXPECT_EQ(black.y.deviation, 0.0f);
    EXPECT_EQ(black.chroma.deviation, 0.0f);
}

TEST_F(ColouredCell, CellAsRegionWidensWithSignedness)
{
    // 200 does not fit a signed byte, so a count that was widened with the wrong sign would come
    // back negative.
    a.cell(4).colourCounts[3] = 200;
    a.cell(4).dcEnergy = 12.5f;
    const RegionStats r = a.CellAsRegion(4);
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(r.firstCol, 1);
    EXPECT_EQ(r.firstRow, 1);
    // A region made from one cell is a detached summary: it has a rectangle and numbers but no
    // link to the cell array.
    EXPECT_EQ(r.cells, nullptr);
    EXPECT_EQ(r.cellCount, 0);
    EXPECT_EQ(r.u.min, -128);
    EXPECT_EQ(r.u.sum, -168);
    EXPECT_EQ(r.y.max, 200);
    EXPECT_EQ(r.chroma.max, 255);
    EXPECT_EQ(r.y.sumSquares, 52500.0f);
    EXPECT_FLOAT_EQ(r.y.deviation, 21875.0f);
    EXPECT_EQ(r.colouredPixels, 3);
    EXPECT_EQ(r.dcEnergy, 12.5f);
    EXPECT_EQ(r.colourCounts[3], 200);
    EXPECT_EQ(a.CellAsRegion(9).width, 0);   // no such cell
    EXPECT_EQ(a.CellAsRegion(-1).width, 0);
}

// ---------------------------------------------------------------- regions

// Reference statistics of a rectangle of cells straight from the pixels, in double precision.
struct Reference {
    // The minima start far above and the maxima far below any pixel value, so the first cell
    // visited sets them.
    long ySum = 0, uSum = 0, vSum = 0, cSum = 0, coloured = 0;
    double yDev = 0, uDev = 0, vDev = 0, cDev = 0;
    int yMin = 1 << 20, yMax = -(1 << 20), uMin = 1 << 20, uMax = -(1 << 20);
};

// Sums and ranges are added up from the first-pass results of the cells, whereas the deviations
// are recomputed from the pixels around the means of those sums. The rectangle must lie inside
// both the grid and the image.
Reference reference(const CAnalysisData& a, const CYuvImage& image, const RegionStats& r)
{
    Reference ref;
    const int c0 = r.firstCol, r0 = r.firstRow;
    for (int row = r0; row < r0 + r.height; ++row)
        for (int col = c0; col < c0 + r.width; ++col) {
            const CellStats& c = a.cell(col, row);
            ref.ySum += c.y.sum;
            ref.uSum += c.u.sum;
            ref.vSum += c.v.sum;
            ref.cSum += c.chroma.sum;
            ref.coloured += c.colouredPixels;
            // The casts give std::min and std::max two arguments of one type; the narrow cell
            // fields would not compile against int.
            ref.yMin = std::min(ref.yMin, int(c.y.min));
            ref.yMax = std::max(ref.yMax, int(c.y.max));
            ref.uMin = std::min(ref.uMin, int(c.u.min));
            ref.uMax = std::max(ref.uMax, int(c.u.max));
        }
    // Counts pixels, not cells: a row of 11 cells of 4 x 3 gives 132.
    const double n = double(r.width) * r.height * a.cellW * a.cellH;
    const double my = ref.ySum / n, mu = ref.uSum / n, mv = ref.vSum / n, mc = ref.cSum / n;
    for (int y = r0 * a.cellH; y < (r0 + r.height) * a.cellH; ++y)
        for (int x = c0 * a.cellW; x < (c0 + r.width) * a.cellW; ++x) {
            const int i = image.index(x, y);
            const int U = image.uPlane[i], V = image.vPlane[i];
            ref.yDev += (image.yPlane[i] - my) * (image.yPlane[i] - my);
            ref.uDev += (U - mu) * (U - mu);
            ref.vDev += (V - mv) * (V - mv);
            // The pixel value is not clamped here, although the mean comes from stored chroma that
            // stops at 255. The second pass mixes the two in the same way, so the reference has to
            // follow it.
            const double t = 1.8 * std::sqrt(double(U * U + V * V)) - mc;
            ref.cDev += t * t;
        }
    return ref;
}

// Integer results must match exactly. Deviations get a relative tolerance because the regions
// accumulate them in single precision. The analysis must have reached state 2, or the deviations
// are not there yet.
void expectRegion(const CAnalysisData& a, const CYuvImage& image, const RegionStats& r)
{
    const Reference ref = reference(a, image, r);
    EXPECT_EQ(r.y.sum, ref.ySum);
    EXPECT_EQ(r.u.sum, ref.uSum);
    EXPECT_EQ(r.v.sum, ref.vSum);
    EXPECT_EQ(r.chroma.sum, ref.cSum);
    EXPECT_EQ(r.colouredPixels, ref.coloured);
    EXPECT_EQ(r.y.min, ref.yMin);
    EXPECT_EQ(r.y.max, ref.yMax);
    EXPECT_EQ(r.u.min, ref.uMin);
    EXPECT_EQ(r.u.max, ref.uMax);
    EXPECT_NEAR(r.y.deviation, ref.yDev, ref.yDev * 2e-4);
    EXPECT_NEAR(r.u.deviation, ref.uDev, ref.uDev * 2e-4);
    EXPECT_NEAR(r.v.deviation, ref.vDev, ref.vDev * 2e-4);
    EXPECT_NEAR(r.chroma.deviation, ref.cDev, ref.cDev * 2e-4);
    // Neither pass computes energies, so they must still be zero.
    EXPECT_EQ(r.dcEnergy, 0.0f);
    EXPECT_EQ(r.totalEnergy, 0.0f);
}

TEST(AnalysisData, RegionSumsAreBuiltFromTheCells)
{
    // 11 x 10 cells of 4 x 3 pixels: bands 4, 3, 4 across and 3, 4, 3 down.
    CYuvImage image;
    fillNoise(image, 44, 30, 12345);
    CAnalysisData a;
    analyse(a, image, 4, 3);

    long ySq = 0;
    for (int i = 0; i < a.cellCount(); ++i)
        ySq += a.cell(i).y.sumSquares;
    // Float addition depends on order, and the comparison below is exact. The cells are therefore
    // added from right to left, the order that reproduces the stored row sum to the last bit.
    float rowSq = 0;
    for (int c = 10; c >= 0; --c)
        rowSq += float(a.cell(c, 2).y.sumSquares);
    EXPECT_EQ(a.rowRegions[2].y.sumSquares, rowSq);

    for (int r = 0; r < 10; ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        expectRegion(a, image, a.rowRegions[r]);
    }
    for (int c = 0; c < 11; ++c) {
        SCOPED_TRACE(testing::Message() << "column " << c);
        expectRegion(a, image, a.colRegions[c]);
    }
    for (int n = 0; n < 9; ++n) {
        SCOPED_TRACE(testing::Message() << "novette " << n);
        expectRegion(a, image, a.novettes[n]);
    }
    // This trace lasts until the end of the test, so failures in the checks of single cells below
    // carry it too.
    SCOPED_TRACE("whole");
    expectRegion(a, image, a.whole);
    EXPECT_NEAR(a.whole.y.sumSquares, double(ySq), double(ySq) * 1e-4);   // single-precision sum per pixel

    // Every cell's deviation against the pixels too.
    for (int i = 0; i < a.cellCount(); ++i) {
        RegionStats one = a.CellAsRegion(i);
        const Reference ref = reference(a, image, one);
        // The small absolute term keeps the tolerance above zero when a cell has almost no spread.
        EXPECT_NEAR(a.cell(i).y.deviation, ref.yDev, ref.yDev * 1e-5 + 1e-3);
        EXPECT_NEAR(a.cell(i).chroma.deviation, ref.cDev, ref.cDev * 1e-5 + 1e-3);
    }
}

TEST(AnalysisData, FinishTwiceChangesNothing)
{
    CYuvImage image;
    fillNoise(image, 30, 21, 99);
    CAnalysisData a;
    analyse(a, image, 3, 7);
    // Finish writes into the cells in place, so a copy is needed to compare with. A second run
    // that added to the deviations would double them.
    std::vector<CellStats> cells(a.whole.cells, a.whole.cells + a.cellCount());
    const RegionStats row = a.rowRegions[1];
    const RegionStats whole = a.whole;
    a.Finish(image);
    EXPECT_EQ(a.state, 2);
    EXPECT_EQ(std::memcmp(cells.data(), a.whole.cells, sizeof(CellStats) * cells.size()), 0);
    EXPECT_EQ(a.rowRegions[1].y.deviation, row.y.deviation);
    EXPECT_EQ(a.rowRegions[1].y.sum, row.y.sum);
    EXPECT_EQ(a.whole.chroma.deviation, whole.chroma.deviation);
}

TEST(AnalysisData, FinishRefusesAnImageOfAnotherSize)
{
    CYuvImage image, other;
    fillNoise(image, 24, 24, 5);
    // 24 x 32 also divides into cells of 8, so only the comparison of sizes can turn this image
    // away.
    fillNoise(other, 24, 32, 5);
    CAnalysisData a;
    ASSERT_EQ(a.Reanalyse(image, 8, 8), 0);
    a.Finish(other);
    // The refusal leaves the first pass intact, and the right image can still complete it below.
    EXPECT_EQ(a.state, 1);
    EXPECT_EQ(a.cell(0).y.deviation, 0.0f);
    a.Finish(image);
    EXPECT_EQ(a.state, 2);
}

TEST(AnalysisData, FinishNeedsTheFirstPass)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 5);
    CAnalysisData a;
    // Two different reasons to do nothing: here there is no grid, and after Allocate there is a
    // grid but no first pass.
    a.Finish(image);   // no cells at all
    EXPECT_EQ(a.state, 0);
    ASSERT_TRUE(a.Allocate(3, 3, 8, 8));
    a.Finish(image);
    EXPECT_EQ(a.state, 0);
}

// ---------------------------------------------------------------- Reanalyse

TEST(AnalysisData, ReanalyseWithBadCellSizeLeavesTheObjectUnchanged)
{
    CYuvImage image;
    fillNoise(image, 320, 200, 3);
    CAnalysisData a;
    analyse(a, image, 8, 8);
    std::vector<CellStats> cells(a.whole.cells, a.whole.cells + a.cellCount());
    const RegionStats whole = a.whole;

    // Result 2 means the input was turned down before anything was touched, so the finished 40 x
    // 25 analysis must survive all four calls.
    EXPECT_EQ(a.Reanalyse(image, 6, 8), 2);   // 320 is no multiple of 6
    EXPECT_EQ(a.Reanalyse(image, 8, 0), 2);
    EXPECT_EQ(a.Reanalyse(image, -8, 8), 2);
    CYuvImage invalid;
    // The size would fit, but an image that has only been allocated is not accepted for analysis.
    invalid.Allocate(320, 200);
    EXPECT_EQ(a.Reanalyse(invalid, 8, 8), 2);

    EXPECT_EQ(a.state, 2);
    EXPECT_EQ(a.cols(), 40);
    EXPECT_EQ(a.rows(), 25);
    EXPECT_EQ(a.cellW, 8);
    EXPECT_EQ(std::memcmp(cells.data(), a.whole.cells, sizeof(CellStats) * cells.size()), 0);
    EXPECT_EQ(a.whole.y.sum, whole.y.sum);
    EXPECT_EQ(a.whole.y.deviation, whole.y.deviation);
}

TEST(AnalysisData, ReanalyseReportsAGridOutsideTheLimits)
{
    CYuvImage image;
    fillNoise(image, 16, 24, 3);
    CAnalysisData a;
    // Result 1 differs from 2: the cell size divides the image, but the 2 x 3 grid it gives is
    // refused, and the object ends up empty.
    EXPECT_EQ(a.Reanalyse(image, 8, 8), 1);   // two columns only
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.cellCount(), 0);
}

TEST(AnalysisData, ReanalyseMatchesTheWholeRegionWithItsCells)
{
    CYuvImage image;
    fillNoise(image, 64, 48, 21);
    CAnalysisData a;
    ASSERT_EQ(a.Reanalyse(image, 8, 8), 0);
    // The whole region is already complete after the first pass, without Finish, and must equal
    // the sum of its cells.
    long y = 0, u = 0, chroma = 0, coloured = 0;
    for (int i = 0; i < a.cellCount(); ++i) {
        y += a.cell(i).y.sum;
        u += a.cell(i).u.sum;
        chroma += a.cell(i).chroma.sum;
        coloured += a.cell(i).colouredPixels;
    }
    EXPECT_EQ(a.whole.y.sum, y);
    EXPECT_EQ(a.whole.u.sum, u);
    EXPECT_EQ(a.whole.chroma.sum, chroma);
    EXPECT_EQ(a.whole.colouredPixels, coloured);
    // Analysing again starts from empty statistics.
    ASSERT_EQ(a.Reanalyse(image, 8, 8), 0);
    // Without the reset this sum would have doubled.
    EXPECT_EQ(a.whole.y.sum, y);
}

TEST(AnalysisData, AnalyseCellOutsideTheGridDoesNothing)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 8);
    CAnalysisData a;
    ASSERT_TRUE(a.Allocate(3, 3, 8, 8));
    // Columns run from 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(a.AnalyseCell(image, 3, 0), 2);
    EXPECT_EQ(a.AnalyseCell(image, 0, -1), 2);
    EXPECT_EQ(a.whole.y.sum, 0);
    CYuvImage small;
    fillNoise(small, 16, 16, 8);
    // Cell (2, 0) is inside the grid but covers pixel columns 16 to 23, and this image ends at 15.
    EXPECT_EQ(a.AnalyseCell(small, 2, 0), 2);   // the cell would lie outside this image
    EXPECT_EQ(a.whole.y.sum, 0);
    EXPECT_EQ(a.AnalyseCell(image, 2, 2), 0);
    // Analysing one cell also adds it to the whole region, which so far holds nothing else.
    EXPECT_EQ(a.whole.y.sum, a.cell(2, 2).y.sum);
}

// ---------------------------------------------------------------- copies and resets

TEST(AnalysisData, CopyFromReproducesCellsRegionsAndState)
{
    CYuvImage image;
    fillNoise(image, 40, 36, 77);
    CAnalysisData source;
    analyse(source, image, 4, 4);
    // Values the two passes do not produce are planted by hand, so the copy has to carry over
    // every field and the state, not just what an analysis would rebuild.
    source.cell(5).colours[0] = 3;
    source.cell(5).colourCounts[3] = 16;
    source.rowRegions[2].colourCounts[3] = 16;
    source.state = 4;

    CAnalysisData copy;
    ASSERT_TRUE(copy.Allocate(7, 7, 2, 2));   // another geometry first
    copy.CopyFrom(source);
    ASSERT_EQ(copy.state, 4);
    ASSERT_EQ(copy.cellCount(), source.cellCount());
    EXPECT_EQ(copy.cellW, 4);
    // The cells must be duplicated, not shared.
    EXPECT_NE(copy.whole.cells, source.whole.cells);
    EXPECT_EQ(std::memcmp(copy.whole.cells, source.whole.cells, sizeof(CellStats) * size_t(copy.cellCount())), 0);
    EXPECT_EQ(copy.rowRegions[2].colourCounts[3], 16);
    EXPECT_EQ(copy.whole.y.deviation, source.whole.y.deviation);
    EXPECT_EQ(copy.novettes[4].v.sum, source.novettes[4].v.sum);
    EXPECT_EQ(copy.colRegions[9].chroma.deviation, source.colRegions[9].chroma.deviation);
    // Every region of the copy refers to the copy's own cells.
    EXPECT_EQ(copy.rowRegions[2].cells, copy.whole.cells);
    EXPECT_EQ(copy.colRegions[9].cells, copy.whole.cells);
    EXPECT_EQ(copy.novettes[8].cells, copy.whole.cells);
    EXPECT_EQ(copy.whole.cellCount, source.whole.cellCount);
    // The 10 x 9 grid has bands 3, 4, 3 across and 3, 3, 3 down, so the last novette starts at
    // column 7 and row 6.
    expectRect(copy.novettes[8], 7, 6, 3, 3);

    // Writing to the copy must not show through in the source.
    copy.cell(0).y.sum = 1;
    EXPECT_NE(source.cell(0).y.sum, 1);
}

TEST(AnalysisData, CopyFromAnEmptyObjectEmpties)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 1);
    CAnalysisData a, empty;
    analyse(a, image, 8, 8);
    // The source has no grid, so the old one is dropped along with its results.
    a.CopyFrom(empty);
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.cellCount(), 0);
    a.CopyFrom(a);   // harmless
    EXPECT_EQ(a.state, 0);
}

TEST(AnalysisData, CopyFromAnUnanalysedObjectKeepsOnlyTheGeometry)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 1);
    CAnalysisData a, b;
    analyse(a, image, 8, 8);
    ASSERT_TRUE(b.Allocate(3, 3, 8, 8));
    a.CopyFrom(b);
    // With a source in state 0 there are no statistics to take over: the previous results of a are
    // lost and the 3 x 3 grid remains.
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.cellCount(), 9);
}

TEST(AnalysisData, ResetAndClearColourCounts)
{
    CYuvImage image;
    fillNoise(image, 24, 24, 2);
    CAnalysisData a;
    analyse(a, image, 8, 8);
    a.cell(3).colourCounts[1] = 4;
    a.cell(3).cluster = 7;
    a.cell(3).flags = 3;
    a.whole.colourCounts[1] = 4;
    a.rowRegions[1].colourCounts[1] = 4;
    a.colRegions[0].colourCounts[1] = 4;
    a.novettes[3].colourCounts[1] = 4;

    // The reset treats colour counts unevenly: those of the cells are kept, while those of the
    // regions go to zero together with everything else.
    a.ResetStatistics();
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(a.cellCount(), 9);
    EXPECT_EQ(a.cell(3).colourCounts[1], 4);
    EXPECT_EQ(a.cell(3).cluster, 0);
    EXPECT_EQ(a.cell(3).flags, 0);
    EXPECT_EQ(a.cell(3).y.deviation, 0.0f);
    EXPECT_EQ(a.whole.colourCounts[1], 0);
    EXPECT_EQ(a.rowRegions[1].colourCounts[1], 0);
    EXPECT_EQ(a.novettes[3].colourCounts[1], 0);
    EXPECT_EQ(a.novettes[3].y.min, 32767);

    // The reset has just cleared the region counts, so they are planted again. Indexes 0, 1 and 15
    // include both ends of the array.
    a.cell(3).colourCounts[1] = 4;
    a.rowRegions[1].colourCounts[1] = 4;
    a.colRegions[0].colourCounts[15] = 4;
    a.novettes[3].colourCounts[1] = 4;
    a.whole.colourCounts[0] = 4;
    a.ClearColourCounts();
    EXPECT_EQ(a.cell(3).colourCounts[1], 0);
    EXPECT_EQ(a.rowRegions[1].colourCounts[1], 0);
    EXPECT_EQ(a.colRegions[0].colourCounts[15], 0);
    EXPECT_EQ(a.novettes[3].colourCounts[1], 0);
    EXPECT_EQ(a.whole.colourCounts[0], 0);
}

TEST(AnalysisData, ReleaseEmptiesAndAllowsANewGrid)
{
    CAnalysisData a;
    ASSERT_TRUE(a.Allocate(4, 4, 2, 2));
    a.Release();
    EXPECT_EQ(a.cellCount(), 0);
    EXPECT_EQ(a.cols(), 0);
    EXPECT_EQ(a.cellW, 0);
    EXPECT_EQ(a.rowRegions, nullptr);
    EXPECT_EQ(a.novettes[4].width, 0);
    // The same geometry as before the release: the shortcut that only resets statistics must not
    // apply now that the array is gone.
    ASSERT_TRUE(a.Allocate(4, 4, 2, 2));
    EXPECT_EQ(a.cellCount(), 16);
}

TEST(AnalysisData, LargeGridAnalysesEveryCell)
{
    // 256 x 253 cells, close to the cell limit.
    CYuvImage image;
    // 2048 / 8 = 256 and 2024 / 8 = 253, which makes 64768 cells against a limit of 65000.
    fillNoise(image, 2048, 2024, 2024);
    CAnalysisData a;
    analyse(a, image, 8, 8);
    ASSERT_EQ(a.cellCount(), 256 * 253);
    // The four corners of the grid: both ends of the first row and both ends of the last.
    for (int i : {0, 255, 256 * 252, 256 * 253 - 1}) {
        const RegionStats one = a.CellAsRegion(i);
        const Reference ref = reference(a, image, one);
        // Added up from the pixels here because reference() takes its sums from the cells and
        // could not reveal a wrong one.
        long sum = 0;
        for (int y = one.firstRow * 8; y < one.firstRow * 8 + 8; ++y)
            for (int x = one.firstCol * 8; x < one.firstCol * 8 + 8; ++x)
                sum += image.yPlane[image.index(x, y)];
        EXPECT_EQ(a.cell(i).y.sum, sum);
        EXPECT_NEAR(a.cell(i).v.deviation, ref.vDev, ref.vDev * 1e-5);
    }
    expectRegion(a, image, a.novettes[8]);
}

} // namespace
