/*
 * Checks a cluster set that groups the cells of an analysed picture and keeps an energy-sorted
 * index of its clusters. The fixture fills an image with noise, runs both analysis passes and
 * binds the set, so most tests start from a complete analysis and an empty set. Member lists live
 * in the set, while membership flags and cluster numbers live in the cells of the analysis, so
 * tests check both sides after a change. The index is filled by explicit calls rather than by
 * creating clusters, and deletion has to keep it in step. Later tests cover distances, index
 * searches and moves, and deep copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

// A failed ASSERT in a void helper returns from that helper only, so a failure here is recorded
// but does not by itself leave the caller.
void fillNoise(CYuvImage& image, int w, int h, uint32_t seed)
{
    ASSERT_TRUE(testsupport::fillNoise(image, w, h, seed, -60, 60));
}

// A work picture of cols x rows cells with its complete analysis, and a set bound to both.
class ClusterSetTest : public testing::Test {
protected:
    // The order matters: Reanalyse is only the first pass, Finish brings the analysis to state 2,
    // and Bind refuses an analysis that has not got there. The picture is exactly cols * cellW by
    // rows * cellH, so no partial cells arise and cell numbers run from 0 to cols * rows - 1.
    void build(int cols, int rows, int cellW, int cellH, uint32_t seed = 1)
    {
        fillNoise(image, cols * cellW, rows * cellH, seed);
        ASSERT_EQ(analysis.Reanalyse(image, cellW, cellH), 0);
        analysis.Finish(image);
        ASSERT_EQ(analysis.state, 2);
        ASSERT_EQ(set.Bind(analysis, image), 0);
    }
    // A difference vector whose distance is exactly d (no AC part).
    static ClusterVector at(float d) { return ClusterVector{d, 0, 0, 0, 0, 0}; }

    // Neighbours may be equal, because several clusters can share one energy; only a descending
    // pair fails.
    void expectIndexSorted() const
    {
        for (int i = 1; i < set.energyCount; ++i)
            EXPECT_LE(set.energyIndex[i - 1].energy, set.energyIndex[i].energy) << "position " << i;
    }

    // The set holds a pointer to the analysis, not a copy. Members are destroyed in reverse order,
    // so the set goes before the analysis it points to.
    CYuvImage image;
    CAnalysisData analysis;
    CClusterSet set;
};

// ---------------------------------------------------------------- binding

TEST_F(ClusterSetTest, BindSetsSizesEnergiesAndAnEmptyFont)
{
    // Ten by six cells of 4 x 2 pixels make a 40 x 12 picture: 8 pixels a cell, 60 cells, 480
    // pixels.
    build(10, 6, 4, 2);
    EXPECT_EQ(set.pixelsPerCell, 8);
    EXPECT_EQ(set.cellCount, 60);
    EXPECT_EQ(set.totalPixels, 480);
    EXPECT_FLOAT_EQ(set.sqrtPixels, std::sqrt(8.0f));
    EXPECT_EQ(set.analysis, &analysis);
    EXPECT_EQ(set.fontImage.width, 40);
    EXPECT_EQ(set.fontImage.height, 12);
    EXPECT_EQ(set.fontImage.valid, 0);
    EXPECT_EQ(set.fontImage.yPlane[0], 0);
    // Index 479 is the last of 480 samples, so the V plane of the font is checked at full picture
    // size, with no chroma subsampling.
    EXPECT_EQ(set.fontImage.vPlane[479], 0);

    const CellStats& c = analysis.cell(17);
    // Luma counts fully and each chroma sum by three quarters. The sums are signed, so each is
    // made absolute on its own; otherwise U and V of opposite sign would cancel.
    const float dc = float(std::abs(int(c.y.sum))) + 0.75f * float(std::abs(int(c.u.sum)) + std::abs(int(c.v.sum)));
    EXPECT_EQ(c.dcEnergy, dc);
    EXPECT_FLOAT_EQ(c.totalEnergy, std::sqrt(c.y.deviation + c.u.deviation + c.v.deviation) * std::sqrt(8.0f) + dc);
}

TEST_F(ClusterSetTest, BindDeletesEveryClusterAndKeepsStorage)
{
    build(10, 10, 2, 2);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(set.NewCluster(at(0), k), k);
        // Sets a flag bit by hand, so that the check after the second Bind shows the flags being
        // cleared and not merely never set.
        set.clusters[k].flags |= 8;
        ASSERT_GE(set.EnergyInsert(EnergyEntry{float(k), k}), 0);
    }
    set.fontImage.valid = 1;
    MemberEntry* storage = set.clusters[1].members;
    ASSERT_EQ(set.Bind(analysis, image), 0);
    EXPECT_EQ(set.clusterCount, 0);
    EXPECT_EQ(set.energyCount, 0);
    EXPECT_EQ(set.fontImage.valid, 0);
    for (int k = 0; k < 3; ++k) {
        // A member count of -1 marks a free slot, as distinct from 0, which is a live cluster
        // without members.
        EXPECT_EQ(set.clusters[k].memberCount, -1);
        EXPECT_EQ(set.clusters[k].flags & 8, 0u);
    }
    EXPECT_EQ(set.clusters[1].members, storage);
    // Cell flags are the callers' business.
    EXPECT_EQ(analysis.cell(1).flags, 1);
}

TEST_F(ClusterSetTest, BindRefusesIncompleteAnalysisOrInvalidImage)
{
    build(5, 5, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 3), 0);

    CAnalysisData incomplete;
    ASSERT_EQ(incomplete.Reanalyse(image, 2, 2), 0);   // first pass only
    EXPECT_EQ(set.Bind(incomplete, image), 2);
    CYuvImage invalid;
    // Allocate alone does not mark an image as valid, so the size fits here and only the missing
    // valid flag causes the refusal.
    invalid.Allocate(10, 10);
    EXPECT_EQ(set.Bind(analysis, invalid), 2);
    CYuvImage otherSize;
    fillNoise(otherSize, 12, 10, 3);
    EXPECT_EQ(set.Bind(analysis, otherSize), 2);

    // A refused Bind must leave the earlier binding and its clusters untouched, so the checks come
    // before anything is changed.
    EXPECT_EQ(set.clusterCount, 1);
    EXPECT_EQ(set.analysis, &analysis);
}

TEST_F(ClusterSetTest, RebindKeepsClustersAcrossANewCellSize)
{
    build(8, 5, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 0), 0);
    ASSERT_EQ(set.NewCluster(at(0), 39), 1);
    // Passing no vector makes AddCell work out the distance from the cell and the cluster centre.
    // The result is the new member count, here the seed plus one.
    ASSERT_EQ(set.AddCell(12, 0, nullptr), 2);
    ASSERT_GE(set.EnergyInsert(EnergyEntry{5, 0}), 0);

    // Same number of cells, twice the cell width.
    CYuvImage wide;
    // 32 x 10 pixels in cells of 4 x 2 give 8 x 5 = 40 cells, the same grid as 16 x 10 in cells of
    // 2 x 2, so every member's cell number still exists.
    fillNoise(wide, 32, 10, 9);
    CAnalysisData wideAnalysis;
    ASSERT_EQ(wideAnalysis.Reanalyse(wide, 4, 2), 0);
    wideAnalysis.Finish(wide);
    ASSERT_EQ(set.Rebind(wideAnalysis), 0);
    EXPECT_EQ(set.clusterCount, 2);
    EXPECT_EQ(set.clusters[0].memberCount, 2);
    EXPECT_EQ(set.clusters[1].members[0].cell, 39);
    // Rebind keeps the member lists but empties the energy index, so callers must insert their
    // clusters again afterwards.
    EXPECT_EQ(set.energyCount, 0);
    EXPECT_EQ(set.pixelsPerCell, 8);
    EXPECT_EQ(set.totalPixels, 320);
    EXPECT_FLOAT_EQ(set.sqrtPixels, std::sqrt(8.0f));
    EXPECT_EQ(set.analysis, &wideAnalysis);
    EXPECT_EQ(set.fontImage.width, 32);
    EXPECT_EQ(set.fontImage.height, 10);
    EXPECT_EQ(set.fontImage.valid, 0);
    // Finish does not fill in the cell energies; Rebind computes them for the new analysis.
    EXPECT_GT(wideAnalysis.cell(3).totalEnergy, 0.0f);
}

TEST_F(ClusterSetTest, RebindRefusesGridsThatDoNotHoldTheMembers)
{
    build(8, 5, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 39), 0);

    CYuvImage more;
    fillNoise(more, 18, 10, 4);   // 45 cells, more than the set was bound to
    CAnalysisData moreCells;
    ASSERT_EQ(moreCells.Reanalyse(more, 2, 2), 0);
    moreCells.Finish(more);
    EXPECT_EQ(set.Rebind(moreCells), 2);

    CYuvImage fewer;
    fillNoise(fewer, 14, 10, 4);   // 35 cells: member 39 would point outside
    CAnalysisData fewerCells;
    ASSERT_EQ(fewerCells.Reanalyse(fewer, 2, 2), 0);
    fewerCells.Finish(fewer);
    EXPECT_EQ(set.Rebind(fewerCells), 2);

    // Both refusals return 2 and leave the set on its old analysis with 40 cells. A changed cell
    // count is refused in either direction, even when the larger grid would contain member 39.
    EXPECT_EQ(set.analysis, &analysis);
    EXPECT_EQ(set.cellCount, 40);
}

TEST_F(ClusterSetTest, ComputeCellEnergiesChecksTheGrid)
{
    build(5, 5, 2, 2);
    CYuvImage other;
    // 15 x 15 pixels in cells of 3 x 3 give 25 cells, as many as the set has, so only the pixels
    // per cell differ.
    fillNoise(other, 15, 15, 2);
    CAnalysisData otherAnalysis;
    ASSERT_EQ(otherAnalysis.Reanalyse(other, 3, 3), 0);
    otherAnalysis.Finish(other);
    EXPECT_EQ(set.ComputeCellEnergies(otherAnalysis), 2);   // 9 pixels a cell, not 4
    EXPECT_EQ(set.analysis, &analysis);
    // The refusal comes before any cell is written: the energy still has the 0 that Finish left.
    EXPECT_EQ(otherAnalysis.cell(0).dcEnergy, 0.0f);
    EXPECT_EQ(set.ComputeCellEnergies(analysis), 0);
}

// ---------------------------------------------------------------- creating clusters

struct SizingCase {
    int existing;   // clusters before the new one
    int capacity;   // storage of the new, fresh slot
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in test
// listings and failure messages, instead of a dump of raw bytes.
void PrintTo(const SizingCase& c, std::ostream* os)
{
    *os << "after " << c.existing << " clusters: " << c.capacity << " entries";
}

class StorageSizing : public ClusterSetTest, public testing::WithParamInterface<SizingCase> {};

// Each parameter gets its own fixture, so the slot under test has never owned storage. With 1000
// cells the expected size stays at 91 for up to 10 existing clusters. After that it matches 1000 /
// existing, rounded down: 11 gives 90 and 20 gives 50. For 40 the quotient would be 25, and the
// lower limit of 32 applies.
TEST_P(StorageSizing, FreshSlotStorageFollowsTheCellsPerCluster)
{
    build(40, 25, 1, 1);   // 1000 cells
    const SizingCase c = GetParam();
    for (int k = 0; k < c.existing; ++k)
        ASSERT_EQ(set.NewCluster(at(0), -1), k);
    ASSERT_EQ(set.NewCluster(at(0), -1), c.existing);
    EXPECT_EQ(set.clusters[c.existing].capacity, c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Counts, StorageSizing,
                         testing::Values(SizingCase{0, 91}, SizingCase{10, 91}, SizingCase{11, 90},
                                         SizingCase{20, 50}, SizingCase{40, 32}, SizingCase{200, 32}));

TEST_F(ClusterSetTest, NewClusterReusesStorageAndGrowsItInSteps)
{
    build(40, 25, 1, 1);
    // Gives slot 5 a capacity of 91 and slot 40 one of 32, so that the deletion below shows
    // storage moving between slots.
    for (int k = 0; k < 41; ++k)
        ASSERT_EQ(set.NewCluster(at(0), -1), k);
    // Deleting cluster 5 hands slot 40's 32 entries to slot 5.
    ASSERT_EQ(set.DeleteCluster(5), 40);
    EXPECT_EQ(set.clusters[5].capacity, 32);
    EXPECT_EQ(set.clusters[40].capacity, 91);
    for (int cell = 0; cell < 33; ++cell) {
        // The supplied vector fixes the stored distance to the cell number, whatever the noise in
        // the picture. The 33rd cell finds the list of 32 full and forces it to grow.
        const ClusterVector v = at(float(cell));
        ASSERT_EQ(set.AddCell(cell, 5, &v), cell + 1);
    }
    EXPECT_EQ(set.clusters[5].capacity, 64);   // full list grew by 32
    EXPECT_EQ(set.clusters[5].members[32].cell, 32);
    EXPECT_EQ(set.clusters[5].members[0].distance, 0.0f);

    // Bind frees the slots but leaves each its storage: slot 0 still has 91 entries and slot 5 has
    // 64.
    ASSERT_EQ(set.Bind(analysis, image), 0);
    MemberEntry* slot0 = set.clusters[0].members;
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(set.NewCluster(at(0), -1), k);
    EXPECT_EQ(set.clusters[0].members, slot0);   // big enough: reused
    EXPECT_EQ(set.clusters[5].capacity, 96);     // needs 91, has 64: max(91, 64 + 32)
}

// The limit on creating clusters is the fixed 512 slots. The adjustable maxClusters limits entries
// in the energy index instead, so lowering it does not stop NewCluster.
TEST_F(ClusterSetTest, NewClusterStopsAt512)
{
    build(40, 25, 1, 1);
    set.maxClusters = 8;   // not NewCluster's concern
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(set.NewCluster(at(0), -1), k);
    EXPECT_EQ(set.NewCluster(at(0), -1), -1);
    EXPECT_EQ(set.clusterCount, 512);
}

TEST_F(ClusterSetTest, NewClusterWithASeedMakesItTheFirstMember)
{
    build(6, 6, 4, 4);
    const CellStats& seed = analysis.cell(14);
    // The centre is set off from the seed so that the difference, cell minus centre, is -10 in Y,
    // 0 in U and +4 in V. The DC part of the distance is then 10 + 0.75 * 4 = 13.
    const ClusterVector centre{float(seed.y.sum) + 10, float(seed.u.sum), float(seed.v.sum) - 4, 0, 0, 0};
    analysis.cell(14).flags = 0x3C;   // other bits do not survive
    set.fontImage.valid = 1;
    ASSERT_EQ(set.NewCluster(centre, 14), 0);
    const Cluster& k = set.clusters[0];
    EXPECT_EQ(k.memberCount, 1);
    EXPECT_EQ(k.seedCell, 14);
    EXPECT_EQ(k.flags, 1u);
    EXPECT_EQ(k.nearest, 0);
    EXPECT_EQ(k.farthest, 0);
    // Creating a cluster does not compute its energies; both start at -1 until a caller sets them.
    EXPECT_EQ(k.dcEnergy, -1.0f);
    EXPECT_EQ(k.totalEnergy, -1.0f);
    EXPECT_EQ(k.members[0].cell, 14);
    const float d = set.EstimateDistance(seed, centre);
    EXPECT_EQ(k.members[0].distance, d);
    EXPECT_EQ(k.farthestDistance, d);
    // Distortion is the sum of the squared member distances, so with one member it is that
    // distance squared.
    EXPECT_EQ(k.distortion, d * d);
    EXPECT_EQ(k.nearestVector.dcY, -10.0f);
    EXPECT_EQ(k.nearestVector.dcV, 4.0f);
    // The centre has no AC part, so the larger of the two AC values is the cell's own deviation.
    EXPECT_EQ(k.farthestVector.acU, seed.u.deviation);
    EXPECT_EQ(analysis.cell(14).flags, 1);
    EXPECT_EQ(analysis.cell(14).cluster, 0);
    // Any change of membership makes the font picture out of date, so a joining seed clears its
    // valid flag.
    EXPECT_EQ(set.fontImage.valid, 0);

    // Without a seed nothing joins.
    ASSERT_EQ(set.NewCluster(centre, -1), 1);
    EXPECT_EQ(set.clusters[1].memberCount, 0);
    EXPECT_EQ(set.clusters[1].nearest, -1);
    EXPECT_EQ(set.clusters[1].farthest, -1);
    EXPECT_EQ(set.clusters[1].flags, 0u);
}

// The grid has cells 0 to 35, so 36 is the first number out of range. A refused seed must not
// leave a half-made cluster behind: the count stays at 1.
TEST_F(ClusterSetTest, NewClusterRefusesSeedsThatCannotJoin)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 7), 0);
    EXPECT_EQ(set.NewCluster(at(0), 7), -1);    // already a member
    EXPECT_EQ(set.NewCluster(at(0), 36), -1);   // no such cell
    EXPECT_EQ(set.clusterCount, 1);
    EXPECT_EQ(set.clusters[0].memberCount, 1);
}

// ---------------------------------------------------------------- members

TEST_F(ClusterSetTest, AddCellTakesTheClustersFlagWord)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), -1), 0);
    ASSERT_EQ(set.NewCluster(at(0), -1), 1);
    // The low part is 5 * 64 + 2 = 322. The added 0x10000 lies above 16 bits and must not reach
    // the cell.
    set.clusters[1].flags = 5 * 64 + 2 + 0x10000;   // an old character; high bits are not the cell's
    set.fontImage.valid = 1;
    EXPECT_EQ(set.AddCell(9, 1, nullptr), 1);
    EXPECT_EQ(set.fontImage.valid, 0);
    // The cell takes over the cluster's low bits with membership bit 1 added: 322 + 1 = 323, which
    // is 5 * 64 + 3.
    EXPECT_EQ(analysis.cell(9).flags, 5 * 64 + 3);
    EXPECT_EQ(analysis.cell(9).cluster, 1);
    EXPECT_EQ(set.clusters[1].members[0].distance, set.EstimateDistance(analysis.cell(9), set.clusters[1].centre));

    // Adding a cell again returns the unchanged count. A refusal returns 0, which cannot be
    // mistaken for success because a successful add leaves at least one member.
    EXPECT_EQ(set.AddCell(9, 1, nullptr), 1);   // already here: nothing changes
    EXPECT_EQ(set.AddCell(9, 0, nullptr), 0);   // member of another cluster
    EXPECT_EQ(set.clusters[0].memberCount, 0);
    EXPECT_EQ(set.AddCell(36, 0, nullptr), 0);
    EXPECT_EQ(set.AddCell(-1, 0, nullptr), 0);
    EXPECT_EQ(set.AddCell(3, 2, nullptr), 0);
    EXPECT_EQ(set.AddCell(3, -1, nullptr), 0);
    // State 1 stands for an analysis whose second pass has not run; AddCell refuses it even though
    // cell and cluster both exist.
    analysis.state = 1;
    EXPECT_EQ(set.AddCell(3, 0, nullptr), 0);
}

// A successful removal returns the number of members left. A cell that belongs nowhere returns the
// unchanged count, a cell of another cluster returns -1, and a bad cell or cluster number returns
// 0. Zero is also the result when the last member leaves, so callers cannot tell these two apart
// by the result alone.
TEST_F(ClusterSetTest, RemoveCellResults)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 1), 0);
    ASSERT_EQ(set.NewCluster(at(0), 2), 1);
    const ClusterVector four = at(4);
    ASSERT_EQ(set.AddCell(3, 0, &four), 2);
    EXPECT_EQ(set.RemoveCell(2, 0), -1);   // member of cluster 1
    EXPECT_EQ(set.RemoveCell(5, 0), 2);    // no member at all
    EXPECT_EQ(set.RemoveCell(36, 0), 0);
    EXPECT_EQ(set.RemoveCell(3, 2), 0);
    set.fontImage.valid = 1;
    analysis.cell(3).flags |= 0x14;
    EXPECT_EQ(set.RemoveCell(3, 0), 1);
    EXPECT_EQ(analysis.cell(3).flags, 0x14);   // membership bits cleared, others kept
    EXPECT_EQ(set.fontImage.valid, 0);
}

TEST_F(ClusterSetTest, NearestAndFarthestFollowRemovals)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), -1), 0);
    const float d[] = {5, 3, 9, 3, 7};
    for (int cell = 0; cell < 5; ++cell) {
        const ClusterVector v = at(d[cell]);
        ASSERT_EQ(set.AddCell(cell, 0, &v), cell + 1);
    }
    const Cluster& k = set.clusters[0];
    // While cells are added, only a strictly smaller distance replaces the nearest, so the first
    // of two equal members keeps the place.
    EXPECT_EQ(k.nearest, 1);   // the second 3 is not nearer
    EXPECT_EQ(k.farthest, 2);
    EXPECT_EQ(k.farthestDistance, 9.0f);
    // 25 + 9 + 81 + 9 + 49 = 173.
    EXPECT_EQ(k.distortion, 173.0f);
    EXPECT_EQ(k.nearestVector.dcY, 3.0f);

    // The nearest leaves; cell 4 fills its place and the scan finds cell 3.
    ASSERT_EQ(set.RemoveCell(1, 0), 4);
    EXPECT_EQ(k.members[1].cell, 4);
    EXPECT_EQ(k.members[k.nearest].cell, 3);
    EXPECT_EQ(k.nearest, 3);
    EXPECT_EQ(k.farthest, 2);
    EXPECT_EQ(k.distortion, 164.0f);
    // The vectors are re-estimated from the cells, not the supplied ones.
    const ClusterVector n = set.DifferenceVector(analysis.cell(3), k.centre);
    EXPECT_EQ(k.nearestVector.dcY, n.dcY);
    EXPECT_EQ(k.nearestVector.acV, n.acV);
    EXPECT_EQ(k.farthestVector.dcU, set.DifferenceVector(analysis.cell(2), k.centre).dcU);

    // The farthest leaves; the nearest was last and moves into the gap.
    ASSERT_EQ(set.RemoveCell(2, 0), 3);
    EXPECT_EQ(k.nearest, 2);
    EXPECT_EQ(k.members[2].cell, 3);
    EXPECT_EQ(k.members[k.farthest].cell, 4);
    EXPECT_EQ(k.farthestDistance, 7.0f);
}

// Ties are settled differently on adding and on removing: adding keeps the first equal member,
// while the scan after a removal takes the last one for the nearest. Code that depends on the
// exact position must allow for both.
TEST_F(ClusterSetTest, NearestTiesGoToTheHighestPosition)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), -1), 0);
    const float d[] = {4, 2, 6, 2, 2, 6};
    for (int cell = 0; cell < 6; ++cell) {
        const ClusterVector v = at(d[cell]);
        ASSERT_EQ(set.AddCell(cell, 0, &v), cell + 1);
    }
    const Cluster& k = set.clusters[0];
    EXPECT_EQ(k.nearest, 1);
    EXPECT_EQ(k.farthest, 2);
    ASSERT_EQ(set.RemoveCell(1, 0), 5);   // cell 5 (6) moves to position 1
    EXPECT_EQ(k.nearest, 4);              // 2 at positions 3 and 4
    // The distances go from 4, 6, 6, 2, 2 to 4, 6, 2, 2. The nearest follows its moved entry from
    // position 4 to 2; a fresh scan would have chosen 3, so only the farthest is searched for
    // again.
    ASSERT_EQ(set.RemoveCell(2, 0), 4);   // cell 4 (2) moves to position 2
    EXPECT_EQ(k.farthest, 1);
    EXPECT_EQ(k.nearest, 2);
    EXPECT_EQ(k.farthestDistance, 6.0f);
}

// Emptying a cluster does not delete it. The slot stays in use with count 0, loses membership bit
// 1 and its seed, and gets the bit back with the next member. Only DeleteCluster frees the slot
// and renumbers.
TEST_F(ClusterSetTest, RemovingTheOnlyMemberKeepsTheEmptyCluster)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 8), 0);
    EXPECT_EQ(set.RemoveCell(8, 0), 0);
    EXPECT_EQ(set.clusterCount, 1);
    EXPECT_EQ(set.clusters[0].memberCount, 0);
    EXPECT_EQ(set.clusters[0].flags & 1, 0u);
    EXPECT_EQ(set.clusters[0].seedCell, -1);
    EXPECT_EQ(analysis.cell(8).flags & 1, 0);
    // It can take members again.
    EXPECT_EQ(set.AddCell(8, 0, nullptr), 1);
    EXPECT_EQ(set.clusters[0].nearest, 0);
    EXPECT_EQ(set.clusters[0].flags & 1, 1u);
}

// ---------------------------------------------------------------- deletion

TEST_F(ClusterSetTest, DeletingCluster3Of10RenumbersTheLast)
{
    build(10, 10, 2, 2);
    for (int k = 0; k < 10; ++k) {
        ASSERT_EQ(set.NewCluster(ClusterVector{float(k), 0, 0, 0, 0, 0}, -1), k);
        // Energies fall with the cluster number: cluster 0 has 100, cluster 3 has 79 and cluster 9
        // has 37. Each insert therefore goes to the front, and cluster 9 ends up first in the
        // index.
        set.clusters[k].totalEnergy = float(100 - k * 7);
        ASSERT_GE(set.EnergyInsert(EnergyEntry{set.clusters[k].totalEnergy, k}), 0);
    }
    // Set before any cell joins, because a cell copies the flag word on joining. The cells of
    // cluster 9 then carry 4 * 64 + 3 = 259.
    set.clusters[9].flags = 4 * 64 + 2;
    for (int cell = 0; cell < 100; ++cell)
        ASSERT_GT(set.AddCell(cell, cell % 10, nullptr), 0);
    MemberEntry* storage3 = set.clusters[3].members;
    MemberEntry* storage9 = set.clusters[9].members;

    // Deletion closes the gap by moving the last cluster into slot 3, and returns the number that
    // cluster had. Any cluster number a caller has kept must be translated from 9 to 3.
    ASSERT_EQ(set.DeleteCluster(3), 9);
    EXPECT_EQ(set.clusterCount, 9);
    EXPECT_EQ(set.clusters[9].memberCount, -1);
    // The two slots exchange their storage pointers, so neither list is lost or owned twice.
    EXPECT_EQ(set.clusters[3].members, storage9);
    EXPECT_EQ(set.clusters[9].members, storage3);
    EXPECT_EQ(set.clusters[3].centre.dcY, 9.0f);
    EXPECT_EQ(set.clusters[3].memberCount, 10);
    EXPECT_EQ(set.clusters[3].totalEnergy, 37.0f);
    for (int cell = 0; cell < 100; ++cell) {
        const CellStats& c = analysis.cell(cell);
        if (cell % 10 == 3) {
            EXPECT_EQ(c.flags & 1, 0) << cell;
        } else if (cell % 10 == 9) {
            EXPECT_EQ(c.cluster, 3) << cell;
            EXPECT_EQ(c.flags, 4 * 64 + 3) << cell;
        } else {
            EXPECT_EQ(c.cluster, cell % 10) << cell;
        }
    }
    // One entry per cluster, still ascending; the old entry of 9 names 3.
    ASSERT_EQ(set.energyCount, 9);
    expectIndexSorted();
    std::set<int> named;
    for (int i = 0; i < set.energyCount; ++i) {
        named.insert(set.energyIndex[i].cluster);
        EXPECT_EQ(set.energyIndex[i].energy, set.clusters[set.energyIndex[i].cluster].totalEnergy);
    }
    EXPECT_EQ(named.size(), 9u);
    // The highest number named is 8, so no entry refers to the freed slot 9.
    EXPECT_EQ(*named.rbegin(), 8);
    // Lookup needs both energy and cluster number. The entry with 37 now names cluster 3, and the
    // deleted cluster's entry with 79 is gone.
    EXPECT_EQ(set.EnergyFind(EnergyEntry{37.0f, 3}), 0);
    EXPECT_EQ(set.EnergyFind(EnergyEntry{79.0f, 3}), -1);

    // The freed slot's storage serves the next new cluster without allocation.
    ASSERT_EQ(set.NewCluster(at(0), -1), 9);
    EXPECT_EQ(set.clusters[9].members, storage3);
}

TEST_F(ClusterSetTest, DeletingTheLastClusterOnlyFreesItsSlot)
{
    build(6, 6, 2, 2);
    ASSERT_EQ(set.NewCluster(at(0), 0), 0);
    ASSERT_EQ(set.NewCluster(at(0), 1), 1);
    ASSERT_EQ(set.EnergyInsert(EnergyEntry{2, 1}), 0);
    ASSERT_EQ(set.EnergyInsert(EnergyEntry{1, 0}), 0);
    // With the last cluster there is nothing to move, so the result is its own number and no other
    // cell is renumbered. A second attempt finds no such cluster and returns -1.
    EXPECT_EQ(set.DeleteCluster(1), 1);
    EXPECT_EQ(set.energyCount, 1);
    EXPECT_EQ(set.energyIndex[0].cluster, 0);
    EXPECT_EQ(analysis.cell(1).flags & 1, 0);
    EXPECT_EQ(analysis.cell(0).cluster, 0);
    EXPECT_EQ(set.DeleteCluster(1), -1);
    EXPECT_EQ(set.DeleteCluster(-1), -1);
}

TEST_F(ClusterSetTest, DeletingAFlatClusterOfEveryCell)
{
    // A flat picture: all members at the same distance, the worst case for the member scans.
    ASSERT_NE(image.Allocate(2048, 2024), nullptr);
    std::memset(image.yPlane, 128, size_t(2048) * 2024);
    std::memset(image.uPlane, 0, size_t(2048) * 2024);
    std::memset(image.vPlane, 0, size_t(2048) * 2024);
    // The planes are filled directly, so the flag has to be set by hand; Bind would refuse the
    // image without it.
    image.valid = 1;
    ASSERT_EQ(analysis.Reanalyse(image, 8, 8), 0);
    analysis.Finish(image);
    ASSERT_EQ(set.Bind(analysis, image), 0);
    ASSERT_EQ(set.NewCluster(ClusterVector{128.0f * 64, 0, 0, 0, 0, 0}, -1), 0);
    // 256 x 253 cells make 64768 members. They are added from the highest cell down, so cell
    // numbers and list positions run in opposite directions.
    for (int cell = analysis.cellCount() - 1; cell >= 0; --cell)
        ASSERT_EQ(set.AddCell(cell, 0, nullptr), analysis.cellCount() - cell);
    EXPECT_EQ(set.DeleteCluster(0), 0);
    for (int cell = analysis.cellCount() - 1; cell >= 0; --cell)
        ASSERT_EQ(analysis.cell(cell).flags, 0);
}

// ---------------------------------------------------------------- distances

TEST_F(ClusterSetTest, DistanceOfACellToItsOwnStatistics)
{
    build(5, 5, 4, 4);
    for (int i : {0, 12, 24}) {
        const CellStats& c = analysis.cell(i);
        const ClusterVector own{float(c.y.sum), float(c.u.sum), float(c.v.sum), 0, 0, 0};
        EXPECT_EQ(set.EstimateDistance(c, own), std::sqrt(c.y.deviation + c.u.deviation + c.v.deviation) * 4.0f);
    }
}

TEST_F(ClusterSetTest, DistanceWeighsChromaDcAndTakesTheLargerAc)
{
    build(5, 5, 4, 4);
    const CellStats& c = analysis.cell(6);
    // The centre's V deviation of 1e6 is there to exceed the cell's, while Y and U have none. The
    // result must therefore take V from the centre and Y from the cell.
    const ClusterVector centre{float(c.y.sum) - 3, float(c.u.sum) + 8, float(c.v.sum) - 4, 0, 0, 1e6f};
    const ClusterVector d = set.DifferenceVector(c, centre);
    EXPECT_EQ(d.dcY, 3.0f);
    EXPECT_EQ(d.dcU, -8.0f);
    EXPECT_EQ(d.dcV, 4.0f);
    EXPECT_EQ(d.acY, c.y.deviation);
    EXPECT_EQ(d.acV, 1e6f);
    // The DC part is 0.75 * (8 + 4) + 3 = 12; the sign of the U difference does not matter.
    EXPECT_EQ(set.VectorDistance(d), std::sqrt(c.y.deviation + c.u.deviation + 1e6f) * 4.0f + 0.75f * 12 + 3);
}

// ---------------------------------------------------------------- energy index

TEST_F(ClusterSetTest, EnergyIndexStaysAscending)
{
    build(6, 6, 2, 2);
    const float energies[] = {5, 1, 3, 9, 7};
    for (int k = 0; k < 5; ++k)
        ASSERT_GE(set.EnergyInsert(EnergyEntry{energies[k], k}), 0);
    ASSERT_EQ(set.energyCount, 5);
    const int order[] = {1, 2, 0, 4, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(set.energyIndex[i].cluster, order[i]);

    // The sorted energies are 1, 3, 5, 7, 9. A key of 4 gets the position of 5, where it would be
    // inserted, and a key above them all gets 5, one past the last entry. The hint -1 means no
    // hint.
    EXPECT_EQ(set.EnergySearch(4, -1), 2);
    EXPECT_EQ(set.EnergySearch(0.5f, -1), 0);
    EXPECT_EQ(set.EnergySearch(10, -1), 5);
    EXPECT_EQ(set.EnergySearch(5, -1), 2);
    EXPECT_EQ(set.EnergySearch(9, -1), 4);
    EXPECT_EQ(set.EnergyFind(EnergyEntry{7, 4}), 3);
    // Energy 7 exists but belongs to cluster 4, so a matching energy alone is not a hit.
    EXPECT_EQ(set.EnergyFind(EnergyEntry{7, 3}), -1);
    EXPECT_EQ(set.EnergyFind(EnergyEntry{6, 4}), -1);
}

struct HintCase {
    float key;
    int hint;
    // A value of -1 accepts any position that keeps the order, for keys where the position within
    // a run of equal energies is not fixed.
    int expected;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << "key " << c.key << " hint " << c.hint; }

class EnergyHint : public ClusterSetTest, public testing::WithParamInterface<HintCase> {};

TEST_P(EnergyHint, SearchesOnTheSideOfTheHint)
{
    build(6, 6, 2, 2);
    // Energies 1 3 3 3 3 3 5 at positions 0..6.
    const float energies[] = {1, 3, 3, 3, 3, 3, 5};
    // Writes the index directly, so that the layout of the equal energies does not depend on how
    // EnergyInsert places them.
    for (int i = 0; i < 7; ++i)
        set.energyIndex[i] = EnergyEntry{energies[i], i};
    set.energyCount = 7;
    const HintCase c = GetParam();
    const int p = set.EnergySearch(c.key, c.hint);
    if (c.expected >= 0) {
        EXPECT_EQ(p, c.expected);
    }
    ASSERT_GE(p, 0);
    ASSERT_LE(p, 7);
    // The position must be a valid insertion point: nothing before it is larger than the key and
    // nothing from it on is smaller. The guards leave out the missing neighbour at either end, as
    // with key 0 or key 6.
    if (p > 0) {
        EXPECT_LE(set.energyIndex[p - 1].energy, c.key);
    }
    if (p < 7) {
        EXPECT_GE(set.energyIndex[p].energy, c.key);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnergyHint,
    testing::Values(HintCase{3, 1, 1},     // equal key at the hint returns the hint
                    HintCase{3, 5, 5},
                    HintCase{3, 0, -1},    // above the hint: somewhere in 1..6
                    HintCase{3, 6, -1},    // below the hint: somewhere in 0..6
                    HintCase{4, 2, 6},     // absent key: first position above it
                    HintCase{4, 6, 6},
                    HintCase{0, 4, 0},
                    HintCase{6, 0, 7},
                    HintCase{2, 6, 1},
                    HintCase{2, -1, 1},
                    HintCase{2, 7, 1},     // a hint outside the index is no hint
                    HintCase{5, 3, 6}));

TEST_F(ClusterSetTest, EnergyInsertStopsAtMaxClusters)
{
    build(6, 6, 2, 2);
    set.maxClusters = 8;
    // The energies repeat as 0, 1, 2, so clusters 0, 3 and 6 all have energy 0. EnergyFind must
    // look through the whole run of equal energies to reach the right cluster.
    for (int k = 0; k < 8; ++k)
        ASSERT_GE(set.EnergyInsert(EnergyEntry{float(k % 3), k}), 0);
    EXPECT_EQ(set.EnergyInsert(EnergyEntry{1, 8}), -1);
    EXPECT_EQ(set.energyCount, 8);
    expectIndexSorted();
    for (int k = 0; k < 8; ++k)
        EXPECT_GE(set.EnergyFind(EnergyEntry{float(k % 3), k}), 0) << k;
}

TEST_F(ClusterSetTest, EnergyMoveShiftsTheEntriesInBetween)
{
    build(6, 6, 2, 2);
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(set.EnergyInsert(EnergyEntry{float(k * 10), k}), k);   // 0 10 20 30 40 50

    // The first argument is a position in the index, not a cluster number. Energy 45 belongs
    // between 40 and 50, so 20, 30 and 40 each move down one place and the entry lands at position
    // 4.
    set.EnergyMove(1, EnergyEntry{45, 1});   // up
    const int up[] = {0, 2, 3, 4, 1, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.energyIndex[i].cluster, up[i]) << i;
    expectIndexSorted();

    set.EnergyMove(4, EnergyEntry{5, 1});    // down again
    const int down[] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(set.energyIndex[i].cluster, down[i]) << i;
    EXPECT_EQ(set.energyIndex[1].energy, 5.0f);

    set.EnergyMove(5, EnergyEntry{-1, 5});   // to the front
    EXPECT_EQ(set.energyIndex[0].cluster, 5);
    set.EnergyMove(0, EnergyEntry{99, 5});   // to the end
    EXPECT_EQ(set.energyIndex[5].cluster, 5);
    // Energy 21 still lies between 5 and 30, so the position stays the same, but the stored energy
    // must be updated all the same.
    set.EnergyMove(2, EnergyEntry{21, 2});   // stays
    EXPECT_EQ(set.energyIndex[2].cluster, 2);
    EXPECT_EQ(set.energyIndex[2].energy, 21.0f);
    expectIndexSorted();
    EXPECT_EQ(set.energyCount, 6);
}

// ---------------------------------------------------------------- copies

TEST_F(ClusterSetTest, CopyFromCopiesClustersIndexAndFont)
{
    build(8, 8, 2, 2);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(set.NewCluster(ClusterVector{float(k), 1, 2, 3, 4, 5}, k), k);
        ASSERT_GE(set.EnergyInsert(EnergyEntry{float(10 - k), k}), 0);
    }
    // Cluster 1 already holds its seed, so the 61 cells 3 to 63 bring it to 62 members, with cell
    // 63 at position 61.
    for (int cell = 3; cell < 64; ++cell)
        ASSERT_GT(set.AddCell(cell, 1, nullptr), 0);   // beyond the first storage of cluster 1
    set.maxClusters = 100;
    set.fontImage.yPlane[7] = 42;
    set.fontImage.valid = 1;

    CClusterSet copy;
    copy.CopyFrom(set);
    EXPECT_EQ(copy.clusterCount, 3);
    EXPECT_EQ(copy.maxClusters, 100);
    // The copy shares the analysis but has its own member lists and font. Cell flags and cluster
    // numbers are therefore common to both sets, and adding or removing cells through one also
    // changes what the other sees.
    EXPECT_EQ(copy.analysis, &analysis);
    EXPECT_EQ(copy.pixelsPerCell, 4);
    EXPECT_EQ(copy.totalPixels, 256);
    EXPECT_EQ(copy.sqrtPixels, 2.0f);
    EXPECT_EQ(copy.energyCount, 3);
    EXPECT_EQ(copy.energyIndex[0].cluster, 2);
    EXPECT_EQ(copy.clusters[1].memberCount, 62);
    EXPECT_GE(copy.clusters[1].capacity, set.clusters[1].capacity);
    EXPECT_NE(copy.clusters[1].members, set.clusters[1].members);
    EXPECT_EQ(copy.clusters[1].members[61].cell, 63);
    EXPECT_EQ(copy.clusters[1].nearest, set.clusters[1].nearest);
    EXPECT_EQ(copy.clusters[2].centre.acV, 5.0f);
    // Slots beyond the copied clusters are marked free.
    EXPECT_EQ(copy.clusters[3].memberCount, -1);
    EXPECT_EQ(copy.fontImage.valid, 1);
    EXPECT_EQ(copy.fontImage.yPlane[7], 42);
    EXPECT_NE(copy.fontImage.yPlane, set.fontImage.yPlane);

    // Copying a smaller set frees the slots beyond its clusters; an invalid font is cleared.
    CClusterSet small;
    // Points at an analysis without Bind, so this set has no clusters and no valid font of its
    // own.
    small.analysis = &analysis;
    small.maxClusters = 900;
    copy.CopyFrom(small);
    EXPECT_EQ(copy.clusterCount, 0);
    // A limit of 900 is brought down to the 512 slots that exist.
    EXPECT_EQ(copy.maxClusters, 512);
    EXPECT_EQ(copy.clusters[1].memberCount, -1);
    EXPECT_EQ(copy.energyCount, 0);
    EXPECT_EQ(copy.fontImage.valid, 0);
    // The font picture keeps its 16 x 16 size from the previous copy, but its samples are cleared,
    // so the 42 written earlier is gone.
    EXPECT_EQ(copy.fontImage.width, 16);
    EXPECT_EQ(copy.fontImage.yPlane[7], 0);
}

} // namespace
