// Font building, matching and splitting on small hand-worked pictures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

// The lumas of a 2 x 2 cell: top left, top right, bottom left, bottom right.
using Quad = std::array<int, 4>;
constexpr Quad flat(int a) { return Quad{a, a, a, a}; }

// Rounds every pixel to one of two lumas and a few chroma values, and notes each block asked for.
struct RoundingDitherer final : BlockDitherer {
    std::vector<std::array<int, 4>> blocks;
    void ditherBlock(CYuvImage& font, int left, int top, int right, int bottom) override
    {
        blocks.push_back({left, top, right, bottom});
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const int i = font.index(x, y);
                font.yPlane[i] = font.yPlane[i] >= 128 ? 200 : 40;
                font.uPlane[i] = font.uPlane[i] >= 0 ? 16 : -16;
                font.vPlane[i] = font.vPlane[i] > 0 ? 8 : 0;
            }
    }
};

// A picture of 3 x 3 cells of 2 x 2 pixels (grey unless coloured by hand), its complete
// analysis and a set bound to both.
class ClusterMatchingTest : public testing::Test {
protected:
    ClusterMatchingTest() { testsupport::fillImage(image, 6, 6, 0, 0, 0); }

    // Pixel p (0..3, row by row) of cell c.
    int at(int c, int p) const { return image.index((c % 3) * 2 + p % 2, (c / 3) * 2 + p / 2); }
    void setCell(int c, const Quad& y, const Quad& u = Quad{}, const Quad& v = Quad{})
    {
        for (int p = 0; p < 4; ++p) {
            image.yPlane[at(c, p)] = uint8_t(y[size_t(p)]);
            image.uPlane[at(c, p)] = int8_t(u[size_t(p)]);
            image.vPlane[at(c, p)] = int8_t(v[size_t(p)]);
        }
    }
    void bind()
    {
        ASSERT_EQ(analysis.Reanalyse(image, 2, 2), 0);
        analysis.Finish(image);
        ASSERT_EQ(set.Bind(analysis, image), 0);
    }
    void grey(const std::array<Quad, 9>& cells)
    {
        for (int c = 0; c < 9; ++c)
            setCell(c, cells[size_t(c)]);
        bind();
    }
    // A cluster seeded at a cell, with the cell's own statistics as its centre.
    int seed(int cell)
    {
        const CellStats& c = analysis.cell(cell);
        const ClusterVector own{float(c.y.sum), float(c.u.sum), float(c.v.sum), c.y.deviation, c.u.deviation,
                                c.v.deviation};
        return set.NewCluster(own, cell);
    }
    // Block k of the font image in one plane (0 Y, 1 U, 2 V).
    Quad fontBlock(int k, int plane = 0) const
    {
        Quad q;
        for (int p = 0; p < 4; ++p) {
            const int i = at(k, p);
            q[size_t(p)] = plane == 0 ? set.fontImage.yPlane[i] : plane == 1 ? set.fontImage.uPlane[i] : set.fontImage.vPlane[i];
        }
        return q;
    }
    static void expectCentre(const ClusterVector& got, const ClusterVector& want)
    {
        EXPECT_EQ(got.dcY, want.dcY);
        EXPECT_EQ(got.dcU, want.dcU);
        EXPECT_EQ(got.dcV, want.dcV);
        EXPECT_EQ(got.acY, want.acY);
        EXPECT_EQ(got.acU, want.acU);
        EXPECT_EQ(got.acV, want.acV);
    }
    // Every cluster has one entry, holding its energy, and the index ascends.
    void expectIndexComplete() const
    {
        ASSERT_EQ(set.energyCount, set.clusterCount);
        std::set<int> named;
        for (int i = 0; i < set.energyCount; ++i) {
            const EnergyEntry& e = set.energyIndex[i];
            named.insert(e.cluster);
            EXPECT_EQ(e.energy, set.clusters[e.cluster].totalEnergy) << "position " << i;
            if (i > 0) {
                EXPECT_LE(set.energyIndex[i - 1].energy, e.energy) << "position " << i;
            }
        }
        EXPECT_EQ(int(named.size()), set.clusterCount);
    }

    CYuvImage image;
    CAnalysisData analysis;
    CClusterSet set;
};

// ---------------------------------------------------------------- BuildFont

