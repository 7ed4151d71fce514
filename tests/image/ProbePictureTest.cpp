// The format probe over hand-made headers, and Qt's readers as the picture decoder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <cstring>
#include <sys/stat.h>
#include <QImageWriter>
#include <fstream>
#include <new>

#include "image/CellStatisticsSink.h"
#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "platform/QtPictureDecoder.h"
#include "support/ImportBytes.h"
#include "support/PictureBytes.h"
#include "support/TestSupport.h"

using namespace testpictures;
using testsupport::TempDir;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The decoder over bytes written to a file, as the import reads them: rows bottom first,
// blue-green-red, each padded to 4 bytes.
struct DecodedBytes {
    DecodeStatus status = DecodeStatus::Failed;
    std::vector<uint8_t> rows;   // bottom row first, however they came
    int reduction = 0;
    bool topFirst = false;
};

DecodedBytes decodeBytes(PictureDecoder& decoder, const std::vector<uint8_t>& bytes, int w, int h,
                         int64_t maxBytes = int64_t(256) << 20, int maxReduction = 1)
{
    TempDir dir;
    const std::string path = dir.file("picture");
    testsupport::writeFile(path, bytes);
    PictureFile file;
    std::string error;
    DecodedBytes d;
    if (!file.open(path, error))
        return d;
    std::unique_ptr<DecodedRows> decoded;
    DecodeLimits limits;
    limits.maxBytes = maxBytes;
    limits.maxReduction = maxReduction;
    d.status = decoder.decode(file, w, h, limits, decoded);
    if (d.status != DecodeStatus::Ok)
        return d;
    d.reduction = decoded->reduction();
    w /= d.reduction;
    h /= d.reduction;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    d.rows.assign(stride * size_t(h), 0);
    d.topFirst = decoded->topFirst();
    for (int k = 0; k < h; ++k)
        if (!decoded->row(k, d.rows.data() + size_t(d.topFirst ? h - 1 - k : k) * stride))
            d.status = DecodeStatus::Failed;
    return d;
}

bool probeBytes(PictureDecoder& decoder, const std::vector<uint8_t>& bytes, int& w, int& h)
{
    TempDir dir;
    const std::string path = dir.file("picture");
    testsupport::writeFile(path, bytes);
    PictureFile file;
    std::string error;
    return file.open(path, error) && decoder.probe(file, w, h);
}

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

TEST(ProbePicture, OnlyARegularFileIsOpened)
{
    // A FIFO without a writer would block the open for ever; a device reads for ever.
    TempDir dir;
    const std::string fifo = dir.file("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        CYuvImage image;
        PictureFile file;
        std::string error;
        const PictureInfo info = image.ProbePicture(file, path.c_str(), nullptr, &error);
        EXPECT_EQ(info.kind, PictureKind::NotOpened) << path;
        EXPECT_EQ(error, "Not a regular file") << path;
        EXPECT_FALSE(file.isOpen());
    }
}

