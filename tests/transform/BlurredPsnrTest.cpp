// The blurred PSNR against values worked out by hand on tiny pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "image/DisplayBlur.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"
#include "transform/BlurredPsnr.h"

namespace {

// Grey columns: the left half black, the right half white.
void fillStep(CYuvImage& image, int width, int height)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.yPlane[image.index(x, y)] = 255;
}

TEST(BlurredPsnr, FlatPicturesDifferByTheirStepWhateverTheBlur)
{
    CYuvImage a, b;
    testsupport::fillImage(a, 7, 5, 100, 0, 0);
    testsupport::fillImage(b, 7, 5, 110, 0, 0);
    // 10 log10(255^2 / 10^2)
    for (double sigma : kReportSigmas)
        for (int widen : {1, 2})
            EXPECT_NEAR(blurredPsnr(a, b, sigma, widen), 28.130804, 1e-5) << sigma << ' ' << widen;
    EXPECT_TRUE(std::isinf(blurredPsnr(a, a, 1.0, 1)));
}

// A step of 20 columns (0..9 black, 10..19 white) against black. With sigma 1 the taps are
// e^(-k^2/2) / Z, Z = 1 + 2 (e^-0.5 + e^-2 + e^-4.5 + e^-8) = 2.506621; column 9 keeps the
// tail beyond offset 0, t1 = (e^-0.5 + e^-2 + e^-4.5 + e^-8) / Z = 0.300528, column 8 t2 =
// 0.058557, column 7 t3 = 0.004566, column 6 t4 = 0.000134; the white side has 1 - t1 ... 1 - t4
// and six columns of 1. MSE / 255^2 = (sum of t^2 + sum of (1 - t)^2 + 6) / 20 = 0.473047,
// so PSNR = 3.251405 dB. The same with sigma 2 (radius 8) gives 3.524425 dB.
TEST(BlurredPsnr, AStepEdgeAgainstBlack)
{
    CYuvImage step, black;
    fillStep(step, 20, 3);
    testsupport::fillImage(black, 20, 3, 0, 0, 0);
    EXPECT_NEAR(blurredPsnr(step, black, 1.0, 1), 3.251405, 1e-5);
    EXPECT_NEAR(blurredPsnr(step, black, 2.0, 1), 3.524425, 1e-5);
    // Ten pixels twice as wide are the same display picture.
    CYuvImage narrowStep, narrowBlack;
    fillStep(narrowStep, 10, 3);
    testsupport::fillImage(narrowBlack, 10, 3, 0, 0, 0);
    EXPECT_NEAR(blurredPsnr(narrowStep, narrowBlack, 1.0, 2), 3.251405, 1e-5);
}

TEST(BlurredPsnr, PicturesThatCannotBeComparedGiveNaN)
{
    CYuvImage a, b, empty;
    testsupport::fillImage(a, 8, 8, 0, 0, 0);
    testsupport::fillImage(b, 8, 4, 0, 0, 0);
    EXPECT_TRUE(std::isnan(blurredPsnr(a, b, 1.0, 1)));
    EXPECT_TRUE(std::isnan(blurredPsnr(a, empty, 1.0, 1)));
}

TEST(DisplayBlur, TapsAndMirroredEdges)
{
    EXPECT_EQ(gaussianTaps(1.0).size(), 5u);    // radius floor(4.5)
    EXPECT_EQ(gaussianTaps(2.0).size(), 9u);    // radius floor(8.5)
    EXPECT_EQ(gaussianTaps(0.5).size(), 3u);
    // A white pixel at the end of a line of 3, mirrored: ... 255 0 0 | 0 0 255 | 255 0 0 | 0 ...
    RgbPlanes p;
    p.width = 3;
    p.height = 1;
    p.r = p.g = p.b = {0, 0, 255};
    gaussianBlur(p, 1.0);
    const std::vector<double> t = gaussianTaps(1.0);
    EXPECT_NEAR(p.r[2], 255 * (t[0] + t[1]), 1e-3);   // itself and its mirror
    EXPECT_NEAR(p.r[0], 255 * (t[2] + 2 * t[3] + t[4]), 1e-3);
}

} // namespace
