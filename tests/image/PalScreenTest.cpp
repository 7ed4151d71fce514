// The PAL screen on lines drawn by hand: what the luma and chroma filters and the delay line
// make of single dots and of changes between lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/PalScreen.h"
#include "image/Raster.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

struct Line {
    std::vector<int> y, u, v;
};

// The PAL picture of the rows given, all rows of one width.
std::vector<Line> palOf(const std::vector<Line>& rows, int widen, int outWidth)
{
    const int w = int(rows[0].y.size());
    const int h = int(rows.size());
    CYuvImage image;
    testsupport::fillImage(image, w, h, 0, 0, 0);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            image.yPlane[image.index(x, r)] = uint8_t(rows[size_t(r)].y[size_t(x)]);
            image.uPlane[image.index(x, r)] = int8_t(rows[size_t(r)].u[size_t(x)]);
            image.vPlane[image.index(x, r)] = int8_t(rows[size_t(r)].v[size_t(x)]);
        }
    CYuvImage screen;
    EXPECT_TRUE(palScreen(image, widen, outWidth, screen));
    std::vector<Line> out(static_cast<size_t>(h));
    if (!screen.valid)
        return out;
    EXPECT_EQ(screen.width, outWidth);
    EXPECT_EQ(screen.height, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < outWidth; ++x) {
            out[size_t(r)].y.push_back(screen.yPlane[screen.index(x, r)]);
            out[size_t(r)].u.push_back(screen.uPlane[screen.index(x, r)]);
            out[size_t(r)].v.push_back(screen.vPlane[screen.index(x, r)]);
        }
    return out;
}

const std::vector<int> kZero8(8, 0);

TEST(PalScreen, LumaSpreadsAnEighthToEachSide)
{
    // A dot of 80: 10, 60, 10; the chroma of a grey line stays 0.
    const auto out = palOf({{{0, 0, 0, 80, 0, 0, 0, 0}, kZero8, kZero8}}, 1, 8);
    EXPECT_EQ(out[0].y, (std::vector<int>{0, 0, 10, 60, 10, 0, 0, 0}));
    EXPECT_EQ(out[0].u, kZero8);
    // At the edge the line is mirrored: the dot keeps 3/4 + 1/8 of itself.
    const auto edge = palOf({{{80, 0, 0, 0, 0, 0, 0, 0}, kZero8, kZero8}}, 1, 8);
    EXPECT_EQ(edge[0].y, (std::vector<int>{70, 10, 0, 0, 0, 0, 0, 0}));
}

TEST(PalScreen, ChromaSpreadsOverFourPixelsAndTwoLines)
{
    // A dot of U 64 on the first line: 8, 16, 16, 16, 8 across; V the same with its sign.
    const std::vector<int> dot = {0, 0, 0, 0, 64, 0, 0, 0};
    const std::vector<int> minus = {0, 0, 0, 0, -64, 0, 0, 0};
    const auto out = palOf({{std::vector<int>(8, 100), dot, minus}, {std::vector<int>(8, 100), kZero8, kZero8}}, 1, 8);
    EXPECT_EQ(out[0].y, std::vector<int>(8, 100));
    EXPECT_EQ(out[0].u, (std::vector<int>{0, 0, 8, 16, 16, 16, 8, 0}));
    EXPECT_EQ(out[0].v, (std::vector<int>{0, 0, -8, -16, -16, -16, -8, 0}));
    // The delay line: the second line's chroma is half its own (none) and half the first's.
    EXPECT_EQ(out[1].u, (std::vector<int>{0, 0, 4, 8, 8, 8, 4, 0}));
}

TEST(PalScreen, ColourChangesBetweenLinesMeetHalfway)
{
    const std::vector<int> grey(6, 90);
    const auto out = palOf({{grey, std::vector<int>(6, 0), std::vector<int>(6, 0)},
                            {grey, std::vector<int>(6, 40), std::vector<int>(6, -20)},
                            {grey, std::vector<int>(6, 40), std::vector<int>(6, -20)}},
                           1, 6);
    EXPECT_EQ(out[0].u, std::vector<int>(6, 0));
    EXPECT_EQ(out[1].u, std::vector<int>(6, 20));
    EXPECT_EQ(out[1].v, std::vector<int>(6, -10));
    EXPECT_EQ(out[2].u, std::vector<int>(6, 40));
    EXPECT_EQ(out[2].y, grey);
}

TEST(PalScreen, WidePixelsAreTwoHiresPixelsAndTheWidthIsAveragedByArea)
{
    // One multicolour dot of 80 is two hires pixels: 10, 70, 70, 10 over eight.
    const auto wide = palOf({{{0, 80, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 2, 8);
    EXPECT_EQ(wide[0].y, (std::vector<int>{0, 10, 70, 70, 10, 0, 0, 0}));
    // The same at four columns: each the mean of two hires pixels.
    const auto stored = palOf({{{0, 80, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 2, 4);
    EXPECT_EQ(stored[0].y, (std::vector<int>{5, 70, 5, 0}));
    // Three columns of 8/3 hires pixels each: (0 + 10 + 70 * 2/3) * 3/8 = 21.25, (70/3 + 70 + 10
    // + 0/3) * 3/8 = 38.75, and 0.
    const auto narrow = palOf({{{0, 80, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}}, 2, 3);
    EXPECT_EQ(narrow[0].y, (std::vector<int>{21, 39, 0}));
}

TEST(PalScreen, AFlatPictureStaysFlatAndTheViewIsThePalPicture)
{
    CYuvImage image;
    testsupport::fillImage(image, 12, 5, 120, -30, 25);
    CYuvImage screen;
    ASSERT_TRUE(palScreen(image, 2, 22, screen));
    for (int i = 0; i < screen.width * screen.height; ++i) {
        EXPECT_EQ(screen.yPlane[i], 120);
        EXPECT_EQ(screen.uPlane[i], -30);
        EXPECT_EQ(screen.vPlane[i], 25);
    }
    // The view of type "PAL" is "(all)" of the PAL picture at the image's width.
    testsupport::fillNoise(image, 12, 5, 3, -60, 60);
    ASSERT_TRUE(palScreen(image, 1, 12, screen));
    Raster pal(12, 5), all(12, 5);
    ASSERT_EQ(image.RenderToBitmap(pal, 12, 5, kDisplayPal), 0);
    ASSERT_EQ(screen.RenderToBitmap(all, 12, 5, 5), 0);
    EXPECT_EQ(pal.data(), all.data());
    CYuvImage empty;
    EXPECT_FALSE(palScreen(empty, 1, 4, screen));
    EXPECT_FALSE(palScreen(image, 0, 4, screen));
    EXPECT_FALSE(palScreen(image, 1, 0, screen));
}

} // namespace
