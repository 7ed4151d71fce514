// The RGB <-> Y, Pb, Pr pair under the "ITU 601" weights: the rounding and the truncation
// decide which integers come back.

#include <gtest/gtest.h>

#include "palette/ColorMatrix.h"

namespace {

const ColorMatrix kItu601 = buildColorMatrix(kItu601Yr, kItu601Yb);

TEST(ColorMatrix, DerivesGreenAndTheHueOffsetFromTheWeights)
{
    EXPECT_FLOAT_EQ(kItu601.yg, 0.587f);
    EXPECT_NEAR(kItu601.hueOffset, 19.864, 0.001);
    EXPECT_FLOAT_EQ(kItu601.rFromPr, 1.402f);
    EXPECT_FLOAT_EQ(kItu601.bFromPb, 1.772f);
}

enum class Direction { ToYPbPr, ToRgb };

struct ConversionCase {
    Direction direction;
    int from[3];
    int to[3];
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

// RGB to Y, Pb, Pr rounds luma and the scaled chroma; the way back truncates and never clamps.
TEST_P(Conversion, GivesTheExpectedIntegers)
{
    const ConversionCase& c = GetParam();
    int got[3];
    if (c.direction == Direction::ToYPbPr) {
        const YPbPr v = rgbToYPbPr(kItu601, c.from[0], c.from[1], c.from[2]);
        got[0] = v.y, got[1] = v.pb, got[2] = v.pr;
    } else {
        const Rgb v = yPbPrToRgb(kItu601, c.from[0], c.from[1], c.from[2]);
        got[0] = v.r, got[1] = v.g, got[2] = v.b;
    }
    EXPECT_EQ(got[0], c.to[0]);
    EXPECT_EQ(got[1], c.to[1]);
    EXPECT_EQ(got[2], c.to[2]);
}

INSTANTIATE_TEST_SUITE_P(
    ColorMatrix, Conversion,
    testing::Values(ConversionCase{Direction::ToYPbPr, {255, 0, 0}, {76, -43, 127}},
                    ConversionCase{Direction::ToYPbPr, {200, 100, 50}, {124, -42, 54}},
                    ConversionCase{Direction::ToYPbPr, {199, 99, 49}, {123, -42, 54}},
                    ConversionCase{Direction::ToYPbPr, {0, 0, 255}, {29, 127, -21}},
                    ConversionCase{Direction::ToYPbPr, {255, 255, 255}, {255, 0, 0}},
                    ConversionCase{Direction::ToRgb, {76, -43, 127}, {254, 0, 0}},
                    ConversionCase{Direction::ToRgb, {124, -42, 54}, {199, 99, 49}},
                    ConversionCase{Direction::ToRgb, {255, 0, 127}, {433, 164, 255}},
                    ConversionCase{Direction::ToRgb, {0, -100, 0}, {0, 34, -177}}));

}  // namespace
