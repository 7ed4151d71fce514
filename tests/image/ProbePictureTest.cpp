// The format probe over hand-made headers, and Qt's readers as the picture decoder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <new>

#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "platform/QtPictureDecoder.h"
#include "support/PictureBytes.h"
#include "support/TestSupport.h"

using namespace testpictures;
using testsupport::TempDir;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> bmpWith(BmpHeader h)
{
    if (h.width == 0 && h.height == 0) {
        h.width = 4;
        h.height = 3;
    }
    const int w = h.width > 0 ? h.width : 1;
    const int bytes = h.bitCount >= 8 ? h.bitCount / 8 : 1;
    return bmpFile(h, [&](int) { return std::vector<uint8_t>(size_t(w * bytes), 0x55); });
}

std::vector<uint8_t> pngOf(const QImage& image, const char* format = "PNG", int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The classic 1 x 1 GIF whose only pixel is transparent.
const unsigned char kTransparentGif[] = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, 0x21, 0xf9, 4, 1, 0, 0, 0, 0,
    0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b};

struct ProbeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    PictureKind kind;
    int width = 0, height = 0;
    int dataOffset = -1;   // -1: not checked
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

ProbeCase probeCase(const char* name, std::vector<uint8_t> bytes, PictureKind kind, int w = 0, int h = 0,
                    int offset = -1)
{
    return ProbeCase{name, std::move(bytes), kind, w, h, offset};
}

