#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "palette/ChipPalette.h"
#include "image/DisplayPalettes.h"
#include "image/Raster.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

constexpr int kLuma = 6;
constexpr int kAll = 5;

// A grey image (U = V = 0) with the given luma values, row by row.
void greyImage(CYuvImage& image, int w, int h, const std::vector<int>& luma)
{
    testsupport::fillImage(image, w, h, 0, 0, 0);
    for (int i = 0; i < w * h; ++i)
        image.yPlane[i] = uint8_t(luma[size_t(i)]);
}

int greyAt(const Raster& r, int x, int y)
{
    uint8_t red, green, blue;
    r.pixel(x, y, red, green, blue);
    EXPECT_EQ(red, green);
    EXPECT_EQ(green, blue);
    return green;
}

TEST(RenderToBitmap, TwoByTwoIntoOnePixelIsTheMean)
{
    CYuvImage image;
    greyImage(image, 2, 2, {10, 20, 30, 41});
    Raster r(1, 1);
    ASSERT_EQ(image.RenderToBitmap(r, 2, 2, kLuma), 0);
    EXPECT_EQ(greyAt(r, 0, 0), 25);   // 25.25 truncated
}

TEST(RenderToBitmap, NonIntegerScaleWeighsPartialPixels)
{
    // 3 x 3 into 2 x 2: scale 1.5. Output 0 covers source 0 wholly and half of 1; output 1
    // covers the other half of 1 and all of 2. Each average is divided by 2.25.
    CYuvImage image;
    greyImage(image, 3, 3, {0, 90, 200,
                            30, 60, 90,
                            240, 120, 0});
    Raster r(2, 2);
    ASSERT_EQ(image.RenderToBitmap(r, 3, 3, kLuma), 0);
    // (0 + 0.5*90 + 0.5*30 + 0.25*60) / 2.25 = 33.33
    EXPECT_EQ(greyAt(r, 0, 0), 33);
    // (0.5*90 + 200 + 0.25*60 + 0.5*90) / 2.25 = 135.56
    EXPECT_EQ(greyAt(r, 1, 0), 135);
    // (0.5*30 + 0.25*60 + 240 + 0.5*120) / 2.25 = 146.67
    EXPECT_EQ(greyAt(r, 0, 1), 146);
    // (0.25*60 + 0.5*90 + 0.5*120 + 0) / 2.25 = 53.33
    EXPECT_EQ(greyAt(r, 1, 1), 53);
}

TEST(RenderToBitmap, EnlargingRepeatsPixels)
{
    CYuvImage image;
    greyImage(image, 2, 1, {40, 200});
    Raster r(4, 2);
    ASSERT_EQ(image.RenderToBitmap(r, 2, 1, kLuma), 0);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(greyAt(r, 0, y), 40);
        EXPECT_EQ(greyAt(r, 1, y), 40);
        EXPECT_EQ(greyAt(r, 2, y), 200);
        EXPECT_EQ(greyAt(r, 3, y), 200);
    }
}

TEST(RenderToBitmap, AnAreaBeyondTheImageIsBlack)
{
    CYuvImage image;
    greyImage(image, 2, 2, {100, 100, 100, 100});
    Raster r(4, 4);
    ASSERT_EQ(image.RenderToBitmap(r, 4, 4, kLuma), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(greyAt(r, x, y), x < 2 && y < 2 ? 100 : 0) << x << "," << y;
    // At scale 1.5 the last raster pixel covers a quarter of a pixel inside the image.
    Raster part(2, 2);
    ASSERT_EQ(image.RenderToBitmap(part, 3, 3, kLuma), 0);
    EXPECT_EQ(greyAt(part, 0, 0), 100);
    EXPECT_EQ(greyAt(part, 1, 0), 33);   // 100 * 0.75 / 2.25
    EXPECT_EQ(greyAt(part, 1, 1), 11);   // 100 * 0.25 / 2.25
}

// Packings: the orange (120, -30, 20) shows as (148, 116, 66) on the top row, the blue
// (100, 60, -20) as (71, 93, 206) on the bottom row; the raster is 3 pixels wide, so 24-bit
// rows are padded from 9 to 12 bytes.
class Packing : public testing::TestWithParam<int> {};

TEST_P(Packing, WritesTheRastersLayout)
{
    const int bpp = GetParam();
    CYuvImage image;
    testsupport::fillImage(image, 3, 2, 120, -30, 20);
    for (int x = 0; x < 3; ++x) {
        image.yPlane[3 + x] = 100;
        image.uPlane[3 + x] = 60;
        image.vPlane[3 + x] = -20;
    }
    Raster r(3, 2, bpp);
    std::memset(r.bits(), 0xEE, r.data().size());
    ASSERT_EQ(image.RenderToBitmap(r, 3, 2, kAll), 0);
    const uint8_t* top = r.bits() + 2 * (bpp / 8);
    const uint8_t* bottom = r.bits() + r.rowLength() + 2 * (bpp / 8);
    switch (bpp) {
    case 16:
        // red 148 >> 3 = 18, green 116 >> 2 = 29, blue 66 >> 3 = 8: 0x93A8, low byte first.
        EXPECT_EQ(top[0], 0xA8);
        EXPECT_EQ(top[1], 0x93);
        // 71 >> 3 = 8, 93 >> 2 = 23, 206 >> 3 = 25: 0x42F9.
        EXPECT_EQ(bottom[0], 0xF9);
        EXPECT_EQ(bottom[1], 0x42);
        break;
    case 24:
        EXPECT_EQ(r.rowLength(), 12);
        EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{66, 116, 148}));
        EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2]}), (std::vector<int>{206, 93, 71}));
        break;
    default:
        EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3]}), (std::vector<int>{66, 116, 148, 0}));
        EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2], bottom[3]}),
                  (std::vector<int>{206, 93, 71, 0}));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Packing, testing::Values(16, 24, 32));

