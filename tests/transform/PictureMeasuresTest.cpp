// The structural similarity of the luma against a plain reference and hand-worked cases, and
// isolated pixels counted on drawn grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/YuvImage.h"
#include "support/TestSupport.h"
#include "transform/PictureMeasures.h"

namespace {

// Grey pictures (U = V = 0) whose luma is the pixel value, so the display picture is exact.
void fillGrey(CYuvImage& image, int width, int height, const std::vector<int>& values)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    for (int i = 0; i < width * height; ++i)
        image.yPlane[i] = uint8_t(values[size_t(i)]);
}

// SSIM written out as its definition: at every pixel whose 11 x 11 window lies inside, the
// weighted means, variances and covariance with the 2-D Gaussian weights of sigma 1.5.
double referenceSsim(const std::vector<int>& a, const std::vector<int>& b, int w, int h)
{
    const double c1 = 6.5025, c2 = 58.5225;
    double weights[11][11], total = 0;
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            total += weights[j][i] = std::exp(-((i - 5) * (i - 5) + (j - 5) * (j - 5)) / 4.5);
    double sum = 0;
    int count = 0;
    for (int y = 5; y < h - 5; ++y)
        for (int x = 5; x < w - 5; ++x) {
            double ma = 0, mb = 0;
            for (int j = 0; j < 11; ++j)
                for (int i = 0; i < 11; ++i) {
                    const int at = (y + j - 5) * w + x + i - 5;
                    ma += weights[j][i] / total * a[size_t(at)];
                    mb += weights[j][i] / total * b[size_t(at)];
                }
            double va = 0, vb = 0, cov = 0;
            for (int j = 0; j < 11; ++j)
                for (int i = 0; i < 11; ++i) {
                    const int at = (y + j - 5) * w + x + i - 5;
                    const double da = a[size_t(at)] - ma, db = b[size_t(at)] - mb;
                    va += weights[j][i] / total * da * da;
                    vb += weights[j][i] / total * db * db;
                    cov += weights[j][i] / total * da * db;
                }
            sum += (2 * ma * mb + c1) * (2 * cov + c2) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++count;
        }
    return sum / count;
}

TEST(LumaSsim, EqualPicturesScoreOne)
{
    std::mt19937 random(7);
    std::vector<int> values(24 * 17);
    for (int& v : values)
        v = int(random() % 256);
    CYuvImage a;
    fillGrey(a, 24, 17, values);
    for (int widen : {1, 2})
        EXPECT_EQ(lumaSsim(a, a, widen), 1.0) << widen;
}

// Flat pictures of 100 and 110: no variance, so SSIM = (2 * 100 * 110 + C1) / (100^2 + 110^2
// + C1) = 22006.5025 / 22106.5025.
TEST(LumaSsim, FlatPicturesByHand)
{
    CYuvImage a, b;
    testsupport::fillImage(a, 16, 12, 100, 0, 0);
    testsupport::fillImage(b, 16, 12, 110, 0, 0);
    EXPECT_NEAR(lumaSsim(a, b, 1), 22006.5025 / 22106.5025, 1e-12);
    // Too small for a whole window: every pixel counts, and flat stays flat.
    testsupport::fillImage(a, 3, 2, 100, 0, 0);
    testsupport::fillImage(b, 3, 2, 110, 0, 0);
    EXPECT_NEAR(lumaSsim(a, b, 1), 22006.5025 / 22106.5025, 1e-12);
}

TEST(LumaSsim, AgreesWithTheDefinitionOnNoise)
{
    std::mt19937 random(11);
    const int w = 21, h = 16;
    std::vector<int> a(size_t(w * h)), b(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = int(random() % 256);
        // The second picture: the first with noise and a shift of brightness, clipped.
        b[i] = std::clamp(a[i] + int(random() % 81) - 40 + 15, 0, 255);
    }
    CYuvImage ia, ib;
    fillGrey(ia, w, h, a);
    fillGrey(ib, w, h, b);
    const double expected = referenceSsim(a, b, w, h);
    EXPECT_LT(expected, 0.95);
    EXPECT_NEAR(lumaSsim(ia, ib, 1), expected, 1e-9);

    // Each pixel twice as wide is the picture of doubled columns.
    std::vector<int> wideA, wideB;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2 * w; ++x) {
            wideA.push_back(a[size_t(y * w + x / 2)]);
            wideB.push_back(b[size_t(y * w + x / 2)]);
        }
    EXPECT_NEAR(lumaSsim(ia, ib, 2), referenceSsim(wideA, wideB, 2 * w, h), 1e-9);
}

TEST(LumaSsim, PicturesThatCannotBeComparedGiveNaN)
{
    CYuvImage a, b, empty;
    testsupport::fillImage(a, 8, 8, 0, 0, 0);
    testsupport::fillImage(b, 8, 4, 0, 0, 0);
    EXPECT_TRUE(std::isnan(lumaSsim(a, b, 1)));
    EXPECT_TRUE(std::isnan(lumaSsim(a, empty, 1)));
}

// Grids drawn as text, one letter a colour.
struct IsolatedCase {
    const char* name;
    int width;
    std::string grid;
    int isolated;
};

TEST(IsolatedPixels, CountedOnDrawnGrids)
{
    const IsolatedCase cases[] = {
        {"flat", 4, "aaaa"
                    "aaaa"
                    "aaaa", 0},
        {"one dot inside", 5, "aaaaa"
                              "aaaaa"
                              "aabaa"
                              "aaaaa"
                              "aaaaa", 1},
        {"a pair is no dot", 5, "aaaaa"
                                "aabba"
                                "aaaaa", 0},
        {"checkerboard", 4, "abab"
                            "baba"
                            "abab"
                            "baba", 16},
        {"columns", 4, "abab"
                       "abab"
                       "abab", 0},
        {"corner and edge dots", 4, "baaa"
                                    "aaab"
                                    "aaaa", 2},
        // Four neighbours of four other colours; every other pixel has a partner.
        {"a cross of colours", 3, "aab"
                                  "cdb"
                                  "cee", 1},
        {"two pixels", 1, "a"
                          "b", 2},
        {"a line of two colours", 3, "aba", 3},
    };
    for (const IsolatedCase& c : cases) {
        const int height = int(c.grid.size()) / c.width;
        CYuvImage image;
        testsupport::fillImage(image, c.width, height, 0, 0, 0);
        for (int i = 0; i < c.width * height; ++i) {
            const int letter = c.grid[size_t(i)] - 'a';
            // Colours that differ in one channel only still differ.
            image.yPlane[i] = uint8_t(letter == 1 ? 50 : 10);
            image.uPlane[i] = int8_t(letter == 2 ? 5 : 0);
            image.vPlane[i] = int8_t(letter >= 3 ? letter : 0);
        }
        EXPECT_DOUBLE_EQ(isolatedPixelShare(image), double(c.isolated) / (c.width * height)) << c.name;
    }
    CYuvImage empty;
    EXPECT_TRUE(std::isnan(isolatedPixelShare(empty)));
}

} // namespace