// Cluster 0 holds cells 0 and 1 (pixel means with halves), cluster 1 has no members.
class BuildFontTest : public ClusterMatchingTest {
protected:
    void SetUp() override
    {
        setCell(0, {10, 20, 30, 40}, {-3, 1, 0, 0}, {5, 0, 0, 0});
        setCell(1, {11, 21, 31, 41}, {-4, 2, 0, 0}, {6, 0, 0, 0});
        bind();
        ASSERT_EQ(set.NewCluster(ClusterVector{1, 2, 3, 4, 5, 6}, -1), 0);
        ASSERT_EQ(set.AddCell(0, 0, nullptr), 1);
        ASSERT_EQ(set.AddCell(1, 0, nullptr), 2);
        ASSERT_EQ(set.NewCluster(ClusterVector{202, -42, 6, 77, 1, 2}, -1), 1);
    }
    // An old font whose character 5 has lumas 200 100 0 255 and U 10 -10 0 0.
    void oldFontWithCharacter5(CClusterSet& old) const
    {
        testsupport::fillImage(old.fontImage, 6, 6, 0, 0, 0);
        for (int p = 0; p < 4; ++p) {
            old.fontImage.yPlane[at(5, p)] = uint8_t(Quad{200, 100, 0, 255}[size_t(p)]);
            old.fontImage.uPlane[at(5, p)] = int8_t(Quad{10, -10, 0, 0}[size_t(p)]);
        }
    }
};

TEST_F(BuildFontTest, MembersGiveTruncatedMeansAndTheUntruncatedSums)
{
    set.BuildFont(image, nullptr, nullptr);
    EXPECT_EQ(set.fontImage.valid, 1);
    // Means 10.5 20.5 30.5 40.5; U -3.5 1.5 0 0 truncates toward zero; V 5.5 0 0 0.
    EXPECT_EQ(fontBlock(0), (Quad{10, 20, 30, 40}));
    EXPECT_EQ(fontBlock(0, 1), (Quad{-3, 1, 0, 0}));
    EXPECT_EQ(fontBlock(0, 2), (Quad{5, 0, 0, 0}));
    const Cluster& k = set.clusters[0];
    // AC: deviations of the stored block from the means 25.5, -0.5 and 1.375.
    expectCentre(k.centre, ClusterVector{102, -2, 5.5f, 501, 9, 18.8125f});
    EXPECT_EQ(k.dcEnergy, 107.625f);
    EXPECT_FLOAT_EQ(k.totalEnergy, std::sqrt(528.8125f) * 2 + 107.625f);
    EXPECT_EQ(k.memberCount, 2);
    expectIndexComplete();
}

TEST_F(BuildFontTest, AClusterWithoutMembersIsFlatAndKeepsItsDcSums)
{
    set.BuildFont(image, nullptr, nullptr);
    // Means 50.5, -10.5, 1.5 of the old centre, truncated toward zero.
    EXPECT_EQ(fontBlock(1), flat(50));
    EXPECT_EQ(fontBlock(1, 1), flat(-10));
    EXPECT_EQ(fontBlock(1, 2), flat(1));
    const Cluster& k = set.clusters[1];
    // The old AC values are gone: what is left is the truncation, 0.5 a pixel.
    expectCentre(k.centre, ClusterVector{202, -42, 6, 1, 1, 1});
    EXPECT_EQ(k.dcEnergy, 238.0f);
    EXPECT_FLOAT_EQ(k.totalEnergy, std::sqrt(3.0f) * 2 + 238);
}

TEST_F(BuildFontTest, EnergiesThatChangeMoveTheirEntries)
{
    set.BuildFont(image, nullptr, nullptr);
    ASSERT_EQ(set.energyIndex[0].cluster, 0);
    ASSERT_EQ(set.energyIndex[1].cluster, 1);
    ASSERT_EQ(set.AddCell(2, 1, nullptr), 1);   // a black member pulls cluster 1 below cluster 0
    set.BuildFont(image, nullptr, nullptr);
    EXPECT_EQ(set.clusters[1].totalEnergy, 0.0f);
    expectIndexComplete();
    EXPECT_EQ(set.energyIndex[0].cluster, 1);
    EXPECT_EQ(set.energyIndex[1].cluster, 0);
}