// A whole file is read as a picture is opened, within a limit that its message names, and a
// stop asked between chunks ends the read.
TEST(ReadWholeFile, ReadsARegularFileWithinItsLimitAndStopsWhenAsked)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string small = dir.file("small");
    testsupport::writeFile(small, std::string(1000, 'x'));
    const std::string big = dir.file("big");
    testsupport::writeFile(big, std::string(300000, 'y'));
    struct Case {
        std::string path;
        int64_t limit;
        bool stop;
        WholeRead read;
        std::string error;
        size_t size;
    };
    const Case cases[] = {
        {small, 1000, false, WholeRead::Read, "", 1000},
        {small, 999, false, WholeRead::TooLarge, "File too large to read (more than 999 bytes)", 0},
        {big, 4096, false, WholeRead::TooLarge, "File too large to read (more than 4 KiB)", 0},
        {big, int64_t(1) << 20, false, WholeRead::Read, "", 300000},
        {big, int64_t(1) << 20, true, WholeRead::Stopped, "Interrupted", 0},
        {"/dev/zero", int64_t(16) << 20, false, WholeRead::NotOpened, "Not a regular file", 0},
        {fifo, 100, false, WholeRead::NotOpened, "Not a regular file", 0},
        {dir.file("missing"), 100, false, WholeRead::NotOpened, std::strerror(ENOENT), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        std::string bytes = "old";
        std::string error;
        int asked = 0;
        const WholeRead read = readWholeFile(c.path, c.limit, bytes, error, [&] { return c.stop && ++asked > 1; });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bytes.size(), c.size);
    }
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
    bool probe(PictureFile&, int&, int&) override { throw std::bad_alloc(); }
    DecodeStatus decode(PictureFile&, int, int, const DecodeLimits&, std::unique_ptr<DecodedRows>&) override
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
    const DecodedBytes d = decodeBytes(decoder, rle8Bmp(), 4, 2);
    ASSERT_EQ(d.status, DecodeStatus::Ok);
    const std::vector<uint8_t>& rows = d.rows;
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
    ASSERT_TRUE(probeBytes(decoder, png, w, h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    const DecodedBytes d = decodeBytes(decoder, png, 3, 2);
    ASSERT_EQ(d.status, DecodeStatus::Ok);
    const std::vector<uint8_t> expected = {13, 12, 11, 16, 15, 14, 19, 18, 17, 0, 0, 0,
                                           3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    EXPECT_EQ(d.rows, expected);
}

TEST(QtPictureDecoder, TransparencyComesOutOverBlack)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(200, 100, 50, 0));
    picture.setPixel(1, 0, qRgba(200, 100, 50, 255));
    QtPictureDecoder decoder;
    DecodedBytes d = decodeBytes(decoder, pngOf(picture), 2, 1);
    ASSERT_EQ(d.status, DecodeStatus::Ok);
    ASSERT_EQ(d.rows.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(d.rows.begin(), d.rows.begin() + 6), (std::vector<uint8_t>{0, 0, 0, 50, 100, 200}));

    const std::vector<uint8_t> gif(std::begin(kTransparentGif), std::end(kTransparentGif));
    d = decodeBytes(decoder, gif, 1, 1);
    ASSERT_EQ(d.status, DecodeStatus::Ok);
    EXPECT_EQ(std::vector<uint8_t>(d.rows.begin(), d.rows.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(QtPictureDecoder, JpegKeepsAFlatColourClose)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    QtPictureDecoder decoder;
    const DecodedBytes d = decodeBytes(decoder, pngOf(picture, "JPEG", 95), 16, 16);
    ASSERT_EQ(d.status, DecodeStatus::Ok);
    EXPECT_NEAR(d.rows[0], 50, 4);
    EXPECT_NEAR(d.rows[1], 100, 4);
    EXPECT_NEAR(d.rows[2], 200, 4);
}

TEST(QtPictureDecoder, RefusesWhatItCannotDeliver)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::vector<uint8_t> png = pngOf(picture);
    QtPictureDecoder decoder;
    // A size other than the probed one, a damaged file, nothing at all.
    EXPECT_EQ(decodeBytes(decoder, png, 5, 4).status, DecodeStatus::Failed);
    std::vector<uint8_t> damaged(png.begin(), png.begin() + 40);
    EXPECT_EQ(decodeBytes(decoder, damaged, 4, 4).status, DecodeStatus::Failed);
    EXPECT_EQ(decodeBytes(decoder, {}, 4, 4).status, DecodeStatus::Failed);
    // A size no reader would hold is a lack of memory, and so is one past the caller's limit.
    const std::vector<uint8_t> jpeg = pngOf(picture, "JPEG");
    EXPECT_EQ(decodeBytes(decoder, jpeg, 100000, 100000).status, DecodeStatus::NoMemory);
    EXPECT_EQ(decodeBytes(decoder, jpeg, 4, 4, 63).status, DecodeStatus::NoMemory);
    EXPECT_EQ(decodeBytes(decoder, jpeg, 4, 4, 64).status, DecodeStatus::Ok);
    int w = 0, h = 0;
    EXPECT_FALSE(probeBytes(decoder, {}, w, h));
}

TEST(QtPictureDecoder, ConvertsOnTheCallingThreadWhenNoPoolThreadIsFree)
{
    // Where threads cannot be started, Qt's global pool never runs what it is given. Here its
    // one thread is held busy: a conversion that waited for the pool would wait until the
    // watchdog lets it go.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore release, started, done;
    pool->start([&] {
        started.release();
        release.acquire();
    });
    started.acquire();
    std::atomic<bool> watchdogFired{false};
    std::thread watchdog([&] {
        if (!done.tryAcquire(1, 20000))   // the test did not finish in time
            watchdogFired = true;
        release.release();
    });

    QImage deep(1000, 800, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(0x4000, 0x8000, 0xC000, 0xFFFF));
    QImage alpha(1000, 800, QImage::Format_ARGB32);
    alpha.fill(qRgba(200, 100, 50, 128));
    QtPictureDecoder decoder;
    // TIFF and WebP go to Qt's readers whole (PNG would stream without converting).
    const DecodedBytes d16 = decodeBytes(decoder, pngOf(deep, "TIFF"), 1000, 800);
    const DecodedBytes d8 = decodeBytes(decoder, pngOf(alpha, "WEBP", 100), 1000, 800);
    done.release();   // the watchdog ends and frees the pool thread
    watchdog.join();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);

    EXPECT_FALSE(watchdogFired) << "the conversion waited for the pool";
    ASSERT_EQ(d16.status, DecodeStatus::Ok);
    ASSERT_EQ(d8.status, DecodeStatus::Ok);
    const size_t last = d16.rows.size() - 3;   // the top row's last pixel (rows of 3000 bytes, no padding)
    EXPECT_EQ(std::vector<uint8_t>(d16.rows.begin() + std::ptrdiff_t(last), d16.rows.begin() + std::ptrdiff_t(last) + 3),
              (std::vector<uint8_t>{191, 128, 64}));   // 0xC000, 0x8000, 0x4000 in 8 bits
    EXPECT_NEAR(d8.rows[0], 25, 1);   // blue 50 at half cover, over black
    EXPECT_NEAR(d8.rows[2], 100, 1);
}

