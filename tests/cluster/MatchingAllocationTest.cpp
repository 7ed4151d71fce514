// Allocation counting for font building and matching.

#include <gtest/gtest.h>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"
#include "support/CountingNew.h"
#include "support/TestSupport.h"

namespace {

TEST(MatchingAllocation, AWarmSetMatchesAndBuildsWithoutAllocating)
{
    CYuvImage image;
    ASSERT_TRUE(testsupport::fillNoise(image, 160, 96, 5, -50, 50));
    CAnalysisData analysis;
    ASSERT_EQ(analysis.Reanalyse(image, 8, 8), 0);   // 20 x 12 cells
    analysis.Finish(image);
    CClusterSet set;
    ASSERT_EQ(set.Bind(analysis, image), 0);
    for (int k = 0; k < 40; ++k)
        ASSERT_EQ(set.NewCluster(ClusterVector{float(k * 400), 0, 0, 0, 0, 0}, k * 6), k);
    set.BuildFont(image, nullptr, nullptr);
    // The first match grows the member lists that need it; the same match again needs nothing.
    ASSERT_EQ(set.MatchAll(image, false).cells, 240);
    {
        testsupport::Counting counting;
        const MatchStats s = set.MatchAll(image, false);
        EXPECT_EQ(s.cells, 240);
        EXPECT_GE(s.slow, 240);
        set.BuildFont(image, nullptr, nullptr);
        EXPECT_EQ(counting.count(), 0);
    }
    EXPECT_EQ(set.fontImage.valid, 1);
}

} // namespace
