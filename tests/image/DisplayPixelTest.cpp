#include <gtest/gtest.h>

#include <cstring>

#include "palette/ChipPalette.h"
#include "image/DisplayPalettes.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

struct PixelCase {
    int type;
    int y, u, v;
    float r, g, b;
};

std::ostream& operator<<(std::ostream& os, const PixelCase& c)
{
    return os << "type " << c.type << " (" << c.y << ", " << c.u << ", " << c.v << ")";
}

class DisplayPixelValues : public testing::TestWithParam<PixelCase> {};

TEST_P(DisplayPixelValues, MatchesTheDisplayFormula)
{
    const PixelCase c = GetParam();
    CYuvImage image;
    testsupport::fillImage(image, 2, 1, uint8_t(c.y), int8_t(c.u), int8_t(c.v));
    const DisplayColour d = image.DisplayPixel(1, 0, c.type);
    EXPECT_NEAR(d.r, c.r, 0.01);
    EXPECT_NEAR(d.g, c.g, 0.01);
    EXPECT_NEAR(d.b, c.b, 0.01);
}

// Reference values worked out from the formulas in double precision. P = (120, -30, 20) is an
// orange (148.04, 116.01, 66.87); Q = (100, 60, -20) a blue (71.96, 93.70, 206.26).
INSTANTIATE_TEST_SUITE_P(
    AllFamilies, DisplayPixelValues,
    testing::Values(
        // YUV12: (192, -48, 32) shown; U and V keep their sign.
        PixelCase{4, 200, -43, 37, 236.8640f, 185.6160f, 106.9920f},
        // (all): red 433.05 clamps to 255, the 255 of blue stays.
        PixelCase{5, 255, 0, 127, 255.0f, 164.322f, 255.0f},
        PixelCase{5, 120, -30, 20, 148.0400f, 116.0100f, 66.8700f},
        PixelCase{6, 200, 0, 0, 200, 200, 200},
        PixelCase{7, 0, 0, 0, 0, 0, 0},
        PixelCase{7, 100, 30, 40, 120.3393f, 120.3393f, 120.3393f},
        // Chroma is not clamped.
        PixelCase{7, 100, -128, -128, 315.8448f, 315.8448f, 315.8448f},
        PixelCase{8, 120, -30, 20, 139.8159f, 139.8159f, 139.8159f},
        PixelCase{8, 4, 1, 1, 0, 0, 0},              // too dark to judge
        PixelCase{8, 30, 60, -50, 255, 255, 255},    // a negative minimum counts as 0
        PixelCase{9, 120, -30, 20, 101.1654f, 101.1654f, 101.1654f},
        PixelCase{10, 5, 20, 20, 108.6375f, 108.6375f, 108.6375f},   // dark: grey 0.425
        PixelCase{10, 128, 0, 0, 108.6375f, 108.6375f, 108.6375f},   // grey: no hue
        PixelCase{10, 120, -30, 20, 241.7823f, 145.3199f, 0},
        PixelCase{10, 100, 60, -20, 67.1253f, 103.4052f, 255},
        PixelCase{11, 120, -30, 20, 150.3645f, 98.9562f, 16.6161f},
        PixelCase{11, 100, 60, -20, 103.8045f, 126.7652f, 255},
        PixelCase{12, 120, -30, 20, 89.4510f, 58.5567f, 9.0737f},
        PixelCase{12, 100, 60, -20, 8.9041f, 28.1291f, 141.8926f},
        PixelCase{13, 120, -30, 20, 128.6988f, 92.0306f, 33.2997f},
        PixelCase{13, 121, -30, 20, 128.6988f, 92.0306f, 33.2997f},   // the halved luma is whole
        PixelCase{13, 200, 2, 2, 0.9f, 0.9f, 0.9f},   // bright, almost grey: limited to 0
        // Axis views, each with a positive and a negative projection.
        PixelCase{14, 76, -43, 127, 255, 177.6692f, 177.6692f},
        PixelCase{14, 100, 60, -20, 34.1121f, 145.1894f, 145.1894f},
        PixelCase{15, 120, -30, 20, 56.3528f, 92.6677f, 20.0379f},
        PixelCase{15, 100, 60, -20, 160.1895f, 95.7781f, 224.6010f},
        PixelCase{16, 120, -30, 20, 95.0235f, 110.7553f, 16.3644f},
        PixelCase{16, 100, 60, -20, 151.6350f, 126.5835f, 255},
        PixelCase{17, 120, -30, 20, 109.0496f, 44.0168f, 65.6944f},
        PixelCase{17, 100, 60, -20, 21.7261f, 83.5244f, 62.9250f},
        PixelCase{18, 120, -30, 20, 155.0792f, 91.9858f, 49.9236f},
        PixelCase{18, 100, 60, -20, 77.5398f, 163.6842f, 221.1139f},
        PixelCase{19, 120, -30, 20, 52.4765f, 91.4182f, 20.6151f},
        PixelCase{19, 100, 60, -20, 162.1868f, 92.4233f, 219.2660f},
        PixelCase{19, 128, 0, 0, 0.9f, 0.9f, 0.9f},
        PixelCase{20, 120, -30, 20, 148.04f, 0, 0},
        PixelCase{21, 120, -30, 20, 81.17f, 0, 0},
        PixelCase{22, 120, -30, 20, 148.04f, 66.87f, 66.87f},
        PixelCase{23, 120, -30, 20, 0, 116.01f, 0},
        PixelCase{24, 120, -30, 20, 0, 49.14f, 0},
        PixelCase{25, 120, -30, 20, 66.87f, 116.01f, 66.87f},
        PixelCase{26, 100, 60, -20, 0, 0, 206.26f},
        PixelCase{27, 100, 60, -20, 0, 0, 134.30f},
        PixelCase{28, 100, 60, -20, 71.96f, 71.96f, 206.26f},
        PixelCase{29, 120, -30, 20, 148.04f, 255.5f, 255.5f},
        PixelCase{29, 76, -43, 127, 254.054f, 255.5f, 255.5f},   // pure red holds no cyan
        PixelCase{30, 100, 60, -20, 121.20f, 255.5f, 255.5f},
        PixelCase{31, 100, 60, -20, 71.96f, 206.26f, 206.26f},
        PixelCase{32, 120, -30, 20, 255.5f, 116.01f, 255.5f},
        PixelCase{33, 100, 60, -20, 255.5f, 142.94f, 255.5f},
        PixelCase{34, 120, -30, 20, 148.04f, 116.01f, 148.04f},
        PixelCase{35, 120, -30, 20, 255.5f, 255.5f, 66.87f},
        PixelCase{36, 120, -30, 20, 255.5f, 255.5f, 174.33f},
        PixelCase{37, 120, -30, 20, 148.04f, 148.04f, 66.87f},
        PixelCase{38, 120, -30, 20, 148.04f, 148.04f, 148.04f},
        PixelCase{39, 120, -30, 20, 66.87f, 66.87f, 66.87f},
        PixelCase{40, 120, -30, 20, 110.3067f, 110.3067f, 110.3067f},
        PixelCase{41, 120, -30, 20, 107.4550f, 107.4550f, 107.4550f},
        // A position outside the list shows the plain colours.
        PixelCase{-1, 255, 0, 127, 255.0f, 164.322f, 255.0f},
        PixelCase{42, 120, -30, 20, 148.0400f, 116.0100f, 66.8700f}));