std::vector<ProbeCase> headerCases()
{
    std::vector<ProbeCase> c;
    c.push_back(probeCase("Bmp24", bmp24(640, 480, solid({1, 2, 3})), PictureKind::Bmp24, 640, 480, 54));
    c.push_back(probeCase("Bmp8", bmp8(5, 3, [](int x, int) { return uint8_t(x); }), PictureKind::Bmp8, 5, 3, 1078));
    c.push_back(probeCase("Bmp24TopDownKeepsNegativeHeight", bmp24(4, 3, solid({1, 2, 3}), true),
                          PictureKind::Bmp24, 4, -3, 54));
    BmpHeader h;
    h.bitCount = 16;
    c.push_back(probeCase("Bmp16", bmpWith(h), PictureKind::Unsupported));
    h.bitCount = 32;
    c.push_back(probeCase("Bmp32", bmpWith(h), PictureKind::Unsupported));
    h = {};
    h.headerSize = 108;
    c.push_back(probeCase("BmpHeaderSize108", bmpWith(h), PictureKind::Unsupported, 0, 0, 54));
    h.headerSize = 12;
    c.push_back(probeCase("BmpHeaderSize12", bmpWith(h), PictureKind::Unsupported));
    h = {};
    h.planes = 2;
    c.push_back(probeCase("BmpTwoPlanes", bmpWith(h), PictureKind::Unsupported));
    h = {};
    h.width = -4;
    h.height = 3;
    c.push_back(probeCase("BmpNegativeWidth", bmpWith(h), PictureKind::Unsupported));
    h.width = 0;
    h.height = 3;
    c.push_back(probeCase("BmpZeroWidth", bmpWith(h), PictureKind::Unsupported));
    {
        std::vector<uint8_t> b = bmp24(4, 2, solid({1, 2, 3}));
        put32(b, 22, 0);
        c.push_back(probeCase("BmpZeroHeight", b, PictureKind::Unsupported));
        put32(b, 22, 0x80000000u);
        c.push_back(probeCase("BmpMostNegativeHeight", b, PictureKind::Unsupported));
    }
    h = {};
    h.bitCount = 8;
    h.compression = 1;   // RLE8: not read here; without a decoder nobody reads it
    c.push_back(probeCase("BmpCompressedWithoutDecoder", bmpWith(h), PictureKind::Unsupported));
    {
        std::vector<uint8_t> b = bmp24(4, 2, solid({1, 2, 3}));
        b.resize(18);
        c.push_back(probeCase("BmpOf18Bytes", b, PictureKind::Unsupported));
        b = bmp24(4, 2, solid({1, 2, 3}));
        b.resize(54);   // header size + 14 reaches the bytes read
        c.push_back(probeCase("BmpHeaderOnly", b, PictureKind::Unsupported, 0, 0, 54));
    }
    c.push_back(probeCase("BmpDataOffsetPastEndStillProbes",
                          bmpFile(BmpHeader{4, 2, 40, 1, 24, 0, 100000},
                                  [](int) { return std::vector<uint8_t>(12, 0); }),
                          PictureKind::Bmp24, 4, 2, 100000));

    c.push_back(probeCase("Ppm", withHeader("P6\n3 2\n255\n", std::vector<uint8_t>(18, 7)), PictureKind::Ppm, 3, 2, 11));
    c.push_back(probeCase("PgmWithComment",
                          withHeader("P5\n# made by hand\n16 16\n255\n", std::vector<uint8_t>(256, 9)),
                          PictureKind::Pgm, 16, 16, 28));
    c.push_back(probeCase("PgmTwoComments", withHeader("P5\n#a\n#b\n2 2\n255\n", std::vector<uint8_t>(4, 9)),
                          PictureKind::Pgm, 2, 2, 17));
    c.push_back(probeCase("PgmLeadingBlank", withHeader("P5\n 4 4\n255\n", std::vector<uint8_t>(16, 9)),
                          PictureKind::Pgm, 4, 4, 12));
    c.push_back(probeCase("PpmCarriageReturns", withHeader("P6\r\n3 2\r\n255\r\n", std::vector<uint8_t>(18, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PpmText", bytesOf("P3\n2 1\n255\n1 2 3 4 5 6\n"), PictureKind::Unsupported));
    c.push_back(probeCase("Ppm16Bit", withHeader("P6\n2 1\n65535\n", std::vector<uint8_t>(12, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PpmHugeWidth", withHeader("P6\n99999999999999999999 2\n255\n", std::vector<uint8_t>(12, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PpmHugeHeight", withHeader("P6\n2 4294967298\n255\n", std::vector<uint8_t>(12, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PpmHugeMaximum", withHeader("P6\n2 1\n4294967551\n", std::vector<uint8_t>(12, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PpmZeroWidth", withHeader("P6\n0 2\n255\n", std::vector<uint8_t>(12, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PpmNegativeHeight", withHeader("P6\n2 -2\n255\n", std::vector<uint8_t>(12, 7)),
                          PictureKind::Unsupported));
    c.push_back(probeCase("PgmHeaderWithoutData", bytesOf("P5\n2 2\n255\n"), PictureKind::Unsupported));
    c.push_back(probeCase("PgmEndsAfterWidth", bytesOf("P5\n2"), PictureKind::Unsupported));
    c.push_back(probeCase("PgmEndlessComment", bytesOf("P5\n# no end to this"), PictureKind::Unsupported));
    c.push_back(probeCase("PgmMagicOnly", bytesOf("P5\n"), PictureKind::Unsupported));
    c.push_back(probeCase("EmptyFile", {}, PictureKind::Unsupported));
    c.push_back(probeCase("TextWithoutDecoder", bytesOf("just some words, not a picture\n"), PictureKind::Unsupported));
    c.push_back(probeCase("BaWithoutDecoder", bytesOf("BA not a bitmap array we read"), PictureKind::Unsupported));
    return c;
}

class ProbeHeaders : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeHeaders, RecognisesOnlySoundHeaders)
{
    const ProbeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("picture");
    testsupport::writeFile(path, c.bytes);
    CYuvImage image;
    PictureFile file;
    std::string error;
    const PictureInfo info = image.ProbePicture(file, path.c_str(), nullptr, &error);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_TRUE(file.isOpen()) << "the import reads from the open file";
    EXPECT_TRUE(error.empty());
    if (c.kind != PictureKind::Unsupported) {
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
    if (c.dataOffset >= 0) {
        EXPECT_EQ(info.dataOffset, c.dataOffset);
    }
    EXPECT_EQ(image.picture, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Headers, ProbeHeaders, testing::ValuesIn(headerCases()),
                         [](const testing::TestParamInfo<ProbeCase>& p) { return std::string(p.param.name); });

TEST(ProbePicture, NetpbmLeavesTheFileAtTheFirstDataByte)
{
    TempDir dir;
    const std::string path = dir.file("a.pgm");
    testsupport::writeFile(path, withHeader("P5\n# c\n2 2\n255\n", {10, 20, 30, 40}));
    CYuvImage image;
    PictureFile file;
    const PictureInfo info = image.ProbePicture(file, path.c_str(), nullptr, nullptr);
    ASSERT_EQ(info.kind, PictureKind::Pgm);
    uint8_t first = 0;
    ASSERT_EQ(file.read(&first, 1), 1);
    EXPECT_EQ(first, 10);
}

TEST(ProbePicture, OpenFailureCarriesTheSystemText)
{
    TempDir dir;
    CYuvImage image;
    PictureFile file;
    std::string error;
    PictureInfo info = image.ProbePicture(file, dir.file("missing.bmp").c_str(), nullptr, &error);
    EXPECT_EQ(info.kind, PictureKind::NotOpened);
    EXPECT_EQ(error, std::strerror(ENOENT));
    EXPECT_FALSE(file.isOpen());

    error.clear();
    info = image.ProbePicture(file, dir.path().c_str(), nullptr, &error);
    EXPECT_EQ(info.kind, PictureKind::NotOpened);
    EXPECT_EQ(error, std::strerror(EISDIR));
}

// ---- Qt's readers behind the probe ----

class DecoderProbe : public testing::Test {
protected:
    PictureInfo probe(const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir.file("picture");
        testsupport::writeFile(path, bytes);
        file.close();
        return image.ProbePicture(file, path.c_str(), &decoder, nullptr);
    }
    TempDir dir;
    QtPictureDecoder decoder;
    CYuvImage image;
    PictureFile file;
};

TEST_F(DecoderProbe, PngAndJpegGiveTheirSizeInPixels)
{
    QImage picture(1280, 960, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    for (const char* format : {"PNG", "JPEG"}) {
        const std::vector<uint8_t> bytes = pngOf(picture, format);
        const PictureInfo info = probe(bytes);
        EXPECT_EQ(info.kind, PictureKind::SystemPicture) << format;
        EXPECT_EQ(info.width, 1280) << format;
        EXPECT_EQ(info.height, 960) << format;
        EXPECT_EQ(info.dataOffset, 1) << format;
        ASSERT_NE(image.picture, nullptr) << format;
        EXPECT_EQ(image.picture->data, bytes) << "the whole file is held for the import";
        EXPECT_EQ(image.picture->decoder, &decoder);
    }
}

TEST_F(DecoderProbe, GifIsRead)
{
    const PictureInfo info = probe(std::vector<uint8_t>(std::begin(kTransparentGif), std::end(kTransparentGif)));
    EXPECT_EQ(info.kind, PictureKind::SystemPicture);
    EXPECT_EQ(info.width, 1);
    EXPECT_EQ(info.height, 1);
}

TEST_F(DecoderProbe, NotAPictureIsUnsupportedAndHoldsNothing)
{
    for (const std::string& text : {std::string("just some words, not a picture at all\n"), std::string("BA bitmap array?"),
                                   std::string("\x89PNG\r\n\x1a\n truncated", 18)}) {
        const PictureInfo info = probe(bytesOf(text));
        EXPECT_EQ(info.kind, PictureKind::Unsupported) << text;
        EXPECT_EQ(info.dataOffset, 0);
        EXPECT_EQ(image.picture, nullptr);
    }
}

// A decoder that runs out of memory while it looks at the file, as Qt's ICNS reader does when an
// entry claims gigabytes and the address space is limited.
class ExhaustedDecoder : public PictureDecoder {
public:
    bool probe(const std::vector<uint8_t>&, int&, int&) override { throw std::bad_alloc(); }
    DecodeStatus decode(const std::vector<uint8_t>&, int, int, std::vector<uint8_t>&, int&) override
    {
        return DecodeStatus::Failed;
    }
};

TEST(ProbePicture, ADecoderOutOfMemoryRecognisesNothing)
{
    TempDir dir;
    const std::string path = dir.file("picture.icns");
    testsupport::writeFile(path, bytesOf("icns\x7f\xff\xff\xff"));
    ExhaustedDecoder decoder;
    CYuvImage image;
    PictureFile file;
    PictureInfo info;
    EXPECT_NO_THROW(info = image.ProbePicture(file, path.c_str(), &decoder, nullptr));
    EXPECT_EQ(info.kind, PictureKind::Unsupported);
    EXPECT_EQ(info.dataOffset, 0);
    EXPECT_EQ(image.picture, nullptr);
}

TEST_F(DecoderProbe, ANativeHeaderAfterADecodedPictureDropsThePicture)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_EQ(probe(pngOf(picture)).kind, PictureKind::SystemPicture);
    EXPECT_EQ(probe(bmp24(4, 4, solid({1, 2, 3}))).kind, PictureKind::Bmp24);
    EXPECT_EQ(image.picture, nullptr);
}

// An 8-bit run-length BMP: two rows of 4 pixels, palette entries 1 (red) and 2 (blue).
std::vector<uint8_t> rle8Bmp()
{
    std::vector<Rgb> palette(256, Rgb{0, 0, 0});
    palette[1] = {255, 0, 0};
    palette[2] = {0, 0, 255};
    BmpHeader h;
    h.width = 4;
    h.height = 2;
    h.bitCount = 8;
    h.compression = 1;
    std::vector<uint8_t> b = bmpFile(h, [](int) { return std::vector<uint8_t>(); }, palette);
    // Bottom row: 4 x index 2; end of line; top row: 4 x index 1; end of bitmap.
    const uint8_t runs[] = {4, 2, 0, 0, 4, 1, 0, 1};
    b.insert(b.end(), std::begin(runs), std::end(runs));
    put32(b, 34, sizeof runs);
    put32(b, 2, uint32_t(b.size()));
    return b;
}

TEST_F(DecoderProbe, CompressedBmpGoesToTheDecoderWithItsPalette)
{
    const PictureInfo info = probe(rle8Bmp());
    ASSERT_EQ(info.kind, PictureKind::SystemPicture);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    std::vector<uint8_t> rows;
    int delivered = 0;
    ASSERT_EQ(decoder.decode(image.picture->data, 4, 2, rows, delivered), DecodeStatus::Ok);
    ASSERT_EQ(delivered, 2);
    // Bottom row first, blue-green-red: the bottom row is blue, the top row red.
    EXPECT_EQ(rows[0], 255);
    EXPECT_EQ(rows[2], 0);
    EXPECT_EQ(rows[12 + 0], 0);
    EXPECT_EQ(rows[12 + 2], 255);
}

// ---- decode ----

TEST(QtPictureDecoder, DeliversBottomUpBgrRowsPaddedToFourBytes)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    picture.setPixel(1, 0, qRgb(4, 5, 6));
    picture.setPixel(2, 0, qRgb(7, 8, 9));
    picture.setPixel(0, 1, qRgb(11, 12, 13));
    picture.setPixel(1, 1, qRgb(14, 15, 16));
    picture.setPixel(2, 1, qRgb(17, 18, 19));
    QtPictureDecoder decoder;
    const std::vector<uint8_t> png = pngOf(picture);
    int w = 0, h = 0;
    ASSERT_TRUE(decoder.probe(png, w, h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    std::vector<uint8_t> rows;
    int delivered = 0;
    ASSERT_EQ(decoder.decode(png, 3, 2, rows, delivered), DecodeStatus::Ok);
    EXPECT_EQ(delivered, 2);
    const std::vector<uint8_t> expected = {13, 12, 11, 16, 15, 14, 19, 18, 17, 0, 0, 0,
                                           3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    EXPECT_EQ(rows, expected);
}

TEST(QtPictureDecoder, TransparencyComesOutOverBlack)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 100, 50, 0));
    picture.setPixel(1, 0, qRgba(200, 100, 50, 255));
    QtPictureDecoder decoder;
    std::vector<uint8_t> rows;
    int delivered = 0;
    ASSERT_EQ(decoder.decode(pngOf(picture), 2, 1, rows, delivered), DecodeStatus::Ok);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 6), (std::vector<uint8_t>{0, 0, 0, 50, 100, 200}));

    const std::vector<uint8_t> gif(std::begin(kTransparentGif), std::end(kTransparentGif));
    ASSERT_EQ(decoder.decode(gif, 1, 1, rows, delivered), DecodeStatus::Ok);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(QtPictureDecoder, JpegKeepsAFlatColourClose)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    QtPictureDecoder decoder;
    std::vector<uint8_t> rows;
    int delivered = 0;
    ASSERT_EQ(decoder.decode(pngOf(picture, "JPEG", 95), 16, 16, rows, delivered), DecodeStatus::Ok);
    EXPECT_EQ(delivered, 16);
    EXPECT_NEAR(rows[0], 50, 4);
    EXPECT_NEAR(rows[1], 100, 4);
    EXPECT_NEAR(rows[2], 200, 4);
}

TEST(QtPictureDecoder, RefusesWhatItCannotDeliver)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::vector<uint8_t> png = pngOf(picture);
    QtPictureDecoder decoder;
    std::vector<uint8_t> rows;
    int delivered = -1;
    // A size other than the probed one, a damaged file, nothing at all.
    EXPECT_EQ(decoder.decode(png, 5, 4, rows, delivered), DecodeStatus::Failed);
    EXPECT_EQ(delivered, 0);
    std::vector<uint8_t> damaged(png.begin(), png.begin() + 40);
    EXPECT_EQ(decoder.decode(damaged, 4, 4, rows, delivered), DecodeStatus::Failed);
    EXPECT_EQ(decoder.decode({}, 4, 4, rows, delivered), DecodeStatus::Failed);
    // A size no reader would hold is a lack of memory.
    EXPECT_EQ(decoder.decode(png, 100000, 100000, rows, delivered), DecodeStatus::NoMemory);
    int w = 0, h = 0;
    EXPECT_FALSE(decoder.probe({}, w, h));
}

TEST(QtPictureDecoder, ALowReaderLimitDoesNotRefusePhotographs)
{
    // 2000 x 1500 needs 12 MiB while decoding; a reader limited to 1 MiB would refuse it.
    QImage picture(2000, 1500, QImage::Format_RGB32);
    picture.fill(qRgb(90, 60, 30));
    const std::vector<uint8_t> jpeg = pngOf(picture, "JPEG");
    QImageReader::setAllocationLimit(1);
    QtPictureDecoder decoder;
    std::vector<uint8_t> rows;
    int delivered = 0;
    EXPECT_EQ(decoder.decode(jpeg, 2000, 1500, rows, delivered), DecodeStatus::Ok);
    EXPECT_EQ(delivered, 1500);
}

} // namespace