TEST(RenderToBitmap, AnEmptyRasterCannotBeExamined)
{
    CYuvImage image;
    testsupport::fillImage(image, 4, 4, 100, 0, 0);
    Raster none;
    EXPECT_EQ(image.RenderToBitmap(none, 4, 4, kAll), 4);
}

TEST(RenderToBitmap, AnEmptyAreaGivesABlackRaster)
{
    CYuvImage image;
    testsupport::fillImage(image, 4, 4, 100, 0, 0);
    Raster r(2, 2);
    std::memset(r.bits(), 0x55, r.data().size());
    EXPECT_EQ(image.RenderToBitmap(r, 0, 4, kAll), 0);
    EXPECT_EQ(greyAt(r, 1, 1), 0);
    CYuvImage empty;
    EXPECT_EQ(empty.RenderToBitmap(r, 4, 4, kAll), 0);
    EXPECT_EQ(greyAt(r, 0, 0), 0);
}

TEST(RenderToBitmap, AnAbsurdAreaIsRefused)
{
    CYuvImage image;
    testsupport::fillImage(image, 4, 4, 100, 0, 0);
    Raster r(2, 2);
    EXPECT_EQ(image.RenderToBitmap(r, 2000000000, 4, kAll), 2);
    EXPECT_EQ(image.RenderToBitmap(r, 4, 2000000000, kAll), 2);
}

TEST(RenderToBitmap, UnclampedChannelsSaturateInTheRaster)
{
    CYuvImage image;
    testsupport::fillImage(image, 2, 1, 100, -128, -128);   // "Chroma" 315.8
    Raster r(2, 1);
    ASSERT_EQ(image.RenderToBitmap(r, 2, 1, 7), 0);
    EXPECT_EQ(greyAt(r, 0, 0), 255);
}

// Every type, through the render loop, against DisplayPixel: at scale 1 each raster pixel is
// one display pixel; at scale 2 over an image of uniform 2 x 2 blocks each raster pixel is the
// exact average of four equal display pixels.
class EveryType : public testing::Test {
protected:
    void SetUp() override
    {
        for (int c = 0; c < 16; ++c)
            colours[c] = ChipColor{uint8_t(c), int8_t(c * 8 - 64), int8_t(48 - c * 6), uint8_t(c * 17)};
        for (int i = 0; i < kNearestTableSize; ++i)
            table[i] = uint8_t((i * 7) % 16);
        palette.colours = colours;
        palette.table = table;
        palette.count = 16;
        for (auto& p : palettes.chip)
            p = &palette;
    }
    // Pixel n of a varied set of colours.
    static void setPixel(CYuvImage& image, int x, int y, int n)
    {
        const int i = image.index(x, y);
        image.yPlane[i] = uint8_t(n * 37 + 11);
        image.uPlane[i] = int8_t(n * 53 - 90);
        image.vPlane[i] = int8_t(n * 29 + 40);
    }
    void expectDisplayPixels(const CYuvImage& image, int w, int h, int bw, int bh, int scale)
    {
        auto byte = [](float v) { return v <= 0 ? 0 : v >= 255 ? 255 : int(v); };
        for (int type = 0; type < 42; ++type) {
            Raster r(bw, bh);
            ASSERT_EQ(image.RenderToBitmap(r, w, h, type, &palettes), 0);
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    const DisplayColour d = image.DisplayPixel(x * scale, y * scale, type, &palettes);
                    uint8_t red, green, blue;
                    r.pixel(x, y, red, green, blue);
                    ASSERT_EQ(red, byte(d.r)) << "type " << type << " at " << x << "," << y;
                    ASSERT_EQ(green, byte(d.g)) << "type " << type << " at " << x << "," << y;
                    ASSERT_EQ(blue, byte(d.b)) << "type " << type << " at " << x << "," << y;
                }
        }
    }
    ChipColor colours[16];
    uint8_t table[kNearestTableSize];
    ChipPalette palette;
    DisplayPalettes palettes;
};

TEST_F(EveryType, AtScaleOneShowsTheDisplayPixels)
{
    CYuvImage image;
    testsupport::fillImage(image, 16, 8, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            setPixel(image, x, y, y * 16 + x);
    expectDisplayPixels(image, 16, 8, 16, 8, 1);
}

TEST_F(EveryType, NeighboursDifferingInOneChannelShowApart)
{
    for (int channel = 0; channel < 3; ++channel) {
        CYuvImage image;
        testsupport::fillImage(image, 16, 2, 150, -40, 30);
        for (int x = 0; x < 16; ++x) {
            const int i = image.index(x, x % 2);
            if (channel == 0)
                image.yPlane[i] = uint8_t(20 + x * 13);
            else if (channel == 1)
                image.uPlane[i] = int8_t(x * 15 - 120);
            else
                image.vPlane[i] = int8_t(x * 15 - 120);
        }
        SCOPED_TRACE(channel);
        expectDisplayPixels(image, 16, 2, 16, 2, 1);
    }
}

TEST_F(EveryType, AtScaleTwoAveragesUniformBlocks)
{
    CYuvImage image;
    testsupport::fillImage(image, 16, 8, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            setPixel(image, x, y, (y / 2) * 8 + x / 2);
    expectDisplayPixels(image, 16, 8, 8, 4, 2);
}

} // namespace
