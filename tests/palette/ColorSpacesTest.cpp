// Every colour space of the palette editor both ways, on hand-checked values, under the
// "ITU 601" weights unless a test names others.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "palette/ColorSpaces.h"

namespace {

// Green's weight is derived from the two given ones: 1 - 0.299 - 0.114 = 0.587. The expected
// values below hold for these weights only.
const ColorMatrix kItu601 = buildColorMatrix(kItu601Yr, kItu601Yb);

// Formats one part of a hue-space value: 0 is the hue, 1 is S, anything else the third component.
// A part without a value comes out as an empty string. The luma is passed beside the RGB because
// the truncated RGB no longer yields it: 199, 99, 49 converts back to luma 123, not 124.
std::string hueText(HueSpace space, HueMode mode, const Rgb& c, int y, int part)
{
    const HueValues v = rgbToHueSpace(space, mode, c, y);
    return part == 0 ? formatInt(v.h) : part == 1 ? formatInt(v.s) : formatInt(v.third);
}

TEST(ColorSpaces, OneColourShownInEverySpace)
{
    const YPbPr c{124, -42, 54};
    // The way to RGB truncates: R = 124 + 1.402 * 54 = 199.7 gives 199, and B = 124 - 1.772 * 42 =
    // 49.6 gives 49.
    const Rgb rgb = yPbPrToRgb(kItu601, c.y, c.pb, c.pr);
    EXPECT_EQ(rgb, (Rgb{199, 99, 49}));
    // The chroma is twice the length of (Pb, Pr): 2 * sqrt(42² + 54²) = 136.8, so 137. The hue is
    // the angle of that vector less 90 and less the matrix's hue offset: 127.9 - 90 - 19.9 = 18.
    const Yhch yhch = yPbPrToYhch(kItu601, c);
    EXPECT_EQ(yhch.y, 124);
    EXPECT_EQ(yhch.h, 18);
    EXPECT_EQ(yhch.ch, 137);
    const Ycbcr ycbcr = yPbPrToYcbcr(c);
    EXPECT_EQ(ycbcr.y, 122);
    EXPECT_EQ(ycbcr.cb, 91);
    EXPECT_EQ(ycbcr.cr, 176);
    // The chroma values take 127 as full scale: -42 / 127 * 0.436 = -0.1442 and 54 / 127 * 0.615 =
    // 0.2615.
    const Decimal3 yuv = yPbPrToYuv(c);
    EXPECT_EQ(formatDecimal(yuv.a), "0.4863");
    EXPECT_EQ(formatDecimal(yuv.b), "-0.1442");
    EXPECT_EQ(formatDecimal(yuv.c), "0.2615");
    // Red is the maximum, so the hue is 60 * (99 - 49) / (199 - 49) = 20.
    EXPECT_EQ(rgbHue(rgb), 20);
    EXPECT_EQ(grayness(rgb), 62);
    EXPECT_EQ(rgbToCmyk(rgb), (Cmyk{0, 100, 150, 56}));

    struct Row {
        HueSpace space;
        const char* s;
        const char* third;
    };
    // The same spread of 150 gives a different S in each space. HSV divides by the maximum: 255 *
    // 150 / 199 = 192. HSL has L = (199 + 49) / 2 = 124 and S = 255 * 150 / 248 = 154. HSI has the
    // mean 115.7, shown as 116, and S = 255 * (1 - 49 / 115.7) = 147. The third part of HSY is the
    // luma handed in.
    for (const Row& r : {Row{HueSpace::HSV, "192", "199"}, Row{HueSpace::HSL, "154", "124"},
                         Row{HueSpace::HSI, "147", "116"}, Row{HueSpace::HSY, "154", "124"}}) {
        SCOPED_TRACE(int(r.space));
        EXPECT_EQ(hueText(r.space, HueMode::Saturation, rgb, c.y, 0), "20");
        EXPECT_EQ(hueText(r.space, HueMode::Saturation, rgb, c.y, 1), r.s);
        EXPECT_EQ(hueText(r.space, HueMode::Saturation, rgb, c.y, 2), r.third);
        // In chroma mode S is max - min = 199 - 49, whatever the space.
        EXPECT_EQ(hueText(r.space, HueMode::Chroma, rgb, c.y, 1), "150");
        EXPECT_FALSE(anyFlag(hueSpaceFlags(rgbToHueSpace(r.space, HueMode::Saturation, rgb, c.y))));
    }
}

TEST(ColorSpaces, BlackAndWhiteLeaveTheUndefinedValuesEmpty)
{
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    const Ycbcr b = yPbPrToYcbcr({0, 0, 0});
    EXPECT_EQ(b.y, 16);
    EXPECT_EQ(b.cb, 128);
    EXPECT_EQ(b.cr, 128);
    const Ycbcr w = yPbPrToYcbcr({255, 0, 0});
    EXPECT_EQ(w.y, 235);
    EXPECT_EQ(w.cb, 128);
    EXPECT_EQ(w.cr, 128);
    EXPECT_FALSE(yPbPrToYhch(kItu601, {0, 0, 0}).h.has_value());
    EXPECT_FALSE(rgbHue(black).has_value());
    EXPECT_EQ(grayness(black), 255);
    for (HueSpace s : {HueSpace::HSI, HueSpace::HSL, HueSpace::HSV, HueSpace::HSY}) {
        EXPECT_EQ(hueText(s, HueMode::Saturation, black, 0, 0), "");
        EXPECT_EQ(hueText(s, HueMode::Saturation, black, 0, 1), "");
        // The chroma of black is a plain difference, 0 - 0, so it is defined where the saturation,
        // a quotient, is not.
        EXPECT_EQ(hueText(s, HueMode::Chroma, black, 0, 1), "0");
    }
    // At white the HSL divisor shrinks to 0, so S is undefined. HSV divides by the maximum, 255,
    // and gets a real 0.
    EXPECT_EQ(hueText(HueSpace::HSL, HueMode::Saturation, white, 255, 1), "");
    EXPECT_EQ(hueText(HueSpace::HSV, HueMode::Saturation, white, 255, 1), "0");
}

// The RGB hue is a real division: the values between the multiples of 60 are reached.
TEST(ColorSpaces, TheRgbHueFallsBetweenTheSixtyDegreeSteps)
{
    // Here 60 * (150 - 100) / 100 = 30, where an integer quotient would give 0. The next two add
    // 120 for a green maximum and 240 for a blue one. In the fourth the result is -20, which wraps
    // to 340.
    EXPECT_EQ(rgbHue({200, 150, 100}), 30);
    EXPECT_EQ(rgbHue({100, 200, 150}), 150);
    EXPECT_EQ(rgbHue({150, 100, 200}), 270);
    EXPECT_EQ(rgbHue({200, 50, 100}), 340);
    EXPECT_EQ(rgbHue({254, 0, 1}), 0);   // 359.76 rounds to 360 and wraps to 0
}

TEST(ColorSpaces, PureRedComesBackOneShortWithItsChromaFlagged)
{
    const YPbPr red = rgbToYPbPr(kItu601, 255, 0, 0);
    EXPECT_EQ(red, (YPbPr{76, -43, 127}));
    // R = 76 + 1.402 * 127 = 254.05 truncates to 254, and B = 76 - 1.772 * 43 = -0.2 truncates to
    // 0.
    EXPECT_EQ(yPbPrToRgb(kItu601, red.y, red.pb, red.pr), (Rgb{254, 0, 0}));
    const Yhch v = yPbPrToYhch(kItu601, red);
    EXPECT_EQ(v.y, 76);
    EXPECT_EQ(v.h, 359);
    EXPECT_EQ(v.ch, 268);
    EXPECT_EQ(yhchFlags(v), (Flags3{false, false, true}));
}

TEST(ColorSpaces, TypedComponentsGiveTheirMasterComponent)
{
    EXPECT_EQ(ycbcrYToY(100), 97);   // 84 * 1.1666666666666665 falls just short of 98
    EXPECT_EQ(cbToPb(200), 82);
    EXPECT_EQ(crToPr(60), -78);
    // The inputs are the four-decimal values printed in the first test, so the shown text is
    // precise enough to give back 124, -42 and 54.
    EXPECT_EQ(yuvYToY(0.4863), 124);
    EXPECT_EQ(uToPb(-0.1442), -42);
    EXPECT_EQ(vToPr(0.2615), 54);
    // Dr runs against Pr: 54 gives -54 / 127 * 1.333 = -0.5668, and drToPr turns the sign back.
    const Decimal3 d = yPbPrToYdbdr({124, -42, 54});
    EXPECT_EQ(formatDecimal(d.b), "-0.4408");
    EXPECT_EQ(formatDecimal(d.c), "-0.5668");
    EXPECT_EQ(dbToPb(d.b), -42);
    EXPECT_EQ(drToPr(d.c), 54);
}

TEST(ColorSpaces, YhchTypedAndShownAgain)
{
    // The typed chroma 100 is a radius of 50 at the angle 200 + 90 + 19.9 = 309.9, which gives 32
    // and -38 once rounded. That rounding is why the chroma reads 99 afterwards: 2 * sqrt(32² +
    // 38²) = 99.4.
    const YPbPr c = yhchToYPbPr(kItu601, 100, 200, 100);
    EXPECT_EQ(c, (YPbPr{100, 32, -38}));
    const Yhch v = yPbPrToYhch(kItu601, c);
    EXPECT_EQ(v.h, 200);
    EXPECT_EQ(v.ch, 99);
    // A hue beyond a turn is reduced by a truncating remainder.
    EXPECT_EQ(yhchToYPbPr(kItu601, 100, 560, 100), c);
}

struct HueCase {
    HueSpace space;
    int h, s, third;
    Rgb rgb;
};

class HueTyped : public testing::TestWithParam<HueCase> {};

TEST_P(HueTyped, GivesTheRgbOfTheRecipe)
{
    const HueCase& c = GetParam();
    EXPECT_EQ(hueSpaceToRgb(kItu601, c.space, HueMode::Saturation, c.h, c.s, c.third), c.rgb);
}

// Rounding differs by space: the HSV and HSL rows are rounded (166.5 to 167), while the HSI row is
// truncated (49.8 to 49). The HSY row keeps the typed luma under the matrix weights: 0.299 * 50 +
// 0.587 * 116 + 0.114 * 149 = 100.0. With S = 0 the hue has no effect and the third value fills
// all channels.
INSTANTIATE_TEST_SUITE_P(ColorSpaces, HueTyped,
                         testing::Values(HueCase{HueSpace::HSV, 200, 128, 200, {100, 167, 200}},
                                         HueCase{HueSpace::HSL, 200, 128, 100, {50, 117, 150}},
                                         HueCase{HueSpace::HSI, 200, 128, 100, {49, 110, 140}},
                                         HueCase{HueSpace::HSY, 200, 128, 100, {50, 116, 149}},
                                         HueCase{HueSpace::HSV, 0, 0, 90, {90, 90, 90}},
                                         HueCase{HueSpace::HSI, 30, 0, 77, {77, 77, 77}}));

TEST(ColorSpaces, ChromaModeTakesTheTypedSAsTheChroma)
{
    // H 20, chroma 150, V 199: the colour of the shown example, up to rounding.
    EXPECT_EQ(hueSpaceToRgb(kItu601, HueSpace::HSV, HueMode::Chroma, 20, 150, 199), (Rgb{199, 99, 49}));
}

TEST(ColorSpaces, YiqTypedGoesThroughRgb)
{
    EXPECT_EQ(yiqToRgb(0.5, 0.1, 0.05), (Rgb{160, 112, 121}));
    const Decimal3 v = yPbPrToYiq(kItu601, {124, -42, 54});
    EXPECT_FALSE(anyFlag(yiqFlags(v)));
    // Y comes from the stored luma, 124 / 255. Taken from the truncated RGB it would be lower,
    // about 0.483.
    EXPECT_EQ(formatDecimal(v.a), "0.4863");
}

// CMYK of RGB at and past the 32-bit limits, by its definition: K = 255 - max(R, G, B) and each
// ink max - its own channel, stopped at the limits instead of overflowing.
TEST(ColorSpaces, CmykOfThirtyTwoBitLimitsStopsAtThem)
{
    const Rgb cases[] = {
        {INT_MIN, 0, 0},       {-2147483393, 0, 0}, {INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX, 0}, {0, INT_MIN, 255},   {INT_MAX, 0, INT_MIN},       {-256, 300, 12},
    };
    // The expected values are worked out in 64 bits, since a difference such as INT_MAX - INT_MIN
    // does not fit in an int, and are clamped only at the end.
    const auto saturated = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    for (const Rgb& c : cases) {
        const int64_t top = std::max({int64_t(c.r), int64_t(c.g), int64_t(c.b)});
        const Cmyk want{saturated(top - c.r), saturated(top - c.g), saturated(top - c.b), saturated(255 - top)};
        EXPECT_EQ(rgbToCmyk(c), want) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(ColorSpaces, RgbwAndCmykFlagsAndStepRanges)
{
    EXPECT_EQ(rgbwTotals(200, 100, 50, 10), (Rgb{210, 110, 60}));
    EXPECT_EQ(rgbwFlags(250, 100, 50, 10), (Flags4{true, false, false, false}));
    EXPECT_EQ(rgbwFlags(20, 100, 50, -10), (Flags4{false, false, false, true}));
    // White is added to all three channels, so the smallest limits it downwards (50 - 50 = 0) and
    // the largest upwards (200 + 55 = 255).
    EXPECT_EQ(whiteRange(200, 100, 50), (StepRange{-50, 55}));
    EXPECT_EQ(whiteRange(0, 100, 255), (StepRange{0, 0}));
    const Cmyk k = rgbToCmyk({300, 100, 50});
    EXPECT_EQ(k, (Cmyk{0, 200, 250, -45}));
    // The first ink is flagged although it is 0, because its channel, 300, is out of range. K is
    // flagged for being negative.
    EXPECT_EQ(cmykShownFlags({300, 100, 50}, k), (Flags4{true, false, false, true}));
    EXPECT_EQ(cmykToRgb({0, 100, 150, 55}), (Rgb{200, 100, 50}));
    // An ink is judged together with K: 255 - 55 - 210 = -10 leaves no valid red, though 210 alone
    // is within 0 to 255.
    EXPECT_EQ(cmykTypedFlags({210, 100, 150, 55}), (Flags4{true, false, false, false}));
    // The largest ink sets the upper end: 255 - 150 = 105.
    EXPECT_EQ(blackRange({0, 100, 150, 55}), (StepRange{0, 105}));
    // Sums of typed values near the 32-bit limits stop there instead of wrapping.
    EXPECT_EQ(rgbwTotals(2147483647, 0, 0, 10).r, 2147483647);
    EXPECT_TRUE(rgbwFlags(2147483647, 0, 0, 10)[0]);
}

// The printed form keeps the sign of a negative zero, as the program always printed it.
TEST(ColorSpaces, ANegativeZeroPrintsWithItsSign)
{
    // Dr multiplies a zero Pr by a negative factor, which gives -0.0 in floating point. Db's
    // factor is positive.
    EXPECT_EQ(formatDecimal(yPbPrToYdbdr({0, 0, 0}).c), "-0.0000");
    EXPECT_EQ(formatDecimal(yPbPrToYdbdr({0, 0, 0}).b), "0.0000");
}

TEST(ColorSpaces, DecimalSpacesFlagTheirBounds)
{
    EXPECT_EQ(yuvFlags({1.01, 0.437, -0.6}), (Flags3{true, true, false}));
    EXPECT_EQ(ydbdrFlags({-0.01, 1.3333, -1.3334}), (Flags3{true, false, true}));
    EXPECT_EQ(yiqFlags({0.5, -0.5958, 0.5226}), (Flags3{false, true, false}));
    // The flags test the byte range, not the narrower 16 to 235 that black and white map to.
    EXPECT_EQ(ycbcrFlags({-1, 256, 255}), (Flags3{true, true, false}));
}

TEST(ColorSpaces, WeightBoxesAndTheirChecks)
{
    struct Row {
        float yr, yb;
        int r, g, b;
    };
    // The boxes hold thousandths, rounded: 0.2126 becomes 213 and 0.0722 becomes 72. Each row
    // still sums to 1000, which the flags require.
    for (const Row& row : {Row{0.299f, 0.114f, 299, 587, 114}, Row{0.2126f, 0.0722f, 213, 715, 72},
                           Row{0.212f, 0.087f, 212, 701, 87}}) {
        const WeightBoxes w = weightBoxes(row.yr, row.yb);
        EXPECT_EQ(w.yr, row.r);
        EXPECT_EQ(w.yg, row.g);
        EXPECT_EQ(w.yb, row.b);
        EXPECT_FALSE(anyFlag(weightFlags(w)));
    }
    EXPECT_EQ(weightFlags({300, 500, 100}), (Flags3{false, true, false}));
    // A sum other than 1000, here 999, is charged to green, the derived weight. The cases after it
    // sum to 1000 and are flagged for a weight of 0 or 1000.
    EXPECT_EQ(weightFlags({299, 587, 113}), (Flags3{false, true, false}));
    EXPECT_EQ(weightFlags({0, 900, 100}), (Flags3{true, false, false}));
    EXPECT_EQ(weightFlags({1000, 0, 0}), (Flags3{true, true, true}));
}

TEST(ColorSpaces, YPbPrFlagsFollowTheStoredRanges)
{
    EXPECT_EQ(yPbPrFlags({300, -128, 127}), (Flags3{true, false, false}));
    EXPECT_EQ(yPbPrFlags({255, -129, 128}), (Flags3{false, true, true}));
    // The minimum is written as a subtraction because 2147483648 does not fit in a 32-bit int
    // literal.
    EXPECT_EQ(yPbPrFlags({2147483647, -2147483647 - 1, 2147483647}), (Flags3{true, true, true}));
}

// Re-expressed under the weights it came from, every stored colour is itself again.
TEST(ColorSpaces, ReExpressionUnderTheSameWeightsIsTheIdentity)
{
    // This covers all 256³ stored colours for each preset. Going through truncated RGB would fail
    // it, since 124, -42, 54 becomes 199, 99, 49 and returns with luma 123. Mismatches are counted
    // so that a break reports one failure per preset, not millions.
    for (const LumaPreset& preset : kLumaPresets) {
        SCOPED_TRACE(preset.name);
        const ColorMatrix m = buildColorMatrix(preset.yr, preset.yb);
        int wrong = 0;
        for (int y = 0; y <= 255; ++y)
            for (int pb = -128; pb <= 127; ++pb)
                for (int pr = -128; pr <= 127; ++pr)
                    if (reExpress(m, m, y, pb, pr) != YPbPr{y, pb, pr})
                        ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ColorSpaces, ReExpressionKeepsTheRgbButAWeightRoundTripIsNotTheIdentity)
{
    // The preset is picked by position, so reordering kLumaPresets changes the weights tested
    // here.
    const ColorMatrix itu709 = buildColorMatrix(kLumaPresets[1].yr, kLumaPresets[1].yb);
    const YPbPr there = reExpress(kItu601, itu709, 124, -42, 54);
    const Rgb before = yPbPrToRgb(kItu601, 124, -42, 54);
    const Rgb after = yPbPrToRgb(itu709, there.y, there.pb, there.pr);
    // One step of difference is allowed per channel, as the re-expressed components are rounded to
    // integers and both RGB values are truncated.
    EXPECT_LE(std::abs(after.r - before.r), 1);
    EXPECT_LE(std::abs(after.g - before.g), 1);
    EXPECT_LE(std::abs(after.b - before.b), 1);
    int changed = 0;
    for (int y = 0; y <= 255; y += 5)
        for (int pb = -120; pb <= 120; pb += 10)
            for (int pr = -120; pr <= 120; pr += 10) {
                const YPbPr t = reExpress(kItu601, itu709, y, pb, pr);
                if (reExpress(itu709, kItu601, t.y, t.pb, t.pr) != YPbPr{y, pb, pr})
                    ++changed;
            }
    // Only the existence of a changed colour is asserted: switching the weights and back can lose
    // the original values, so it must not be relied on as an undo.
    EXPECT_GT(changed, 0);
}

}  // namespace
