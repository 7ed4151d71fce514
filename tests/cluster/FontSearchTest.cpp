// The font as a quantiser: after SearchFont every cell sits with its nearest character, every
// character is the rounded mean of its cells, the rounds never end worse than the passes alone,
// the set grows to "Max" when asked and old characters keep their blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

struct Picture {
    const char* name;
    int width, height, cellW, cellH;
    int chroma;     // the noise's U and V reach +-chroma; 0 for grey
    int kinds;      // 0: noise; otherwise cells of this many flat colours
};

class Quantised {
public:
    CYuvImage image;
    CAnalysisData analysis;
    CClusterSet set;

    // A picture, and clusters seeded from its first cells with every other cell put in the
    // first cluster: a poor start that leaves the search all the work.
    void make(const Picture& p, int clusters, int maxClusters)
    {
        if (p.kinds == 0) {
            ASSERT_TRUE(testsupport::fillNoise(image, p.width, p.height, 7, -p.chroma, p.chroma));
        } else {
            testsupport::fillImage(image, p.width, p.height, 0, 0, 0);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const int kind = ((x / p.cellW) * 7 + (y / p.cellH) * 3) % p.kinds;
                    image.yPlane[image.index(x, y)] = uint8_t(40 + 60 * kind);
                    image.uPlane[image.index(x, y)] = int8_t(kind * 9 - 10);
                }
        }
        ASSERT_EQ(analysis.Reanalyse(image, p.cellW, p.cellH), 0);
        analysis.Finish(image);
        ASSERT_EQ(set.Bind(analysis, image), 0);
        set.maxClusters = maxClusters;
        for (int seed = 0; seed < clusters; ++seed) {
            const CellStats& cell = analysis.cell(seed);
            ASSERT_EQ(set.NewCluster(ClusterVector{float(cell.y.sum), float(cell.u.sum), float(cell.v.sum),
                                                   cell.y.deviation, cell.u.deviation, cell.v.deviation},
                                     seed),
                      seed);
        }
        for (int c = clusters; c < analysis.cellCount(); ++c)
            ASSERT_GT(set.AddCell(c, 0, nullptr), 0) << c;
    }

    int pixel(const CYuvImage& from, int block, int i, int j, int plane) const
    {
        const int at = from.index((block % analysis.cols()) * analysis.cellW + i,
                                  (block / analysis.cols()) * analysis.cellH + j);
        return plane == 0 ? from.yPlane[at] : plane == 1 ? from.uPlane[at] : from.vPlane[at];
    }

    int64_t distance(int cell, int block) const
    {
        int64_t total = 0;
        for (int plane = 0; plane < 3; ++plane)
            for (int j = 0; j < analysis.cellH; ++j)
                for (int i = 0; i < analysis.cellW; ++i) {
                    const int d = pixel(image, cell, i, j, plane) - pixel(set.fontImage, block, i, j, plane);
                    total += d * d;
                }
        return total;
    }

    int64_t error() const
    {
        int64_t total = 0;
        for (int c = 0; c < analysis.cellCount(); ++c)
            total += distance(c, analysis.cell(c).cluster);
        return total;
    }

    // Every cell a member of a cluster whose block is nearest; every block (but old ones) the
    // mean of its members rounded half away from zero; the energy index whole.
    void expectQuantiser(int oldCluster = -1) const
    {
        ASSERT_TRUE(set.fontImage.valid);
        EXPECT_EQ(set.energyCount, set.clusterCount);
        std::vector<int> members(size_t(set.clusterCount), 0);
        int wrong = 0;
        for (int c = 0; c < analysis.cellCount(); ++c) {
            const CellStats& cell = analysis.cell(c);
            ASSERT_TRUE(cell.flags & clusterflag::Member) << "cell " << c;
            ASSERT_LT(int(cell.cluster), set.clusterCount) << "cell " << c;
            ++members[cell.cluster];
            const int64_t own = distance(c, cell.cluster);
            for (int k = 0; k < set.clusterCount; ++k)
                if (distance(c, k) < own && ++wrong <= 3)
                    ADD_FAILURE() << "cell " << c << " in " << cell.cluster << ", block " << k << " is nearer";
        }
        EXPECT_EQ(wrong, 0);
        for (int k = 0; k < set.clusterCount; ++k) {
            EXPECT_EQ(set.clusters[k].memberCount, members[size_t(k)]) << "cluster " << k;
            ASSERT_GT(members[size_t(k)], 0) << "an empty cluster stayed: " << k;
            if (k == oldCluster)
                continue;
            for (int plane = 0; plane < 3; ++plane)
                for (int j = 0; j < analysis.cellH; ++j)
                    for (int i = 0; i < analysis.cellW; ++i) {
                        int sum = 0;
                        for (int c = 0; c < analysis.cellCount(); ++c)
                            if (analysis.cell(c).cluster == k)
                                sum += pixel(image, c, i, j, plane);
                        const int n = members[size_t(k)];
                        const int rounded = (2 * std::abs(sum) + n) / (2 * n) * (sum < 0 ? -1 : 1);
                        ASSERT_EQ(pixel(set.fontImage, k, i, j, plane), rounded)
                            << "cluster " << k << " plane " << plane << " at " << i << "," << j;
                    }
        }
    }
};

