#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "workspace/BigViewModel.h"

namespace {

struct ScaleCase {
    const char* name;
    int width, height;
    float yourPixel, outPixel;
    const char* aspect;
    const char* labels[4];
    const char* sizes[4];
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class BigViewScales : public testing::TestWithParam<ScaleCase> {};

TEST_P(BigViewScales, LabelsAndDisplaySizes)
{
    const ScaleCase& c = GetParam();
    const BigViewModel m = makeBigViewModel(c.width, c.height, c.yourPixel, c.outPixel);
    ASSERT_TRUE(m.usable);
    EXPECT_EQ(m.baseSizeText(), std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(m.aspectText(), c.aspect);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.labelText(i), c.labels[i]);
        EXPECT_EQ(m.displaySizeText(i), c.sizes[i]);
        EXPECT_EQ(m.entries[i].label, m.entries[i].x);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Aspects, BigViewScales,
    testing::Values(
        // wide target pixels: the default entry widens, entry 0 flattens instead
        ScaleCase{"Wide", 160, 200, 1.0f, 1.6625f, "1.663", {"1.00", "1.66", "2.00", "3.33"},
                  {"160 x 120", "266 x 200", "320 x 240", "532 x 400"}},
        // square pixels take the wide column: entries 0 and 1 alike
        ScaleCase{"Square", 160, 200, 1.0f, 1.0f, "1.000", {"1.00", "1.00", "2.00", "2.00"},
                  {"160 x 200", "160 x 200", "320 x 400", "320 x 400"}},
        // narrow pixels: entry 1 doubles the height only
        ScaleCase{"Narrow", 160, 200, 1.0f, 0.5f, "0.500", {"0.50", "1.00", "1.00", "2.00"},
                  {"80 x 200", "160 x 400", "160 x 400", "320 x 800"}},
        // the monitor's own aspect divides
        ScaleCase{"Monitor", 100, 100, 2.0f, 1.0f, "0.500", {"0.50", "1.00", "1.00", "2.00"},
                  {"50 x 100", "100 x 200", "100 x 200", "200 x 400"}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// The list reads each factor once, then the whole multiples of the size at which no axis shrinks
// that fit the room; the view opens on the largest of those that fits.
TEST(BigViewModel, TheListHoldsDistinctFactorsAndOpensOnTheLargestWholeFactorThatFits)
{
    struct Case {
        const char* name;
        float outPixel;
        int roomWidth, roomHeight;
        std::vector<std::string> labels;
        const char* opening;   // its display size
    };
    const Case cases[] = {
        {"square, no room known", 1.0f, 0, 0, {"1.00", "2.00"}, "160 x 200"},
        {"square on a large screen", 1.0f, 700, 850, {"1.00", "2.00", "3.00", "4.00"}, "640 x 800"},
        {"wide pixels", 2.0f, 1000, 700, {"1.00", "2.00", "4.00", "6.00"}, "960 x 600"},
        // the monitor measured a shade off square no longer lists 2.00 twice
        {"a monitor's measure", 2.004f, 1000, 700, {"1.00", "2.00", "4.01", "6.01"}, "961 x 600"},
        {"a room too small for the picture", 1.6625f, 100, 100, {"1.00", "1.66", "2.00", "3.33"}, "266 x 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BigViewModel m = makeBigViewModel(160, 200, 1.0f, c.outPixel);
        const BigViewChoices choices = makeBigViewChoices(m, c.roomWidth, c.roomHeight);
        std::vector<std::string> labels;
        for (const BigViewEntry& e : choices.entries)
            labels.push_back(BigViewModel::labelOf(e));
        EXPECT_EQ(labels, c.labels);
        ASSERT_GE(choices.opening, 0);
        EXPECT_EQ(m.sizeTextAt(choices.entries[size_t(choices.opening)]), c.opening);
    }
}

TEST(BigViewModel, NothingForAnEmptyImageOrAPixelNotAboveZero)
{
    for (const BigViewModel& m : {makeBigViewModel(0, 10, 1, 1), makeBigViewModel(10, 0, 1, 1),
                                  makeBigViewModel(10, 10, 0, 1), makeBigViewModel(10, 10, 1, -1),
                                  makeBigViewModel(10, 10, 1, 0)}) {
        EXPECT_FALSE(m.usable);
        EXPECT_EQ(m.baseSizeText(), "");
        EXPECT_EQ(m.aspectText(), "");
        EXPECT_EQ(m.labelText(1), "");
        int w = -1, h = -1;
        EXPECT_FALSE(m.displaySize(1, w, h));
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST(BigViewModel, NoEntryOutsideTheFour)
{
    const BigViewModel m = makeBigViewModel(16, 16, 1, 1);
    int w, h;
    EXPECT_FALSE(m.displaySize(-1, w, h));
    EXPECT_FALSE(m.displaySize(4, w, h));
    EXPECT_EQ(m.displaySizeText(4), "");
    EXPECT_EQ(m.labelText(-1), "");
}

TEST(BigViewModel, AnExtremeAspectAsksForAPictureTooLargeToMake)
{
    // Out Pixel 15 on a square-pixel monitor: entry 3 of a 2048 x 2048 image is 61440 x 4096.
    const BigViewModel m = makeBigViewModel(2048, 2048, 1.0f, 15.0f);
    int w, h;
    ASSERT_TRUE(m.displaySize(3, w, h));
    EXPECT_EQ(w, 61440);
    EXPECT_FALSE(BigViewModel::renderable(w, h));
    ASSERT_TRUE(m.displaySize(1, w, h));
    EXPECT_FALSE(BigViewModel::renderable(w, h));   // 30720 x 2048
    EXPECT_TRUE(BigViewModel::renderable(4096, 4096));
    EXPECT_FALSE(BigViewModel::renderable(0, 10));
    EXPECT_FALSE(BigViewModel::renderable(8192, 8192));   // 64 M pixels
}

TEST(BigViewModel, AbsurdPixelValuesSaturateTheDisplaySize)
{
    // Out Pixel or Your Pixel far out of proportion: each side is 0 up to INT_MAX, never negative.
    struct Case {
        float yourPixel, outPixel;
        const char* entry3;
    };
    for (const Case& c : {Case{1.0f, 1e30f, "2147483647 x 96"}, Case{1e30f, 1.0f, "128 x 2147483647"},
                          Case{1.0f, 1e-30f, "128 x 2147483647"}, Case{1e-30f, 1.0f, "2147483647 x 96"},
                          Case{1e-38f, 1e38f, "2147483647 x 96"}, Case{1e30f, 1e-30f, "128 x 2147483647"}}) {
        SCOPED_TRACE(c.entry3);
        const BigViewModel m = makeBigViewModel(64, 48, c.yourPixel, c.outPixel);
        ASSERT_TRUE(m.usable);
        EXPECT_EQ(m.displaySizeText(3), c.entry3);
        for (int i = 0; i < BigViewModel::kEntryCount; ++i) {
            int w = -1, h = -1;
            ASSERT_TRUE(m.displaySize(i, w, h));
            EXPECT_GE(w, 0);
            EXPECT_GE(h, 0);
        }
    }
    int width, height;
    bigViewWindowSize(11, 60, INT_MAX, INT_MAX, 420, 160, width, height);
    EXPECT_EQ(width, INT_MAX);
    EXPECT_EQ(height, INT_MAX);
}

TEST(BigViewWindow, GrowsToThePictureAndNeverBelowTheFirstSize)
{
    int width, height;
    bigViewWindowSize(11, 60, 532, 400, 420, 160, width, height);
    EXPECT_EQ(width, 11 + 532 + 14);
    EXPECT_EQ(height, 60 + 400 + 30);
    bigViewWindowSize(11, 60, 16, 16, 420, 160, width, height);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 160);
}

} // namespace
