#include <gtest/gtest.h>

#include "image/YuvImage.h"
#include "support/TestSupport.h"
#include "transform/ErrorInfo.h"

namespace {

TEST(ErrorInfo, IdenticalImagesHaveNoErrorAndInfinitePsnr)
{
    CYuvImage a, b;
    testsupport::fillImage(a, 4, 4, 100, -3, 7);
    b.CopyFrom(a);
    std::string text;
    ASSERT_EQ(errorInfoReport(a, b, text), ErrorInfoResult::Ok);
    EXPECT_EQ(text,
              "Source average:\r\n  Y = 100.000000\r\n  U = -3.000000\r\n  V = 7.000000\r\n"
              "Peak error:\r\n  Y = 0\r\n  U = 0\r\n  V = 0\r\n"
              "Average error:\r\n  Y = 0.000000\r\n  U = 0.000000\r\n  V = 0.000000\r\n"
              "RMS error:\r\n  Y = 0.000000\r\n  U = 0.000000\r\n  V = 0.000000\r\n"
              "PSNR:\r\n  Y = inf\r\n  U = inf\r\n  V = inf\r\n");
}

TEST(ErrorInfo, LumaOffByOneEverywhere)
{
    CYuvImage a, b;
    testsupport::fillImage(a, 3, 2, 50, 0, 0);
    testsupport::fillImage(b, 3, 2, 51, 0, 0);
    b.uPlane[0] = 4;   // one U pixel off by 4: peak 4, average 4/6
    std::string text;
    ASSERT_EQ(errorInfoReport(a, b, text), ErrorInfoResult::Ok);
    EXPECT_NE(text.find("Peak error:\r\n  Y = 1\r\n  U = 4\r\n  V = 0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Average error:\r\n  Y = 1.000000\r\n  U = 0.666667\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RMS error:\r\n  Y = 1.000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PSNR:\r\n  Y = 48.130804\r\n"), std::string::npos) << text;
}

TEST(ErrorInfo, RefusesInvalidOrDifferentImages)
{
    CYuvImage a, b, empty;
    testsupport::fillImage(a, 3, 2, 50, 0, 0);
    testsupport::fillImage(b, 2, 3, 50, 0, 0);
    std::string text = "unchanged";
    EXPECT_EQ(errorInfoReport(a, b, text), ErrorInfoResult::SizeMismatch);
    EXPECT_EQ(errorInfoReport(a, empty, text), ErrorInfoResult::NotValid);
    EXPECT_EQ(text, "unchanged");
}

} // namespace
