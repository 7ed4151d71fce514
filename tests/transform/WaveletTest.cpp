// Wavelet steps on a hand-worked 4 x 4 picture: every step's planes, worked out by hand with
// integer division truncating toward zero.
#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"
#include "transform/Wavelet.h"

namespace {

const std::vector<int> kY = {10, 11, 200, 201,  //
                             12, 15, 100, 90,   //
                             0,  255, 7,  9,    //
                             50, 50, 60,  61};
const std::vector<int> kU = {-3,   -4,  10, 20,  //
                             5,    -5,  0,  1,   //
                             -128, 127, 3,  -3,  //
                             0,    0,   0,  0};

void makePicture(CYuvImage& image, int w, int h, const std::vector<int>& y, const std::vector<int>& u)
{
    testsupport::fillImage(image, w, h, 0, 0, 0);
    for (int i = 0; i < w * h; ++i) {
        image.yPlane[i] = uint8_t(y[size_t(i)]);
        image.uPlane[i] = int8_t(u[size_t(i)]);
        image.vPlane[i] = int8_t(-u[size_t(i)] / 2);
    }
}

std::vector<int> lumaOf(const CYuvImage& image)
{
    return std::vector<int>(image.yPlane, image.yPlane + image.width * image.height);
}

std::vector<int> chromaOf(const CYuvImage& image)
{
    return std::vector<int>(image.uPlane, image.uPlane + image.width * image.height);
}

struct StepCase {
    const char* name;
    WaveletType type;
    int width, height;
    std::vector<int> y, u;
};

class Steps : public testing::TestWithParam<StepCase> {};

TEST_P(Steps, GiveTheHandWorkedPlanes)
{
    const StepCase& c = GetParam();
    CYuvImage in, out;
    makePicture(in, 4, 4, kY, kU);
    ASSERT_EQ(applyWavelet(c.type, in, out), WaveletResult::Ok);
    ASSERT_TRUE(out.valid);
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    EXPECT_EQ(lumaOf(out), c.y);
    EXPECT_EQ(chromaOf(out), c.u);
    EXPECT_EQ(lumaOf(in), kY) << "the input stays";
}

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Wavelet, Steps,
    testing::Values(
        StepCase{"XLow", WaveletType::XLow, 2, 4, {10, 200, 13, 95, 127, 8, 50, 60}, {-3, 15, 0, 0, 0, 0, 0, 0}},
        StepCase{"XHigh", WaveletType::XHigh, 2, 4, {128, 128, 127, 133, 1, 127, 128, 128},
                 {0, -5, 5, 0, -127, 3, 0, 0}},
        StepCase{"YLow", WaveletType::YLow, 4, 2, {11, 13, 150, 145, 25, 152, 33, 35}, {1, -4, 5, 10, -64, 63, 1, -1}},
        StepCase{"YHigh", WaveletType::YHigh, 4, 2, {127, 126, 178, 183, 103, 230, 102, 102},
                 {-4, 0, 5, 9, -64, 63, 1, -1}},
        StepCase{"XYLow", WaveletType::XYLow, 2, 2, {12, 147, 88, 34}, {-1, 7, 0, 0}},
        StepCase{"XYHigh", WaveletType::XYHigh, 2, 2, {86, 137, 148, 111}, {2, 7, 63, 1}},
        StepCase{"XHighLow", WaveletType::XHighLow, 4, 4,
                 {10, 200, 128, 128, 13, 95, 127, 133, 127, 8, 1, 127, 50, 60, 128, 128},
                 {-3, 15, 0, -5, 0, 0, 5, 0, 0, 0, -127, 3, 0, 0, 0, 0}},
        StepCase{"YHighLow", WaveletType::YHighLow, 4, 4,
                 {11, 13, 150, 145, 25, 152, 33, 35, 127, 126, 178, 183, 103, 230, 102, 102},
                 {1, -4, 5, 10, -64, 63, 1, -1, -4, 0, 5, 9, -64, 63, 1, -1}}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// Packing both halves and putting them back gives the picture again where no pair lost a level
// to an odd difference or ran out of range; odd differences come back one level off.
TEST(Wavelet, MakeUndoesTheTwinStepsUpToOddDifferences)
{
    CYuvImage in, packed, back;
    makePicture(in, 4, 1, {10, 13, 100, 90}, {-3, -4, 6, 2});
    ASSERT_EQ(applyWavelet(WaveletType::XHighLow, in, packed), WaveletResult::Ok);
    ASSERT_EQ(applyWavelet(WaveletType::XMake, packed, back), WaveletResult::Ok);
    EXPECT_EQ(lumaOf(back), (std::vector<int>{10, 12, 100, 90}));   // (10, 13): L 11, D -1
    EXPECT_EQ(chromaOf(back), (std::vector<int>{-3, -3, 6, 2}));     // (-3, -4): L -3, D 0

    CYuvImage tall, tallPacked, tallBack;
    makePicture(tall, 1, 4, {40, 40, 7, 9}, {0, 0, 0, 0});
    ASSERT_EQ(applyWavelet(WaveletType::YHighLow, tall, tallPacked), WaveletResult::Ok);
    ASSERT_EQ(applyWavelet(WaveletType::YMake, tallPacked, tallBack), WaveletResult::Ok);
    EXPECT_EQ(lumaOf(tallBack), (std::vector<int>{40, 40, 7, 9}));
}

TEST(Wavelet, MakeClampsToThePlanesRanges)
{
    CYuvImage packed, back;
    // Low 250 with a stored difference of +20 (148), U low -120 with a difference of -20.
    makePicture(packed, 2, 1, {250, 148}, {-120, -20});
    ASSERT_EQ(applyWavelet(WaveletType::XMake, packed, back), WaveletResult::Ok);
    EXPECT_EQ(lumaOf(back), (std::vector<int>{255, 230}));
    EXPECT_EQ(chromaOf(back), (std::vector<int>{-128, -100}));
}

TEST(Wavelet, AFlatPictureHasNoDiagonalDifference)
{
    CYuvImage in, out;
    testsupport::fillImage(in, 6, 4, 77, 12, -9);
    ASSERT_EQ(applyWavelet(WaveletType::XYHigh, in, out), WaveletResult::Ok);
    EXPECT_EQ(lumaOf(out), std::vector<int>(6, 85));
    EXPECT_EQ(chromaOf(out), std::vector<int>(6, 0));
}

struct OddCase {
    WaveletType type;
    int width, height;
    bool ok;
};

TEST(Wavelet, OddSidesAreRefusedOnlyInTheDirectionsAStepPairs)
{
    for (const OddCase& c : {OddCase{WaveletType::XLow, 3, 4, false}, OddCase{WaveletType::XLow, 4, 3, true},
                             OddCase{WaveletType::YLow, 4, 3, false}, OddCase{WaveletType::YHigh, 3, 4, true},
                             OddCase{WaveletType::XYLow, 4, 3, false}, OddCase{WaveletType::XYHigh, 3, 4, false},
                             OddCase{WaveletType::XHighLow, 5, 2, false}, OddCase{WaveletType::YMake, 2, 5, false},
                             OddCase{WaveletType::XMake, 2, 5, true}}) {
        CYuvImage in, out;
        testsupport::fillImage(in, c.width, c.height, 1, 2, 3);
        EXPECT_EQ(applyWavelet(c.type, in, out) == WaveletResult::Ok, c.ok) << int(c.type) << ' ' << c.width << 'x' << c.height;
    }
    CYuvImage none, out;
    EXPECT_EQ(applyWavelet(WaveletType::XLow, none, out), WaveletResult::NoImage);
    EXPECT_EQ(applyWavelet(WaveletType(10), none, out), WaveletResult::UnknownType);
}

} // namespace
