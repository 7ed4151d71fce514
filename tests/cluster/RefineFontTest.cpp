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

// After the refinement every cell sits in the cluster whose block is nearest, as trying every
// block of the font by hand finds. Four kinds of cells with a little noise, one cluster seeded
// from a cell of each kind, and every other cell put in the last cluster to begin with.
TEST(RefineFontNearest, EveryCellEndsInItsNearestBlock)
{
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(testing::Message() << "kinds shifted by " << shift);
        CYuvImage image;
        testsupport::fillImage(image, 32, 24, 0, 0, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const int kind = (x / 4 + y / 4 + shift) % 4, i = image.index(x, y);
                const int ramp = (x % 4) * 40 + (y % 4) * 10, noise = (x * 7 + y * 13) % 5;
                image.yPlane[i] = uint8_t((kind == 0 ? 60 + ramp : kind == 1 ? 200 - ramp : kind == 2 ? 130 : 90) + noise);
                image.uPlane[i] = int8_t(kind == 3 ? 30 : 0);
            }
        CAnalysisData analysis;
        ASSERT_EQ(analysis.Reanalyse(image, 4, 4), 0);
        analysis.Finish(image);
        CClusterSet set;
        ASSERT_EQ(set.Bind(analysis, image), 0);
        for (int seed = 0; seed < 4; ++seed) {   // cells 0..3 of the top row: one of each kind
            const CellStats& cell = analysis.cell(seed);
            ASSERT_EQ(set.NewCluster(ClusterVector{float(cell.y.sum), float(cell.u.sum), float(cell.v.sum),
                                                   cell.y.deviation, cell.u.deviation, cell.v.deviation},
                                     seed),
                      seed);
            set.AddCell(seed, seed, nullptr);
        }
        for (int c = 4; c < analysis.cellCount(); ++c)
            ASSERT_GT(set.AddCell(c, 3, nullptr), 0) << c;
        const int passes = set.RefineFont(image, 50, nullptr);
        ASSERT_LT(passes, 50) << "the passes settle";
        // Settled: the blocks of the members are those the last pass compared.
        set.BuildFont(image, nullptr, nullptr);
        ASSERT_TRUE(set.fontImage.valid);
        const int cols = analysis.cols();
        auto distance = [&](int c, int k) {
            int64_t total = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const int p = image.index((c % cols) * 4 + i, (c / cols) * 4 + j);
                    const int f = set.fontImage.index((k % cols) * 4 + i, (k / cols) * 4 + j);
                    const int dy = image.yPlane[p] - set.fontImage.yPlane[f];
                    const int du = image.uPlane[p] - set.fontImage.uPlane[f];
                    const int dv = image.vPlane[p] - set.fontImage.vPlane[f];
                    total += dy * dy + du * du + dv * dv;
                }
            return total;
        };
        int wrong = 0;
        for (int c = 0; c < analysis.cellCount(); ++c) {
            const int k = analysis.cell(c).cluster;
            ASSERT_LT(k, set.clusterCount) << c;
            int nearestBlock = k;
            for (int b = 0; b < set.clusterCount; ++b)
                if (distance(c, b) < distance(c, nearestBlock))
                    nearestBlock = b;
            if (nearestBlock != k && ++wrong < 4)
                ADD_FAILURE() << "cell " << c << " in cluster " << k << ", nearest block " << nearestBlock;
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
