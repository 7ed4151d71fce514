// The nearest-cell search that seeds clusters at extreme and average cells.
#include <gtest/gtest.h>

#include <array>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

using Quad = std::array<int, 4>;   // a 2 x 2 cell's pixels, row by row
constexpr Quad flat(int a) { return Quad{a, a, a, a}; }

// 3 x 3 cells of 2 x 2 pixels, grey and flat at luma 128 until set otherwise.
class CellSearchTest : public testing::Test {
protected:
    CellSearchTest() { testsupport::fillImage(image, 6, 6, 128, 0, 0); }

    void setCell(int c, const Quad& y, const Quad& u = Quad{}, const Quad& v = Quad{})
    {
        for (int p = 0; p < 4; ++p) {
            const int i = image.index((c % 3) * 2 + p % 2, (c / 3) * 2 + p / 2);
            image.yPlane[i] = uint8_t(y[size_t(p)]);
            image.uPlane[i] = int8_t(u[size_t(p)]);
            image.vPlane[i] = int8_t(v[size_t(p)]);
        }
    }
    void analyse(int cellW = 2, int cellH = 2)
    {
        ASSERT_EQ(analysis.Reanalyse(image, cellW, cellH), 0);
        analysis.Finish(image);
        ASSERT_EQ(analysis.state, AnalysisComplete);
    }

    void expectNearest(float tY, float tU, float tV, bool useY, bool useU, bool useV, int col, int row) const
    {
        const CellPosition p = FindNearestCell(analysis, tY, tU, tV, useY, useU, useV);
        EXPECT_EQ(p.col, col);
        EXPECT_EQ(p.row, row);
    }

    CYuvImage image;
    CAnalysisData analysis;
};

struct SearchCase {
    const char* name;
    float tY, tU, tV;
    bool useY, useU, useV;
    int col, row;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchChannels : public CellSearchTest, public testing::WithParamInterface<SearchCase> {};

// Cell 3 is black, cell 4 white with U 30 and V -30 (sums 1020, 120, -120), the rest grey 128.
TEST_P(SearchChannels, UsesOnlyTheChannelsAskedFor)
{
    setCell(3, flat(0));
    setCell(4, flat(255), flat(30), flat(-30));
    analyse();
    ASSERT_EQ(analysis.cell(4).u.sum, 120);
    const SearchCase& c = GetParam();
    expectNearest(c.tY, c.tU, c.tV, c.useY, c.useU, c.useV, c.col, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchChannels,
    testing::Values(SearchCase{"darkest", 0, 0, 0, true, false, false, 0, 1},
                    SearchCase{"brightest", 1020, 0, 0, true, false, false, 1, 1},
                    SearchCase{"colour_only", 0, 120, -120, false, true, true, 1, 1},
                    // The black cell's Y is exact; its U and V miss by 120 each, weighed by a third.
                    SearchCase{"all_channels", 0, 120, -120, true, true, true, 0, 1},
                    // Every grey cell has U sum 0: a tie, won by the highest index.
                    SearchCase{"grey_ties", 0, 0, 0, false, true, false, 2, 2},
                    SearchCase{"no_channel", 0, 0, 0, false, false, false, 2, 2}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(CellSearchTest, AFlatPictureGivesTheLastCell)
{
    analyse();
    for (float target : {0.0f, 512.0f, 1020.0f}) {
        SCOPED_TRACE(target);
        expectNearest(target, 0, 0, true, true, true, 2, 2);
    }
}

TEST_F(CellSearchTest, SpreadCountsThreeTimesForLuma)
{
    // Target sum 400. Cell 5 hits it with a spread of 400 (score 1200); cell 2 misses by 32
    // without spread (1024) and wins.
    for (int c = 0; c < 9; ++c)
        setCell(c, flat(200));
    setCell(2, flat(108));
    setCell(5, {90, 110, 110, 90});
    analyse();
    ASSERT_EQ(analysis.cell(5).y.deviation, 400.0f);
    expectNearest(400, 0, 0, true, false, false, 2, 0);
}

TEST_F(CellSearchTest, ChromaWeighsAThirdOfLuma)
{
    // Cell 1: luma exact, U sum 30 with spread 3: (900 + 2 * 3) / 3 = 302. Cell 7: U exact,
    // luma sum 418 with spread 1: 18^2 + 3 = 327.
    for (int c = 0; c < 9; ++c)
        setCell(c, flat(0));
    setCell(1, flat(100), {8, 8, 8, 6});
    setCell(7, {104, 105, 104, 105});
    analyse();
    ASSERT_EQ(analysis.cell(1).u.sum, 30);
    expectNearest(400, 0, 0, true, true, true, 1, 0);
}

TEST_F(CellSearchTest, SixteenBySixteenCellsDoNotOverflow)
{
    // A white 256-pixel cell has the sum 65280; a black one misses that target by 65280, whose
    // square needs more than 32 bits.
    testsupport::fillImage(image, 48, 48, 0, 0, 0);
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            image.yPlane[image.index(x, y)] = 255;
    analyse(16, 16);
    ASSERT_EQ(analysis.cell(4).y.sum, 65280);
    expectNearest(255.0f * 256, 0, 0, true, false, false, 1, 1);
    expectNearest(0, 0, 0, true, false, false, 2, 2);
}

TEST_F(CellSearchTest, NoScoreBelowTheStartGivesTheFirstCell)
{
    analyse();
    expectNearest(1e11f, 0, 0, true, false, false, 0, 0);
}

} // namespace
