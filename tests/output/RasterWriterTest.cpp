#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "image/YuvImage.h"
#include "output/RasterWriter.h"
#include "support/TestSupport.h"

namespace {

using testsupport::readFile;

uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A 3 x 2 picture: grey 100, a pure-red import (76, -43, 127), white, black, dark grey, mid grey.
void makePicture(CYuvImage& image)
{
    testsupport::fillImage(image, 3, 2, 100, 0, 0);
    image.yPlane[1] = 76;
    image.uPlane[1] = -43;
    image.vPlane[1] = 127;
    image.yPlane[2] = 255;
    image.yPlane[3] = 0;
    image.yPlane[4] = 30;
    image.yPlane[5] = 128;
}

struct Expected {
    int r, g, b;
};
const Expected kColour[6] = {{100, 100, 100}, {254, 0, 0}, {255, 255, 255}, {0, 0, 0}, {30, 30, 30}, {128, 128, 128}};
const int kGrey[6] = {100, 76, 255, 0, 30, 128};

struct WriterCase {
    const char* name;
    SaveType saveType;
    const char* file;
    size_t size;
    bool colour;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class RasterWriterFormats : public testing::TestWithParam<WriterCase> {};

TEST_P(RasterWriterFormats, WritesWhatADecoderReadsBack)
{
    const WriterCase c = GetParam();
    testsupport::TempDir dir;
    CYuvImage image;
    makePicture(image);
    const std::string path = dir.file(c.file);
    ASSERT_FALSE(writeRaster(image, path, c.saveType).has_value());
    EXPECT_EQ(readFile(path).size(), c.size);

    QImage decoded(QString::fromStdString(path));
    ASSERT_FALSE(decoded.isNull()) << c.name;
    ASSERT_EQ(decoded.width(), 3);
    ASSERT_EQ(decoded.height(), 2);
    for (int i = 0; i < 6; ++i) {
        const QRgb p = decoded.pixel(i % 3, i / 3);
        if (c.colour) {
            EXPECT_EQ(qRed(p), kColour[i].r) << c.name << " pixel " << i;
            EXPECT_EQ(qGreen(p), kColour[i].g) << c.name << " pixel " << i;
            EXPECT_EQ(qBlue(p), kColour[i].b) << c.name << " pixel " << i;
        } else {
            EXPECT_EQ(qGray(p), kGrey[i]) << c.name << " pixel " << i;
            EXPECT_EQ(qRed(p), qBlue(p));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RasterWriterFormats,
    testing::Values(
        // 3 pixels a row: 9 data bytes and 3 padding bytes (colour), 3 and 1 (grey).
        WriterCase{"bmp24", SaveType::ColourBmp, "a.bmp", 54 + 2 * 12, true},
        WriterCase{"bmp8", SaveType::GreyBmp, "a.bmp", 1078 + 2 * 4, false},
        WriterCase{"ppm", SaveType::Ppm, "a.ppm", 11 + 18, true},
        WriterCase{"pgm", SaveType::Pgm, "a.pgm", 11 + 6, false}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

TEST(RasterWriter, BmpHeadersAndPadding)
{
    testsupport::TempDir dir;
    CYuvImage image;
    makePicture(image);
    const std::string colour = dir.file("c.bmp"), grey = dir.file("g.bmp");
    ASSERT_FALSE(writeRaster(image, colour, SaveType::ColourBmp).has_value());
    ASSERT_FALSE(writeRaster(image, grey, SaveType::GreyBmp).has_value());
    const auto c = readFile(colour), g = readFile(grey);
    EXPECT_EQ(c[0], 'B');
    EXPECT_EQ(c[1], 'M');
    EXPECT_EQ(u32(c, 2), 54u + 24u);
    EXPECT_EQ(u32(c, 10), 54u);
    EXPECT_EQ(u32(c, 14), 40u);
    EXPECT_EQ(u32(c, 34), 24u);     // image size
    EXPECT_EQ(u32(c, 38), 3780u);
    EXPECT_EQ(u32(c, 46), 0u);      // colours used
    // Bottom row first: pixel (0,1) is black, then (1,1) grey 30, then three padding zeros.
    EXPECT_EQ(c[54], 0);
    EXPECT_EQ(c[57], 30);
    EXPECT_EQ(c[63], 0);
    EXPECT_EQ(c[64], 0);
    EXPECT_EQ(c[65], 0);
    // The top row: grey 100 blue-green-red, then red (254, 0, 0) stored as 0, 0, 254.
    EXPECT_EQ(c[66], 100);
    EXPECT_EQ(c[69], 0);
    EXPECT_EQ(c[71], 254);

    EXPECT_EQ(u32(g, 10), 1078u);
    EXPECT_EQ(u32(g, 46), 256u);
    EXPECT_EQ(g[54 + 4 * 200], 200);   // palette entry 200 = {200, 200, 200, 0}
    EXPECT_EQ(g[54 + 4 * 200 + 3], 0);
    EXPECT_EQ(g[1078 + 3], 0);        // one padding byte after 3 grey bytes
}

TEST(RasterWriter, PgmOfTwoPixelsIsThirteenBytes)
{
    testsupport::TempDir dir;
    CYuvImage image;
    testsupport::fillImage(image, 2, 1, 7, 0, 0);
    image.yPlane[1] = 200;
    ASSERT_FALSE(writeRaster(image, dir.file("x.pgm"), SaveType::Pgm).has_value());
    const auto bytes = readFile(dir.file("x.pgm"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("P5\n2 1\n255\n\x07\xC8", 13));
}

TEST(RasterWriter, FailuresAreReportedAndKeepTheOldFile)
{
    testsupport::TempDir dir;
    CYuvImage image;
    makePicture(image);
    auto missing = writeRaster(image, dir.file("no/such/folder/a.bmp"), SaveType::ColourBmp);
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->text.find("No such file or directory"), std::string::npos) << missing->text;

    // A folder in the way: the save fails, the folder and its content stay, no temporary is left.
    const std::string target = dir.file("taken");
    std::filesystem::create_directory(target);
    testsupport::writeFile(target + "/keep", std::string("old"));
    EXPECT_TRUE(writeRaster(image, target, SaveType::Ppm).has_value());
    EXPECT_EQ(readFile(target + "/keep").size(), 3u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        (void)e, ++entries;
    EXPECT_EQ(entries, 1);

    // A good save replaces an existing file whole.
    const std::string file = dir.file("over.ppm");
    testsupport::writeFile(file, std::string(1000, 'x'));
    ASSERT_FALSE(writeRaster(image, file, SaveType::Ppm).has_value());
    EXPECT_EQ(readFile(file).size(), 29u);
}

} // namespace
