// The placements without diffusion: a regular Bayer pattern between two of a cell's colours,
// and each pixel the nearest.
#include <gtest/gtest.h>

#include <random>

#include "chips/CellPlacement.h"
#include "image/YuvImage.h"

namespace {

// index, U, V, Y
constexpr ChipColor kColours[] = {{0, 0, 0, 0}, {1, 0, 0, 255}, {2, 20, 60, 110}, {3, -40, 10, 170}};

void fillFlat(CYuvImage& image, int w, int h, uint8_t y, int8_t u, int8_t v)
{
    ASSERT_TRUE(image.Allocate(w, h));
    for (int i = 0; i < w * h; ++i) {
        image.yPlane[i] = y;
        image.uPlane[i] = u;
        image.vPlane[i] = v;
    }
}

class OrderedGrey : public testing::TestWithParam<int> {};

// A flat grey between black and white: white exactly where the pattern's threshold lies
// below the grey's share, so its share of the cell is the pattern's.
TEST_P(OrderedGrey, GivesTheBayerShareInTheCellsColours)
{
    const int grey = GetParam();
    CYuvImage image;
    fillFlat(image, 16, 8, uint8_t(grey), 0, 0);
    const uint8_t list[] = {0, 1};
    uint8_t histogram[16];
    placeWithinList(image, PixelRect{0, 0, 16, 8}, kColours, list, 2, DitherMode::Ordered, histogram);
    const float share = float(grey) / 255.0f;
    int expectedWhite = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool white = share > bayerThreshold(x, y);
            expectedWhite += white;
            const size_t at = size_t(y * 16 + x);
            EXPECT_EQ(image.yPlane[at], white ? 255 : 0) << x << "," << y;
            EXPECT_EQ(image.uPlane[at], 0);
            EXPECT_EQ(image.vPlane[at], 0);
        }
    EXPECT_EQ(histogram[1], expectedWhite);
    EXPECT_EQ(histogram[0] + histogram[1], 128);
    // Every 8 x 8 block holds the share as near as 64 thresholds can.
    EXPECT_NEAR(expectedWhite / 2, share * 64, 0.5 + 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Levels, OrderedGrey, testing::Values(0, 1, 32, 64, 100, 128, 191, 254, 255));

TEST(CellPlacement, ThresholdsAreTheSixtyFourRanks)
{
    int seen[64] = {};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int rank = int(bayerThreshold(x, y) * 64);
            ASSERT_GE(rank, 0);
            ASSERT_LT(rank, 64);
            ++seen[rank];
            EXPECT_EQ(bayerThreshold(x + 8, y + 16), bayerThreshold(x, y));
        }
    for (int r = 0; r < 64; ++r)
        EXPECT_EQ(seen[r], 1) << r;
}

// None and Ordered keep to the list; None gives each pixel the nearest of it.
TEST(CellPlacement, NoneGivesTheNearestAndBothKeepToTheList)
{
    std::mt19937 random(7);
    CYuvImage source;
    ASSERT_TRUE(source.Allocate(12, 10));
    for (int i = 0; i < 120; ++i) {
        source.yPlane[i] = uint8_t(random() % 256);
        source.uPlane[i] = int8_t(int(random() % 121) - 60);
        source.vPlane[i] = int8_t(int(random() % 121) - 60);
    }
    source.MarkValid();
    const uint8_t list[] = {3, 0, 2};
    for (DitherMode mode : {DitherMode::None, DitherMode::Ordered}) {
        CYuvImage image;
        image.CopyFrom(source);
        ASSERT_TRUE(image.yPlane && image.uPlane && image.vPlane);
        placeWithinList(image, PixelRect{0, 0, 12, 10}, kColours, list, 3, mode, nullptr);
        for (int i = 0; i < 120; ++i) {
            int best = 0, bestDistance = 1 << 30, found = -1;
            for (int k = 0; k < 3; ++k) {
                const ChipColor& c = kColours[list[k]];
                const int dy = source.yPlane[i] - c.y, du = source.uPlane[i] - c.u, dv = source.vPlane[i] - c.v;
                const int d = dy * dy + du * du + dv * dv;
                if (d < bestDistance)
                    bestDistance = d, best = k;
                if (image.yPlane[i] == c.y && image.uPlane[i] == c.u && image.vPlane[i] == c.v)
                    found = k;
            }
            ASSERT_GE(found, 0) << i;
            if (mode == DitherMode::None) {
                EXPECT_EQ(found, best) << i;
            }
        }
    }
}

} // namespace