TEST_F(BuildFontTest, OldCharactersAreCopiedAndKeepTheirCentre)
{
    CClusterSet old;
    oldFontWithCharacter5(old);
    Cluster& k = set.clusters[0];
    k.flags |= 5 * 64 + 2;   // old character 5, with members that would average otherwise
    k.centre = ClusterVector{1, 2, 3, 4, 5, 6};
    k.dcEnergy = 33;
    k.totalEnergy = 77;
    ASSERT_EQ(set.EnergyInsert(EnergyEntry{77, 0}), 0);

    set.BuildFont(image, nullptr, &old);
    EXPECT_EQ(fontBlock(0), (Quad{200, 100, 0, 255}));
    EXPECT_EQ(fontBlock(0, 1), (Quad{10, -10, 0, 0}));
    expectCentre(k.centre, ClusterVector{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(k.dcEnergy, 33.0f);
    EXPECT_EQ(k.totalEnergy, 77.0f);
    expectIndexComplete();

    // Without a valid old font the members are averaged after all.
    old.fontImage.valid = 0;
    set.BuildFont(image, nullptr, &old);
    EXPECT_EQ(fontBlock(0), (Quad{10, 20, 30, 40}));
    EXPECT_EQ(k.centre.dcY, 102.0f);
    expectIndexComplete();
}

TEST_F(BuildFontTest, ADitheredBuildTakesTheDitheredBlocksSums)
{
    CClusterSet old;
    oldFontWithCharacter5(old);
    ASSERT_EQ(set.NewCluster(ClusterVector{1, 2, 3, 4, 5, 6}, 8), 2);
    set.clusters[2].flags |= 5 * 64 + 2;
    set.clusters[2].totalEnergy = 77;
    ASSERT_EQ(set.EnergyInsert(EnergyEntry{77, 2}), 0);

    RoundingDitherer ditherer;
    set.BuildFont(image, &ditherer, &old);
    EXPECT_EQ(set.fontImage.valid, 1);
    // One block at a time, from the last cluster down.
    const std::vector<std::array<int, 4>> blocks{{4, 0, 6, 2}, {2, 0, 4, 2}, {0, 0, 2, 2}};
    EXPECT_EQ(ditherer.blocks, blocks);

    // Members: Y 10 20 30 40 -> 40; U -3 1 0 0 -> -16 16 16 16; V 5 0 0 0 -> 8 0 0 0.
    const Cluster& members = set.clusters[0];
    EXPECT_EQ(fontBlock(0), flat(40));
    expectCentre(members.centre, ClusterVector{160, 32, 8, 0, 768, 48});
    EXPECT_EQ(members.dcEnergy, 190.0f);
    EXPECT_FLOAT_EQ(members.totalEnergy, std::sqrt(816.0f) * 2 + 190);

    // No members: the flat 50, -10, 1 block dithers to 40, -16, 8.
    const Cluster& empty = set.clusters[1];
    expectCentre(empty.centre, ClusterVector{160, -64, 32, 0, 0, 0});
    EXPECT_EQ(empty.totalEnergy, 232.0f);

    // The old character is copied, then dithered, and its energies are measured again.
    const Cluster& old5 = set.clusters[2];
    EXPECT_EQ(fontBlock(2), (Quad{200, 40, 40, 200}));
    EXPECT_EQ(fontBlock(2, 1), (Quad{16, -16, 16, 16}));
    expectCentre(old5.centre, ClusterVector{480, 32, 0, 25600, 768, 0});
    EXPECT_EQ(old5.dcEnergy, 504.0f);
    EXPECT_FLOAT_EQ(old5.totalEnergy, std::sqrt(26368.0f) * 2 + 504);
    expectIndexComplete();
}

TEST_F(BuildFontTest, TheIndexTakesNoMoreThanMaxClusters)
{
    set.maxClusters = 1;
    set.BuildFont(image, nullptr, nullptr);
    EXPECT_EQ(set.fontImage.valid, 1);
    ASSERT_EQ(set.energyCount, 1);
    EXPECT_EQ(set.energyIndex[0].cluster, 1);   // built first
    EXPECT_EQ(set.MatchAll(image, true).cells, 0);
}

TEST_F(BuildFontTest, ANewSeededClusterInvalidatesTheFont)
{
    set.BuildFont(image, nullptr, nullptr);
    ASSERT_EQ(set.fontImage.valid, 1);
    // Only a new build puts the new cluster into the index; a valid font would skip it.
    ASSERT_EQ(seed(7), 2);
    EXPECT_EQ(set.fontImage.valid, 0);
    EXPECT_EQ(set.MatchAll(image, false).cells, 0);
    set.BuildFont(image, nullptr, nullptr);
    EXPECT_EQ(set.MatchAll(image, false).cells, 9);
    EXPECT_EQ(analysis.cell(7).cluster, 2);
}

// ---------------------------------------------------------------- MatchAll

struct MatchCase {
    const char* name;
    std::array<Quad, 9> cells;
    std::vector<int> seeds;   // cluster k is seeded at cell seeds[k]
    int maxClusters;
    int done, slow, far, better, farBetter, retries;
    int lastCluster;      // where cell 8 goes
    float lastDistance;   // and its stored distance
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchDevices : public ClusterMatchingTest, public testing::WithParamInterface<MatchCase> {};

// Every seed cell is its cluster's block, so it stops at once (one comparison, D = 0); the
// other cells show the device. Flat cells of luma a have sum and energy 4a, and a flat block
// of luma b lies at estimate and distance 4|a - b|. With maxClusters = clusterCount the
// window is 7 * 4 * 4^0.2 = 36.95 and good enough is 4.
TEST_P(MatchDevices, CountsWhatEachDeviceSaved)
{
    const MatchCase& c = GetParam();
    grey(c.cells);
    for (int k = 0; k < int(c.seeds.size()); ++k)
        ASSERT_EQ(seed(c.seeds[size_t(k)]), k);
    set.maxClusters = c.maxClusters;
    set.BuildFont(image, nullptr, nullptr);
    set.clusters[0].flags |= clusterflag::Shown;

    const MatchStats s = set.MatchAll(image, true);
    EXPECT_EQ(s.cells, 9);
    EXPECT_EQ(s.passes, 1);
    EXPECT_EQ(s.dropped, 0);
    EXPECT_EQ(s.potential, 9 * int(c.seeds.size()));
    EXPECT_EQ(s.done, c.done);
    EXPECT_EQ(s.slow, c.slow);
    EXPECT_EQ(s.far, c.far);
    EXPECT_EQ(s.better, c.better);
    EXPECT_EQ(s.farBetter, c.farBetter);
    EXPECT_EQ(s.retries, c.retries);

    EXPECT_EQ(analysis.cell(8).cluster, c.lastCluster);
    EXPECT_EQ(analysis.cell(8).flags, 1);
    const Cluster& k = set.clusters[c.lastCluster];
    EXPECT_EQ(k.members[0].cell, 8);   // the first cell matched
    EXPECT_FLOAT_EQ(k.members[0].distance, c.lastDistance);
    EXPECT_EQ(set.clusters[0].flags & clusterflag::Shown, 0u);
    int members = 0;
    for (int i = 0; i < set.clusterCount; ++i)
        members += set.clusters[i].memberCount;
    EXPECT_EQ(members, 9);
}

const Quad kChecker{90, 110, 110, 90};   // sum 400, deviation 400, energy 440
const Quad kFarA{112, 92, 92, 112};      // opposite phase: estimate 8, distance 80.4, energy 448
const Quad kNearB{93, 113, 113, 93};     // same phase, 3 up: estimate 12, distance 12, energy 452

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchDevices,
    testing::Values(
        // Cells of 104 (energy 416) see the cluster at 100 inside the window and the one at 150
        // (energy 600) outside it: one comparison each instead of two.
        MatchCase{"window", {flat(100), flat(150), flat(104), flat(104), flat(104), flat(104), flat(104), flat(104), flat(104)},
                  {0, 1}, 2, 9, 9, 0, 9, 0, 0, 0, 32},
        // Cells of 107 meet 110 first (estimate 12), then 100, whose estimate 28 is ruled out
        // by 0.65 * 28 >= 12 without comparing pixels.
        MatchCase{"estimate", {flat(100), flat(110), flat(107), flat(107), flat(107), flat(107), flat(107), flat(107), flat(107)},
                  {0, 1}, 2, 16, 9, 0, 9, 0, 0, 1, 24},
        // Checkered cells meet A first (estimate 8, distance 80.4), then B: its estimate 12 is
        // not below 8 (far), yet its pixels are nearer (far and better).
        MatchCase{"far", {kFarA, kNearB, kChecker, kChecker, kChecker, kChecker, kChecker, kChecker, kChecker},
                  {0, 1}, 2, 16, 16, 7, 16, 7, 0, 1, 24},
        // Cells of 102 between 104 (met first) and 100: the second estimate equals the first
        // (far), and the equal distance is no better match. maxClusters 6: good enough is
        // sqrt(3) * 4 = 6.93, just below the distance 8.
        MatchCase{"tie", {flat(100), flat(104), flat(102), flat(102), flat(102), flat(102), flat(102), flat(102), flat(102)},
                  {0, 1}, 6, 16, 16, 7, 9, 0, 0, 1, 16},
        // maxClusters 32 for 2 clusters: good enough is sqrt(16) * 4 = 16, so cells of 102 stop
        // at 104 (distance 8) and never look at 100.
        MatchCase{"good_enough", {flat(100), flat(104), flat(102), flat(102), flat(102), flat(102), flat(102), flat(102), flat(102)},
                  {0, 1}, 32, 9, 9, 0, 9, 0, 0, 1, 16},
        // One cluster at 100, cells 7 and 8 at 120 (energy gap 80): the window 36.95 widens by
        // 1.1 nine times for cell 8 (79.2 < 80 <= 87.1); the 1.025 widening carries over, so
        // cell 7 starts at 46.14 and needs six (74.3 < 80 <= 81.7).
        MatchCase{"retries", {flat(100), flat(100), flat(100), flat(100), flat(100), flat(100), flat(100), flat(120), flat(120)},
                  {0}, 1, 9, 9, 0, 9, 0, 15, 0, 160}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(ClusterMatchingTest, MatchAllWithoutClustersReturnsZeros)
{
    grey({flat(1), flat(2), flat(3), flat(4), flat(5), flat(6), flat(7), flat(8), flat(9)});
    const MatchStats s = set.MatchAll(image, true);
    EXPECT_EQ(s.cells, 0);
    EXPECT_EQ(s.potential, 0);
    EXPECT_EQ(s.passes, 0);
    EXPECT_EQ(s.retries, 0);
}

TEST_F(ClusterMatchingTest, MatchAllAfterRebindWaitsForTheFont)
{
    grey({flat(10), flat(200), flat(10), flat(10), flat(10), flat(10), flat(10), flat(10), flat(200)});
    ASSERT_EQ(seed(0), 0);
    ASSERT_EQ(seed(1), 1);
    set.BuildFont(image, nullptr, nullptr);
    ASSERT_EQ(set.MatchAll(image, false).cells, 9);
    ASSERT_EQ(set.Rebind(analysis), 0);
    ASSERT_EQ(set.energyCount, 0);

    const MatchStats none = set.MatchAll(image, false);
    EXPECT_EQ(none.cells, 0);
    EXPECT_EQ(none.potential, 0);
    EXPECT_EQ(set.clusters[0].memberCount, 7);   // nothing changed
    EXPECT_EQ(set.clusters[1].memberCount, 2);
    EXPECT_EQ(analysis.cell(8).flags, 1);

    set.BuildFont(image, nullptr, nullptr);
    EXPECT_EQ(set.MatchAll(image, false).cells, 9);
    EXPECT_EQ(set.clusters[1].memberCount, 2);
}

TEST_F(ClusterMatchingTest, EmptyClustersAreDroppedOnlyWhenAsked)
{
    grey({flat(100), flat(200), flat(100), flat(200), flat(100), flat(200), flat(100), flat(200), flat(100)});
    ASSERT_EQ(set.NewCluster(ClusterVector{4 * 30, 0, 0, 0, 0, 0}, -1), 0);   // matches no cell
    ASSERT_EQ(seed(0), 1);
    ASSERT_EQ(seed(1), 2);
    set.BuildFont(image, nullptr, nullptr);

    MatchStats s = set.MatchAll(image, false);
    EXPECT_EQ(s.dropped, 0);
    EXPECT_EQ(set.clusterCount, 3);
    EXPECT_EQ(set.clusters[0].memberCount, 0);
    EXPECT_EQ(set.clusters[1].memberCount, 5);
    EXPECT_EQ(set.clusters[2].memberCount, 4);

    s = set.MatchAll(image, true);
    EXPECT_EQ(s.dropped, 1);
    EXPECT_EQ(s.potential, 27);
    ASSERT_EQ(set.clusterCount, 2);
    // Cluster 2 took slot 0, with its members and its character.
    EXPECT_EQ(set.clusters[0].memberCount, 4);
    EXPECT_EQ(analysis.cell(7).cluster, 0);
    EXPECT_EQ(fontBlock(0), flat(200));
    EXPECT_EQ(set.clusters[1].memberCount, 5);
    expectIndexComplete();
}

TEST_F(ClusterMatchingTest, DeletingAClusterMovesTheLastCharacterIntoItsBlock)
{
    grey({flat(10), flat(60), flat(110), flat(160), flat(210), flat(0), flat(0), flat(0), flat(0)});
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(seed(k), k);
    set.BuildFont(image, nullptr, nullptr);
    ASSERT_EQ(set.DeleteCluster(1), 4);
    EXPECT_EQ(fontBlock(1), flat(210));
    EXPECT_EQ(fontBlock(0), flat(10));
    EXPECT_EQ(fontBlock(2), flat(110));
    // The font still draws every cell of cluster 1 with its own character.
    EXPECT_EQ(analysis.cell(4).cluster, 1);
}

TEST_F(ClusterMatchingTest, CellsJoinWithTheirClustersFlagWord)
{
    grey({flat(10), flat(200), flat(10), flat(10), flat(10), flat(10), flat(10), flat(10), flat(200)});
    ASSERT_EQ(seed(0), 0);
    ASSERT_EQ(seed(1), 1);
    set.clusters[1].flags |= 3 * 64 + clusterflag::OldCharacter;
    set.BuildFont(image, nullptr, nullptr);
    analysis.cell(5).flags |= 0x41;   // a stale membership: masked before the cell joins again
    ASSERT_EQ(set.MatchAll(image, false).cells, 9);
    EXPECT_EQ(analysis.cell(5).flags, 1);
    EXPECT_EQ(analysis.cell(8).flags, 3 * 64 + 3);   // the old character's flag word
    EXPECT_EQ(analysis.cell(8).cluster, 1);
}

// ---------------------------------------------------------------- RemoveCell, as Split uses it

TEST_F(ClusterMatchingTest, RemoveCellFindsAListedCellWhateverItsFlags)
{
    grey({flat(10), flat(20), flat(30), flat(40), flat(50), flat(60), flat(70), flat(80), flat(90)});
    ASSERT_EQ(seed(0), 0);
    ASSERT_EQ(set.AddCell(1, 0, nullptr), 2);
    ASSERT_EQ(seed(2), 1);
    analysis.cell(1).flags &= clusterflag::KeptOnLeaving;   // as Split leaves it
    EXPECT_EQ(set.RemoveCell(1, 0), 1);
    EXPECT_EQ(set.clusters[0].members[0].cell, 0);
    EXPECT_EQ(set.RemoveCell(2, 0), -1);   // not listed here, and another cluster's by its flags
    EXPECT_EQ(set.RemoveCell(3, 0), 1);    // no member anywhere
    analysis.cell(4).flags = clusterflag::Member;
    analysis.cell(4).cluster = 0;
    EXPECT_EQ(set.RemoveCell(4, 0), 1);    // flags of this very cluster, but not listed
}

// ---------------------------------------------------------------- Split

// Flat cells at the distance |4a - C| from a centre C of zero AC.
class SplitTest : public ClusterMatchingTest {
protected:
    int cluster(float centre, std::initializer_list<int> cells)
    {
        const int k = set.NewCluster(ClusterVector{centre, 0, 0, 0, 0, 0}, -1);
        for (int c : cells)
            EXPECT_GT(set.AddCell(c, k, nullptr), 0);
        return k;
    }
    // Three clusters: two of width 40 (0 and 1) and one of width 20 (2).
    void threeWide()
    {
        grey({flat(100), flat(110), flat(200), flat(210), flat(150), flat(155), flat(0), flat(0), flat(0)});
        cluster(400, {0, 1});
        cluster(800, {2, 3});
        cluster(600, {4, 5});
    }
};

TEST_F(SplitTest, TheWidestGoesFirstAndTiesGoToTheHighestNumber)
{
    threeWide();
    ASSERT_EQ(set.clusters[0].farthestDistance, 40.0f);
    ASSERT_EQ(set.clusters[1].farthestDistance, 40.0f);
    EXPECT_EQ(set.Split(1), 1);
    ASSERT_EQ(set.clusterCount, 4);
    const Cluster& fresh = set.clusters[3];
    // The farthest member's own sums: 800 + 40.
    EXPECT_EQ(fresh.centre.dcY, 840.0f);
    EXPECT_EQ(fresh.centre.acY, 0.0f);
    EXPECT_EQ(fresh.memberCount, 1);
    EXPECT_EQ(fresh.members[0].cell, 3);
    EXPECT_EQ(fresh.members[0].distance, 0.0f);
    EXPECT_EQ(analysis.cell(3).cluster, 3);
    EXPECT_EQ(analysis.cell(3).flags, 1);
    EXPECT_EQ(set.clusters[1].memberCount, 1);
    // Shown: the split cluster and the new one.
    EXPECT_EQ(set.clusters[0].flags & clusterflag::Shown, 0u);
    EXPECT_EQ(set.clusters[1].flags & clusterflag::Shown, clusterflag::Shown);
    EXPECT_EQ(set.clusters[2].flags & clusterflag::Shown, 0u);
    EXPECT_EQ(fresh.flags & clusterflag::Shown, clusterflag::Shown);
    // Every other cell lost its membership mark; the lists stay.
    EXPECT_EQ(analysis.cell(0).flags & clusterflag::Member, 0);
    EXPECT_EQ(analysis.cell(5).flags & clusterflag::Member, 0);
    EXPECT_EQ(set.clusters[0].memberCount, 2);
    EXPECT_EQ(set.clusters[2].memberCount, 2);
}

struct SplitLimitCase {
    int limit;
    int room;   // maxClusters - clusterCount
    int made;
};

void PrintTo(const SplitLimitCase& c, std::ostream* os) { *os << "limit " << c.limit << ", room " << c.room; }

class SplitLimits : public SplitTest, public testing::WithParamInterface<SplitLimitCase> {};

TEST_P(SplitLimits, MakesNoMoreThanTheCandidatesTheRoomAndTheLimit)
{
    const SplitLimitCase c = GetParam();
    threeWide();
    set.maxClusters = 3 + c.room;
    EXPECT_EQ(set.Split(c.limit), c.made);
    EXPECT_EQ(set.clusterCount, 3 + c.made);
    if (c.made == 0) {
        EXPECT_EQ(analysis.cell(0).flags, 1);   // nothing touched
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitLimits,
                         testing::Values(SplitLimitCase{-1, 253, 3}, SplitLimitCase{2, 253, 2},
                                         SplitLimitCase{0, 253, 0}, SplitLimitCase{-1, 2, 2},
                                         SplitLimitCase{5, 1, 1}, SplitLimitCase{-1, 0, 0}));

TEST_F(SplitTest, ClustersWithoutSpreadAreNoCandidates)
{
    grey({flat(100), flat(100), flat(50), flat(0), flat(0), flat(0), flat(0), flat(0), flat(0)});
    cluster(400, {0, 1});   // two members, both at distance 0
    cluster(200, {2});      // one member
    EXPECT_EQ(set.Split(-1), 0);
    EXPECT_EQ(set.clusterCount, 2);
    EXPECT_EQ(analysis.cell(0).flags, 1);
}

TEST_F(SplitTest, OnlyMembersBeyondHalfwayThatAreNearerTheNewCentreMove)
{
    // Centre 400: 105 (20, the nearest), 112 (48, the farthest), 108 (32), 91 (36). Threshold
    // (20 + 48) / 2 = 34: 108 is nearer the new centre 448 (16) but inside it; 91 is beyond
    // it but 84 from 448.
    grey({flat(105), flat(112), flat(108), flat(91), flat(0), flat(0), flat(0), flat(0), flat(0)});
    cluster(400, {0, 1, 2, 3});
    EXPECT_EQ(set.Split(-1), 1);
    ASSERT_EQ(set.clusters[1].memberCount, 1);
    EXPECT_EQ(set.clusters[1].members[0].cell, 1);
    EXPECT_EQ(set.clusters[0].memberCount, 3);
    EXPECT_EQ(analysis.cell(2).flags & clusterflag::Member, 0);
}

TEST_F(SplitTest, RepeatedRoundsSplitOnlyTheClustersThatWereThere)
{
    // Cluster 0 at 400: 100 (0), 102 (8), 110 (40), 112 (48), 98 (8); cluster 1 at 200: 50 (0)
    // and 51 (4). Two candidates, so two rounds.
    grey({flat(100), flat(102), flat(110), flat(112), flat(98), flat(50), flat(51), flat(0), flat(0)});
    cluster(400, {0, 1, 2, 3, 4});
    cluster(200, {5, 6});
    ASSERT_EQ(set.clusters[0].farthest, 3);

    EXPECT_EQ(set.Split(2), 2);
    ASSERT_EQ(set.clusterCount, 4);
    // Round 1: 112 founds cluster 2 at 448; threshold (0 + 48) / 2 = 24, and 110 (40 from the
    // old centre, 8 from the new) follows it.
    const Cluster& second = set.clusters[2];
    EXPECT_EQ(second.centre.dcY, 448.0f);
    ASSERT_EQ(second.memberCount, 2);
    EXPECT_EQ(second.members[0].cell, 3);
    EXPECT_EQ(second.members[1].cell, 2);
    EXPECT_EQ(second.farthestDistance, 8.0f);
    // Round 2: cluster 0 (98 at 8) is wider than cluster 1 (4) and ties with the new cluster
    // 2, which is no candidate: 98 founds cluster 3 at 392; 102 is 16 from it and stays.
    const Cluster& third = set.clusters[3];
    EXPECT_EQ(third.centre.dcY, 392.0f);
    ASSERT_EQ(third.memberCount, 1);
    EXPECT_EQ(third.members[0].cell, 4);
    const Cluster& first = set.clusters[0];
    ASSERT_EQ(first.memberCount, 2);
    EXPECT_EQ(first.members[0].cell, 0);
    EXPECT_EQ(first.members[1].cell, 1);
    EXPECT_EQ(first.farthestDistance, 8.0f);
    EXPECT_EQ(set.clusters[1].memberCount, 2);

    EXPECT_EQ(analysis.cell(3).flags, 1);                        // joined before the mark
    EXPECT_EQ(analysis.cell(2).flags, 1 + clusterflag::Shown);   // and after it
    EXPECT_EQ(analysis.cell(2).cluster, 2);
    EXPECT_EQ(analysis.cell(4).cluster, 3);
    EXPECT_EQ(analysis.cell(5).flags, 0);
    EXPECT_EQ(set.clusters[1].flags & clusterflag::Shown, 0u);
}

// ---------------------------------------------------------------- a whole cycle

TEST_F(ClusterMatchingTest, CyclesOnNoiseKeepTheSetConsistent)
{
    ASSERT_TRUE(testsupport::fillNoise(image, 48, 40, 7, -40, 40));
    ASSERT_EQ(analysis.Reanalyse(image, 4, 4), 0);   // 12 x 10 cells
    analysis.Finish(image);
    ASSERT_EQ(set.Bind(analysis, image), 0);
    set.maxClusters = 24;
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(seed(k * 29), k);
    for (int cycle = 0; cycle < 8; ++cycle) {
        set.BuildFont(image, nullptr, nullptr);
        ASSERT_EQ(set.fontImage.valid, 1);
        expectIndexComplete();
        const MatchStats s = set.MatchAll(image, true);
        ASSERT_EQ(s.cells, 120);
        EXPECT_LE(s.slow, s.done);
        EXPECT_LE(s.better, s.slow);
        EXPECT_LE(s.farBetter, s.far);
        EXPECT_GE(s.done, 120);
        EXPECT_LE(s.done, s.potential);
        int members = 0;
        for (int k = 0; k < set.clusterCount; ++k) {
            const Cluster& c = set.clusters[k];
            members += c.memberCount;
            for (int m = 0; m < c.memberCount; ++m) {
                const CellStats& cell = analysis.cell(c.members[m].cell);
                EXPECT_EQ(cell.cluster, k);
                EXPECT_EQ(cell.flags & clusterflag::Member, clusterflag::Member);
            }
        }
        EXPECT_EQ(members, 120);
        set.Split(-1);
    }
    EXPECT_EQ(set.clusterCount, 24);
}

} // namespace