const Picture kPictures[] = {
    {"grey noise, 8 x 8 cells", 64, 48, 8, 8, 0, 0},
    {"colour noise, 4 x 8 cells", 48, 48, 4, 8, 40, 0},
    {"colour noise, 4 x 4 cells", 40, 24, 4, 4, 100, 0},
    {"five flat colours", 48, 32, 4, 4, 0, 5},
};

class FontSearchPictures : public testing::TestWithParam<Picture> {};

TEST_P(FontSearchPictures, EndsWithEveryCellAtItsNearestCharacterAndEveryCharacterAtItsMean)
{
    for (const int rounds : {0, 4}) {
        SCOPED_TRACE(testing::Message() << rounds << " rounds");
        Quantised q;
        q.make(GetParam(), 6, 6);
        const FontSearchResult r = q.set.SearchFont(q.image, FontSearch{100, rounds}, nullptr);
        EXPECT_GE(r.passes, 1);
        EXPECT_LT(r.passes, 100) << "the passes settle";
        EXPECT_LE(r.rounds, rounds);
        q.expectQuantiser();
        EXPECT_EQ(r.error, q.error());
        // Settled: searching again moves nothing.
        const FontSearchResult again = q.set.SearchFont(q.image, FontSearch{100, 0}, nullptr);
        EXPECT_EQ(again.passes, 1);
        EXPECT_EQ(again.error, r.error);
    }
}

TEST_P(FontSearchPictures, TheRoundsNeverEndWorseThanThePassesAlone)
{
    Quantised high, best;
    high.make(GetParam(), 8, 8);
    best.make(GetParam(), 8, 8);
    const int64_t start = high.error();
    const FontSearchResult h = high.set.SearchFont(high.image, FontSearch{100, 0}, nullptr);
    const FontSearchResult b = best.set.SearchFont(best.image, FontSearch{100, 6}, nullptr);
    EXPECT_LE(h.error, start);
    EXPECT_LE(b.error, h.error);
    EXPECT_LE(b.kept, b.rounds);
    best.expectQuantiser();
}

TEST_P(FontSearchPictures, GrowsToMaxWithTheCellsServedWorst)
{
    Quantised q;
    q.make(GetParam(), 2, 9);
    q.set.SearchFont(q.image, FontSearch{100, 0, 100}, nullptr);
    if (GetParam().kinds > 0) {
        // No more characters than there are kinds of cell, and each shown exactly.
        EXPECT_EQ(q.set.clusterCount, GetParam().kinds);
        EXPECT_EQ(q.error(), 0);
    } else {
        EXPECT_EQ(q.set.clusterCount, 9);
    }
    q.expectQuantiser();
}

INSTANTIATE_TEST_SUITE_P(Pictures, FontSearchPictures, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<Picture>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(FontSearch, AnOldCharacterKeepsItsBlock)
{
    Quantised q;
    q.make(kPictures[1], 5, 5);
    // The old font's block 3 is cell 0 a little brighter: cell 0 stays with it, whose mean
    // would be cell 0 itself.
    CClusterSet old;
    ASSERT_NE(old.fontImage.Allocate(q.image.width, q.image.height), nullptr);
    old.fontImage.CopyFrom(q.image);
    const int cellW = q.analysis.cellW, cellH = q.analysis.cellH;
    for (int j = 0; j < cellH; ++j)
        for (int i = 0; i < cellW; ++i) {
            const int to = old.fontImage.index(3 * cellW + i, j), from = q.image.index(i, j);
            old.fontImage.yPlane[to] = uint8_t(std::min(255, q.image.yPlane[from] + 3));
            old.fontImage.uPlane[to] = q.image.uPlane[from];
            old.fontImage.vPlane[to] = q.image.vPlane[from];
        }
    old.fontImage.MarkValid();
    q.set.clusters[0].flags |= 3 * 64 + clusterflag::OldCharacter;
    q.set.SearchFont(q.image, FontSearch{100, 3}, &old);
    int kept = -1;
    for (int k = 0; k < q.set.clusterCount; ++k)
        if (q.set.clusters[k].flags & clusterflag::OldCharacter) {
            EXPECT_EQ(kept, -1) << "one old character";
            kept = k;
        }
    ASSERT_GE(kept, 0) << "the old character serves cell 0";
    for (int plane = 0; plane < 3; ++plane)
        for (int j = 0; j < cellH; ++j)
            for (int i = 0; i < cellW; ++i)
                ASSERT_EQ(q.pixel(q.set.fontImage, kept, i, j, plane), q.pixel(old.fontImage, 3, i, j, plane))
                    << plane << " at " << i << "," << j;
    q.expectQuantiser(kept);
}

TEST(FontSearch, NothingToSearchWithoutClustersOrABoundGrid)
{
    CClusterSet empty;
    CYuvImage image;
    ASSERT_TRUE(testsupport::fillNoise(image, 32, 32, 3, 0, 0));
    EXPECT_EQ(empty.SearchFont(image, FontSearch{}, nullptr).passes, 0);
    Quantised q;
    q.make(kPictures[0], 3, 3);
    CYuvImage other;
    ASSERT_TRUE(testsupport::fillNoise(other, 32, 32, 3, 0, 0));
    EXPECT_EQ(q.set.SearchFont(other, FontSearch{}, nullptr).passes, 0) << "another size than the grid";
}

} // namespace
