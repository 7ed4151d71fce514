// The first pass of the statistics as the import fills the analysis data through its sink.
#include <gtest/gtest.h>

#include "cluster/AnalysisData.h"
#include "image/ImportSettings.h"
#include "image/YuvImage.h"
#include "support/ImportBytes.h"
#include "support/PictureBytes.h"

using namespace testpictures;
using testsupport::cells;

namespace {

class ImportStatistics : public testing::Test {
protected:
    ImportResult import(const std::vector<uint8_t>& bytes)
    {
        return testsupport::importBytes(image, AnalysisStatistics(analysis), bytes, settings);
    }

    ImportSettings settings = cells(8, 8);
    CYuvImage image;
    CAnalysisData analysis;
};

TEST_F(ImportStatistics, ConstantColourGivesEqualMinimaAndMaxima)
{
    ASSERT_EQ(import(ppm(24, 24, solid({200, 100, 50}))), ImportResult::Ok);
    ASSERT_EQ(analysis.cellCount(), 9);
    const int y = 124, u = -41, v = 54, ci = 150;
    for (int k = 0; k < 9; ++k) {
        const CellStats& c = analysis.cell(k);
        EXPECT_EQ(c.y.min, y);
        EXPECT_EQ(c.y.max, y);
        EXPECT_EQ(c.y.sum, 64 * y);
        EXPECT_EQ(c.y.sumSquares, 64 * y * y);
        EXPECT_EQ(c.chroma.min, ci);
        EXPECT_EQ(c.chroma.max, ci);
        EXPECT_EQ(c.chroma.sum, 64 * ci);
        EXPECT_EQ(c.chroma.sumSquares, 64 * ci * ci);
        EXPECT_EQ(c.colouredPixels, 64);
        EXPECT_EQ(c.u.min, u);
        EXPECT_EQ(c.u.max, u);
        EXPECT_EQ(c.u.sum, 64 * u);
        EXPECT_EQ(c.u.sumSquares, 64 * u * u);
        EXPECT_EQ(c.v.min, v);
        EXPECT_EQ(c.v.sum, 64 * v);
    }
    const RegionStats& w = analysis.whole;
    EXPECT_EQ(w.y.min, y);
    EXPECT_EQ(w.y.max, y);
    EXPECT_EQ(w.y.sum, 576 * y);
    EXPECT_FLOAT_EQ(w.y.sumSquares, 576.0f * y * y);
    EXPECT_EQ(w.colouredPixels, 576);
    EXPECT_EQ(w.chroma.sum, 576 * ci);
    EXPECT_EQ(w.u.min, u);
    EXPECT_EQ(w.u.max, u);
    EXPECT_EQ(w.u.sum, 576 * u);
    EXPECT_EQ(w.v.max, v);
    EXPECT_EQ(analysis.state, 1);
}

TEST_F(ImportStatistics, GreyPictureHasNoChroma)
{
    ASSERT_EQ(import(pgm(24, 24, [](int x, int y) { return uint8_t(x * y); })), ImportResult::Ok);
    EXPECT_EQ(analysis.whole.chroma.min, 0);
    EXPECT_EQ(analysis.whole.colouredPixels, 0);
    for (int k = 0; k < analysis.cellCount(); ++k) {
        EXPECT_EQ(analysis.cell(k).chroma.min, 0);
        EXPECT_EQ(analysis.cell(k).chroma.max, 0);
        EXPECT_EQ(analysis.cell(k).chroma.sum, 0);
        EXPECT_EQ(analysis.cell(k).colouredPixels, 0);
    }
}

TEST_F(ImportStatistics, LumaStatisticsAgreeWithAFreshAnalysis)
{
    const ColourAt at = [](int x, int y) { return Rgb{uint8_t(x * 11 + y), uint8_t(y * 7), uint8_t(x ^ y)}; };
    settings = cells(4, 8);
    ASSERT_EQ(import(bmp24(40, 32, at)), ImportResult::Ok);
    CAnalysisData fresh;
    ASSERT_EQ(fresh.Reanalyse(image, 4, 8), 0);
    ASSERT_EQ(fresh.cellCount(), analysis.cellCount());
    for (int k = 0; k < analysis.cellCount(); ++k) {
        EXPECT_EQ(analysis.cell(k).y.min, fresh.cell(k).y.min) << k;
        EXPECT_EQ(analysis.cell(k).y.max, fresh.cell(k).y.max) << k;
        EXPECT_EQ(analysis.cell(k).y.sum, fresh.cell(k).y.sum) << k;
        EXPECT_EQ(analysis.cell(k).y.sumSquares, fresh.cell(k).y.sumSquares) << k;
    }
    EXPECT_EQ(analysis.whole.y.sum, fresh.whole.y.sum);
    EXPECT_EQ(analysis.whole.y.sumSquares, fresh.whole.y.sumSquares);
    analysis.Finish(image);
    EXPECT_EQ(analysis.state, 2);
}

TEST_F(ImportStatistics, ColouredPixelsAreCountedPerCell)
{
    // Left half red, right half grey: only the left cells hold coloured pixels.
    settings = cells(4, 4);
    ASSERT_EQ(import(ppm(24, 12, [](int x, int) { return x < 12 ? Rgb{255, 0, 0} : Rgb{90, 90, 90}; })),
              ImportResult::Ok);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            const CellStats& cell = analysis.cell(c, r);
            EXPECT_EQ(cell.colouredPixels, c < 3 ? 16 : 0);
            EXPECT_EQ(cell.chroma.max, c < 3 ? 255 : 0);
            EXPECT_EQ(cell.u.min, c < 3 ? -43 : 0);
            EXPECT_EQ(cell.v.max, c < 3 ? 127 : 0);
        }
    EXPECT_EQ(analysis.whole.colouredPixels, 144);
    EXPECT_EQ(analysis.whole.chroma.min, 0);
    EXPECT_EQ(analysis.whole.chroma.max, 255);
    EXPECT_EQ(analysis.whole.v.sum, 144 * 127);
}

TEST_F(ImportStatistics, TooFewCellsForAGrid)
{
    // 5 pixels across with 8-pixel cells would be a single cell; 16 across only two.
    EXPECT_EQ(import(pgm(5, 24, [](int, int) { return uint8_t(1); })), ImportResult::TooFewCells);
    EXPECT_EQ(import(pgm(16, 24, [](int, int) { return uint8_t(1); })), ImportResult::TooFewCells);
    EXPECT_EQ(import(pgm(24, 16, [](int, int) { return uint8_t(1); })), ImportResult::TooFewCells);
    EXPECT_EQ(image.valid, 0);
    settings.cellWidth = 0;
    EXPECT_EQ(import(pgm(24, 24, [](int, int) { return uint8_t(1); })), ImportResult::NoMemory);
}

} // namespace
