// The best-quality refinement: exact rebuilding and matching after the automatic build.
#include <gtest/gtest.h>

#include <cstdint>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

// Squared difference of every cell to the block of its cluster, summed over the picture.
int64_t rebuildError(const CYuvImage& image, const CAnalysisData& a, const CClusterSet& set)
{
    int64_t total = 0;
    for (int c = 0; c < a.cellCount(); ++c) {
        const int k = a.cell(c).cluster;
        for (int j = 0; j < a.cellH; ++j)
            for (int i = 0; i < a.cellW; ++i) {
                const int p = image.index((c % a.cols()) * a.cellW + i, (c / a.cols()) * a.cellH + j);
                const int f = set.fontImage.index((k % a.cols()) * a.cellW + i, (k / a.cols()) * a.cellH + j);
                const int dy = image.yPlane[p] - set.fontImage.yPlane[f];
                const int du = image.uPlane[p] - set.fontImage.uPlane[f];
                const int dv = image.vPlane[p] - set.fontImage.vPlane[f];
                total += dy * dy + du * du + dv * dv;
            }
    }
    return total;
}

// Four kinds of 4 x 4 cells — two gradients and two flats of near energy — seeded badly: both
// seeds are flat cells, so the matching by energy puts the gradients with the wrong flats.
class RefineFont : public testing::Test {
protected:
    CYuvImage image;
    CAnalysisData analysis;
    CClusterSet set;

    void SetUp() override
    {
        testsupport::fillImage(image, 32, 16, 0, 0, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const int kind = (x / 4 + y / 4) % 4, i = image.index(x, y);
                const int ramp = (x % 4) * 40 + (y % 4) * 10;
                image.yPlane[i] = uint8_t(kind == 0 ? 60 + ramp : kind == 1 ? 200 - ramp : kind == 2 ? 130 : 90);
                image.uPlane[i] = int8_t(kind == 3 ? 30 : 0);
            }
        ASSERT_EQ(analysis.Reanalyse(image, 4, 4), 0);
        analysis.Finish(image);
        ASSERT_EQ(set.Bind(analysis, image), 0);
        for (int seed : {2, 3, 6}) {
            const CellStats& cell = analysis.cell(seed);
            ASSERT_GE(set.NewCluster(ClusterVector{float(cell.y.sum), float(cell.u.sum), float(cell.v.sum),
                                                   cell.y.deviation, cell.u.deviation, cell.v.deviation},
                                     seed),
                      0);
        }
        set.BuildFont(image, nullptr, nullptr);
        ASSERT_GT(set.MatchAll(image, true).cells, 0);
        set.BuildFont(image, nullptr, nullptr);
    }
};

TEST_F(RefineFont, NeverRebuildsWorseAndEndsWhenNothingMoves)
{
    const int64_t before = rebuildError(image, analysis, set);
    const int passes = set.RefineFont(image, 8, nullptr);
    EXPECT_GE(passes, 1);
    EXPECT_LT(passes, 8) << "four kinds settle long before";
    set.BuildFont(image, nullptr, nullptr);
    const int64_t after = rebuildError(image, analysis, set);
    EXPECT_LE(after, before);
    for (int c = 0; c < analysis.cellCount(); ++c) {
        ASSERT_TRUE(analysis.cell(c).flags & clusterflag::Member) << c;
        ASSERT_LT(analysis.cell(c).cluster, set.clusterCount);
    }
    // Settled: another pass moves nothing and changes nothing.
    EXPECT_EQ(set.RefineFont(image, 8, nullptr), 1);
    set.BuildFont(image, nullptr, nullptr);
    EXPECT_EQ(rebuildError(image, analysis, set), after);
    EXPECT_EQ(set.energyCount, set.clusterCount);
}

TEST_F(RefineFont, NothingToRefineWithoutClusters)
{
    CClusterSet empty;
    EXPECT_EQ(empty.RefineFont(image, 8, nullptr), 0);
    ASSERT_EQ(set.Bind(analysis, image), 0);
    EXPECT_EQ(set.RefineFont(image, 8, nullptr), 0);
}

} // namespace