TEST(DisplayPixel, OutsideTheImageIsBlack)
{
    CYuvImage image;
    testsupport::fillImage(image, 3, 2, 200, 0, 0);
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-5, 7}}) {
        const DisplayColour d = image.DisplayPixel(x, y, 6);
        EXPECT_EQ(d.r, 0);
        EXPECT_EQ(d.g, 0);
        EXPECT_EQ(d.b, 0);
    }
    EXPECT_EQ(image.DisplayPixel(2, 1, 6).g, 200);
}

TEST(DisplayPixel, DarkHueShowsTheTruncatedGrey108)
{
    CYuvImage image;
    testsupport::fillImage(image, 2, 1, 9, 40, -40);
    const DisplayColour d = image.DisplayPixel(0, 0, 10);
    EXPECT_EQ(int(d.r), 108);
    EXPECT_EQ(int(d.g), 108);
    EXPECT_EQ(int(d.b), 108);
}

// A two-colour palette whose table maps everything to colour 0 except one table position.
class ChipPreview : public testing::Test {
protected:
    void SetUp() override
    {
        colours[0] = ChipColor{0, 0, 0, 0};
        colours[1] = ChipColor{1, -20, 47, 255};   // white-ish red: red 320.9 before any clamp
        std::memset(table, 0, sizeof table);
        table[tablePosition(0xA7, -43, 37)] = 1;   // nibbles A, D (of 0xD5), 2
        palette.colours = colours;
        palette.table = table;
        palette.count = 2;
        palette.built = 1;
        for (int chip = 0; chip < 4; ++chip)
            palettes.chip[chip] = &palette;
        // Low nibbles differ from the table position's corner: only the high nibbles count.
        testsupport::fillImage(image, 2, 1, 0xA7, -43, 37);
    }
    ChipColor colours[2];
    uint8_t table[kNearestTableSize];
    ChipPalette palette;
    DisplayPalettes palettes;
    CYuvImage image;
};