// A PNG of each colour type as Qt writes it, with a colour table for the indexed ones.
QImage pngSubject(QImage::Format format)
{
    QImage rgba(37, 23, QImage::Format_RGBA64);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            rgba.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 1771), quint16(y * 2851), quint16((x + y) * 1033),
                                                        quint16(65535 - x * 900)));
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono)
        return rgba.convertToFormat(QImage::Format_ARGB32).convertToFormat(format, Qt::ThresholdDither);
    return rgba.convertToFormat(format);
}

TEST(QtPictureDecoder, PngStreamsTheRowsQtWouldGiveWithoutHoldingThePicture)
{
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Grayscale8, QImage::Format_Indexed8,
          QImage::Format_Mono, QImage::Format_RGBA64, QImage::Format_RGBX64, QImage::Format_Grayscale16}) {
        SCOPED_TRACE(int(format));
        const QImage subject = pngSubject(format);
        const std::vector<uint8_t> png = pngOf(subject);
        // What Qt's reader gives for the same file, composited over black.
        QImage expected = QImage::fromData(png.data(), int(png.size()));
        expected = expected.convertToFormat(expected.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
        QtPictureDecoder decoder;
        const DecodedBytes d = decodeBytes(decoder, png, 37, 23, 1);   // nothing may be held
        ASSERT_EQ(d.status, DecodeStatus::Ok);
        EXPECT_TRUE(d.topFirst);
        const size_t stride = (37 * 3 + 3) & ~size_t(3);
        int worst = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                const QRgb p = expected.pixel(x, y);
                const uint8_t* got = d.rows.data() + size_t(22 - y) * stride + 3 * size_t(x);
                worst = std::max({worst, std::abs(got[0] - qBlue(p)), std::abs(got[1] - qGreen(p)),
                                  std::abs(got[2] - qRed(p))});
            }
        // Sixteen bits are rounded to eight before the alpha is applied, where Qt applies it first.
        EXPECT_LE(worst, format == QImage::Format_RGBA64 ? 1 : 0);
    }
}

