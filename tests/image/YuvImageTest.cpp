/*
 * Checks which sizes an image buffer accepts, when its samples survive, how copies behave and what
 * its cosine and sine tables hold. The size cases share one parameterised body, while the other
 * tests mostly fill images through testsupport::fillImage and read single samples back.
 * Throughout, valid tells a filled image from one that merely has a size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace {

struct AllocateCase {
    int w, h;
    bool ok;
};

void PrintTo(const AllocateCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class AllocateLimits : public testing::TestWithParam<AllocateCase> {};

TEST_P(AllocateLimits, AcceptsOnlySizesWithinLimits)
{
    const AllocateCase c = GetParam();
    CYuvImage image;
    const bool ok = image.Allocate(c.w, c.h) != nullptr;
    EXPECT_EQ(ok, c.ok);
    if (ok) {
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.valid, 0);
    } else {
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.yPlane, nullptr);
    }
}

// 2048 is accepted for both sides and 2049 fails on either one; 2x1 passes while 1x1 fails.
INSTANTIATE_TEST_SUITE_P(Sizes, AllocateLimits,
                         testing::Values(AllocateCase{2048, 2048, true}, AllocateCase{2049, 10, false},
                                         AllocateCase{10, 2049, false}, AllocateCase{1, 1, false},
                                         AllocateCase{5, 0, false}, AllocateCase{2, 1, true},
                                         AllocateCase{0, 5, false}, AllocateCase{-4, -4, false}));

TEST(YuvImage, AllocateWithCurrentSizeKeepsPixelsAndValidFlag)
{
    CYuvImage image;
    testsupport::fillImage(image, 4, 3, 77, -5, 9);
    ASSERT_NE(image.Allocate(4, 3), nullptr);
    EXPECT_EQ(image.valid, 1);
    EXPECT_EQ(image.yPlane[11], 77);
    EXPECT_EQ(image.uPlane[0], -5);
    // A new size empties it.
    ASSERT_NE(image.Allocate(3, 4), nullptr);
    // 3x4 holds the same 12 samples as 4x3, so the sides must be compared, not the sample count.
    EXPECT_EQ(image.valid, 0);
}

TEST(YuvImage, CopyFromIsIndependentAndInvalidSourceEmpties)
{
    CYuvImage a, b;
    testsupport::fillImage(a, 5, 2, 10, 20, -30);
    b.CopyFrom(a);
    ASSERT_EQ(b.valid, 1);
    ASSERT_EQ(b.width, 5);
    b.yPlane[0] = 99;
    b.vPlane[9] = 1;
    EXPECT_EQ(a.yPlane[0], 10);
    EXPECT_EQ(a.vPlane[9], -30);

    b.CopyFrom(b);   // itself: nothing changes
    EXPECT_EQ(b.yPlane[0], 99);

    CYuvImage invalid;
    // Sized like b but never filled, so it is the valid flag that must empty b.
    invalid.Allocate(5, 2);
    b.CopyFrom(invalid);
    EXPECT_EQ(b.valid, 0);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.yPlane, nullptr);
}

TEST(YuvImage, HueTablesDivideOneTurnIn256Steps)
{
    CYuvImage image;
    EXPECT_DOUBLE_EQ(image.cosTable[0], 127.0);
    // The step is 3.14159 / 128, which puts entry 64 at 1.570795, just short of a quarter turn; a
    // more exact pi would round to 127 and fail the strict comparison below.
    EXPECT_DOUBLE_EQ(image.sinTable[64], 127.0 * std::sin(64 * 0.024543671875));
    EXPECT_LT(image.sinTable[64], 127.0);
    EXPECT_GT(image.cosTable[128], -127.0);
    EXPECT_NEAR(image.cosTable[128], -127.0, 1e-6);
}

} // namespace