TEST_F(ChipPreview, TedClampsTheNearestColour)
{
    const DisplayColour d = image.DisplayPixel(0, 0, 0, &palettes);
    EXPECT_EQ(d.r, 255);                    // 255 + 1.402 * 47 = 320.894, clamped
    EXPECT_NEAR(d.g, 228.302, 0.001);       // 255 - 33.558 + 6.86
    EXPECT_NEAR(d.b, 219.58, 0.001);        // 255 - 35.42
}

TEST_F(ChipPreview, OtherChipsLeaveTheColourUnclamped)
{
    for (int type : {1, 2, 3}) {
        const DisplayColour d = image.DisplayPixel(0, 0, type, &palettes);
        EXPECT_NEAR(d.r, 320.894, 0.001) << type;
        EXPECT_NEAR(d.g, 228.302, 0.001) << type;
        EXPECT_NEAR(d.b, 219.58, 0.001) << type;
    }
}

TEST_F(ChipPreview, EachChipUsesItsOwnPalette)
{
    ChipColor grey[1] = {{0, 0, 0, 77}};
    uint8_t zeros[kNearestTableSize] = {};
    ChipPalette other;
    other.colours = grey;
    other.table = zeros;
    other.count = 1;
    palettes.chip[3] = &other;
    EXPECT_EQ(image.DisplayPixel(0, 0, 3, &palettes).g, 77);
    EXPECT_NEAR(image.DisplayPixel(0, 0, 2, &palettes).r, 320.894, 0.001);
}

TEST_F(ChipPreview, WithoutPalettesChipTypesAreBlack)
{
    DisplayPalettes partial;
    partial.chip[1] = &palette;
    ChipPalette unbuilt;   // no colours, no table
    partial.chip[2] = &unbuilt;
    for (int type = 0; type < 4; ++type) {
        const DisplayColour none = image.DisplayPixel(0, 0, type);
        EXPECT_EQ(none.r + none.g + none.b, 0) << type;
        const DisplayColour d = image.DisplayPixel(0, 0, type, &partial);
        EXPECT_EQ(d.r + d.g + d.b > 0, type == 1) << type;
    }
}

TEST_F(ChipPreview, AStaleTableEntryBeyondThePaletteShowsBlack)
{
    table[tablePosition(0xA7, -43, 37)] = 9;
    const DisplayColour d = image.DisplayPixel(0, 0, 3, &palettes);
    EXPECT_EQ(d.r + d.g + d.b, 0);
}

} // namespace