TEST(QtPictureDecoder, ADamagedPngStreamFailsTheRowsItCannotRead)
{
    // Large enough for libpng to read its data in several pieces; noise keeps it from packing.
    QImage picture(256, 256, QImage::Format_RGB32);
    uint32_t s = 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            s = s * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(x, y, int(s >> 24)));
        }
    std::vector<uint8_t> png = pngOf(picture);
    png.resize(png.size() * 2 / 3);   // the last rows are missing
    TempDir dir;
    testsupport::writeFile(dir.file("cut.png"), png);
    PictureFile file;
    std::string error;
    ASSERT_TRUE(file.open(dir.file("cut.png"), error));
    QtPictureDecoder decoder;
    std::unique_ptr<DecodedRows> rows;
    ASSERT_EQ(decoder.decode(file, 256, 256, DecodeLimits{1, 1}, rows), DecodeStatus::Ok);
    ASSERT_TRUE(rows->topFirst());
    std::vector<uint8_t> line(256 * 3);
    EXPECT_TRUE(rows->row(0, line.data()));
    EXPECT_EQ(line[3 * 7 + 2], 7);   // red is x, green y
    EXPECT_TRUE(rows->row(5, line.data())) << "rows may be passed over";
    EXPECT_EQ(line[3 * 7 + 1], 5);
    EXPECT_FALSE(rows->row(5, line.data())) << "each row once";
    EXPECT_FALSE(rows->row(255, line.data()));
    EXPECT_FALSE(rows->row(254, line.data())) << "nothing after a failure";
}

struct AcceptingSink final : CellStatisticsSink {
    bool start(int, int, int, int, bool) override { return true; }
    void takeRow(const ImportedRow&) override {}
    void finish() override {}
};

TEST(QtPictureDecoder, AStreamedPngImportsAsTheSamePictureStoredRaw)
{
    // Both come top row first: cropped and resampled, the planes are the same to the byte.
    const auto at = [](int x, int y) { return Rgb{uint8_t(x * 3), uint8_t(y * 5), uint8_t((x * y) & 255)}; };
    QImage picture(83, 61, QImage::Format_RGB32);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 83; ++x) {
            const Rgb c = at(x, y);
            picture.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    for (const bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact" : "resampled");
        ImportSettings settings = testsupport::cells(4, 4);
        settings.cropLeft = 3;
        settings.cropTop = 5;
        settings.cropBottom = 7;
        if (!exact) {
            settings.outCols = 7;
            settings.outRows = 5;
        }
        QtPictureDecoder decoder;
        CYuvImage fromPng, fromPpm;
        ASSERT_EQ(testsupport::importBytes(fromPng, AcceptingSink(), pngOf(picture), settings, &decoder),
                  ImportResult::Ok);
        ASSERT_EQ(testsupport::importBytes(fromPpm, AcceptingSink(), ppm(83, 61, at), settings, nullptr),
                  ImportResult::Ok);
        ASSERT_EQ(fromPng.width, fromPpm.width);
        ASSERT_EQ(fromPng.height, fromPpm.height);
        const size_t n = size_t(fromPng.width) * size_t(fromPng.height);
        EXPECT_TRUE(std::equal(fromPng.yPlane, fromPng.yPlane + n, fromPpm.yPlane));
        EXPECT_TRUE(std::equal(fromPng.uPlane, fromPng.uPlane + n, fromPpm.uPlane));
        EXPECT_TRUE(std::equal(fromPng.vPlane, fromPng.vPlane + n, fromPpm.vPlane));
    }
}

TEST(QtPictureDecoder, JpegComesOutReducedWhereItDividesEvenly)
{
    struct Case {
        const char* format;
        int width, height, maxReduction, reduction;
    };
    for (const Case& c : {Case{"JPEG", 64, 48, 8, 8}, Case{"JPEG", 64, 48, 4, 4}, Case{"JPEG", 64, 48, 1, 1},
                          Case{"JPEG", 66, 48, 8, 2}, Case{"JPEG", 65, 48, 8, 1}, Case{"PNG", 64, 48, 8, 1}}) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.width) + " by " + std::to_string(c.maxReduction));
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(qRgb(200, 100, 50));
        QtPictureDecoder decoder;
        const DecodedBytes d = decodeBytes(decoder, pngOf(picture, c.format, 95), c.width, c.height,
                                           int64_t(256) << 20, c.maxReduction);
        ASSERT_EQ(d.status, DecodeStatus::Ok);
        EXPECT_EQ(d.reduction, c.reduction);
        const size_t stride = (size_t(c.width / c.reduction) * 3 + 3) & ~size_t(3);
        EXPECT_EQ(d.rows.size(), stride * size_t(c.height / c.reduction));
        EXPECT_NEAR(d.rows[0], 50, 6);
        EXPECT_NEAR(d.rows[2], 200, 6);
    }
    // The limit on memory weighs the reduced picture: 8 x 6 pixels of 4 bytes.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QtPictureDecoder decoder;
    EXPECT_EQ(decodeBytes(decoder, pngOf(picture, "JPEG"), 64, 48, 192, 8).status, DecodeStatus::Ok);
    EXPECT_EQ(decodeBytes(decoder, pngOf(picture, "JPEG"), 64, 48, 191, 8).status, DecodeStatus::NoMemory);
}

TEST(QtPictureDecoder, ALowReaderLimitDoesNotRefusePhotographs)
{
    // 2000 x 1500 needs 12 MiB while decoding; a reader limited to 1 MiB would refuse it.
    QImage picture(2000, 1500, QImage::Format_RGB32);
    picture.fill(qRgb(90, 60, 30));
    const std::vector<uint8_t> jpeg = pngOf(picture, "JPEG");
    QImageReader::setAllocationLimit(1);
    QtPictureDecoder decoder;
    EXPECT_EQ(decodeBytes(decoder, jpeg, 2000, 1500).status, DecodeStatus::Ok);
}

// Pictures whose first bytes name their format and pictures whose bytes name none are read alike.
TEST(QtPictureDecoder, EveryFormatIsReadWhetherItsBytesNameItOrNot)
{
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(120, 60, 30));
    QtPictureDecoder decoder;
    for (const char* format : {"PNG", "JPEG", "BMP", "TIFF", "WEBP", "PPM", "PGM", "XPM", "ICO"}) {
        if (!QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower()))
            continue;
        const std::vector<uint8_t> bytes = pngOf(picture, format);
        int w = 0, h = 0;
        ASSERT_TRUE(probeBytes(decoder, bytes, w, h)) << format;
        EXPECT_EQ(w, 5) << format;
        EXPECT_EQ(h, 3) << format;
        EXPECT_EQ(decodeBytes(decoder, bytes, 5, 3).status, DecodeStatus::Ok) << format;
    }
    // Bytes that name a format they do not hold are read by nobody.
    const char* const fakes[] = {"\xFF\xD8\xFF\xE0 not a JPEG", "\x89PNG\r\n\x1A\n not a PNG", "GIF89a?", "BM??", "II*\0?"};
    for (const char* fake : fakes) {
        const std::vector<uint8_t> bytes(fake, fake + std::strlen(fake) + 1);
        int w = 0, h = 0;
        EXPECT_FALSE(probeBytes(decoder, bytes, w, h)) << fake;
    }
}

bool mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// A JPEG is read by the JPEG reader alone: the other readers' plugins (and the libraries they
// pull in) are never loaded, which is much of the start-up time of a short convert.
TEST(QtPictureDecoder, AJpegLoadsNoOtherReader)
{
    const char* const others[] = {"libqtiff", "libqwebp", "libqgif", "libqmng"};
    for (const char* other : others)
        if (mapped(other))
            GTEST_SKIP() << other << " was loaded by an earlier test of this process";
    // From the file: writing one here would load the writers.
    const std::vector<uint8_t> jpeg = testsupport::readFile(testsupport::sourcePath("resources/samples/hubble.jpg"));
    QtPictureDecoder decoder;
    int w = 0, h = 0;
    ASSERT_TRUE(probeBytes(decoder, jpeg, w, h));
    ASSERT_EQ(decodeBytes(decoder, jpeg, w, h).status, DecodeStatus::Ok);
    for (const char* other : others)
        EXPECT_FALSE(mapped(other)) << other;
}

} // namespace
