// PNG rows as the platform decoder streams them, from files made here with every row filter,
// every plain kind of pixel and sizes decoded on the calling thread and on threads; damaged
// files fail at the rows they cannot give.
#include <gtest/gtest.h>

#include <QRgb>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "platform/QtPictureDecoder.h"
#include "support/TestSupport.h"

using testsupport::TempDir;
using Bytes = std::vector<uint8_t>;

namespace {

struct Kind {
    const char* name;
    int type;    // PNG colour type: 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
    int depth;   // 8 or 16
};

int channelsOf(const Kind& k) { return k.type == 0 ? 1 : k.type == 2 ? 3 : k.type == 4 ? 2 : 4; }

void putBig32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

void chunk(Bytes& png, const char* type, const uint8_t* data, size_t n)
{
    putBig32(png, uint32_t(n));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + n);
    putBig32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

int paethOf(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A picture of noise, its rows filtered by filterOf(row), as a PNG of IDAT chunks of idatBytes.
struct Picture {
    Kind kind;
    int width = 0, height = 0;
    Bytes pixels;     // unfiltered, as stored
    Bytes filtered;   // each row led by its filter
    Bytes png;
    size_t pixelBytes() const { return size_t(channelsOf(kind) * kind.depth / 8); }
    size_t rowBytes() const { return pixelBytes() * size_t(width); }
};

Picture makePicture(const Kind& kind, int width, int height, int (*filterOf)(int), size_t idatBytes = 65536)
{
    Picture p{kind, width, height, {}, {}, {}};
    const size_t bpp = p.pixelBytes(), n = p.rowBytes();
    p.pixels.resize(n * size_t(height));
    uint32_t s = 12345;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        // Smooth runs with noise, so that every predictor has its turn.
        p.pixels[i] = uint8_t(((i / bpp) % 97) * 2 + (s >> 29));
    }
    for (int y = 0; y < height; ++y) {
        const int f = filterOf(y);
        p.filtered.push_back(uint8_t(f));
        const uint8_t* row = p.pixels.data() + size_t(y) * n;
        const uint8_t* above = y > 0 ? row - n : nullptr;
        for (size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0,
                      c = above && i >= bpp ? above[i - bpp] : 0;
            const int predicted = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paethOf(a, b, c) : 0;
            p.filtered.push_back(uint8_t(row[i] - predicted));
        }
    }
    uLongf packedSize = compressBound(uLong(p.filtered.size()));
    Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, p.filtered.data(), uLong(p.filtered.size()), 1) != Z_OK)
        return p;
    packed.resize(packedSize);
    p.png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    header.insert(header.end(), {uint8_t(kind.depth), uint8_t(kind.type), 0, 0, 0});
    chunk(p.png, "IHDR", header.data(), header.size());
    const char text[] = "Comment\0made by the test";
    chunk(p.png, "tEXt", reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    for (size_t at = 0; at < packed.size(); at += idatBytes)
        chunk(p.png, "IDAT", packed.data() + at, std::min(idatBytes, packed.size() - at));
    chunk(p.png, "IEND", nullptr, 0);
    return p;
}

// The row libpng's transformations give for row y: 16 bits rounded to 8, grey to RGB, alpha
// composited over black, as blue-green-red.
Bytes expectedRow(const Picture& p, int y)
{
    const int channels = channelsOf(p.kind);
    const uint8_t* in = p.pixels.data() + size_t(y) * p.rowBytes();
    Bytes out;
    for (int x = 0; x < p.width; ++x) {
        int v[4] = {};
        for (int c = 0; c < channels; ++c, in += p.kind.depth / 8)
            v[c] = p.kind.depth == 8 ? in[0] : in[0] + (((in[1] - in[0] + 128) * 65535) >> 24);
        const int r = v[0], g = channels <= 2 ? v[0] : v[1], b = channels <= 2 ? v[0] : v[2];
        const int a = channels == 2 ? v[1] : channels == 4 ? v[3] : 255;
        const QRgb q = qPremultiply(qRgba(r, g, b, a));
        out.insert(out.end(), {uint8_t(qBlue(q)), uint8_t(qGreen(q)), uint8_t(qRed(q))});
    }
    return out;
}

// Decodes the PNG through the platform decoder and hands each row in turn to check; the
// number of rows delivered.
struct Streamed {
    DecodeStatus status = DecodeStatus::Failed;
    int rows = 0;          // rows delivered before the first that failed
    int badRows = 0;       // delivered rows unlike the expected
    bool afterFailure = false;   // a row was delivered after one failed
};

Streamed stream(const Picture& p, const Bytes& png)
{
    TempDir dir;
    const std::string path = dir.file("p.png");
    testsupport::writeFile(path, png);
    PictureFile file;
    std::string error;
    Streamed s;
    if (!file.open(path, error))
        return s;
    QtPictureDecoder decoder;
    std::unique_ptr<DecodedRows> rows;
    s.status = decoder.decode(file, p.width, p.height, DecodeLimits{1, 1}, rows);   // nothing may be held whole
    if (s.status != DecodeStatus::Ok)
        return s;
    Bytes line(size_t(p.width) * 3);
    bool failed = false;
    for (int y = 0; y < p.height; ++y) {
        const bool ok = rows->row(y, line.data());
        if (ok && failed)
            s.afterFailure = true;
        if (!ok) {
            failed = true;
            continue;
        }
        if (!failed)
            ++s.rows;
        if (line != expectedRow(p, y))
            ++s.badRows;
    }
    return s;
}

// Where each data chunk of a PNG starts (its length field).
std::vector<size_t> dataChunks(const Bytes& png)
{
    std::vector<size_t> at;
    for (size_t i = 8; i + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[i]) << 24 | uint32_t(png[i + 1]) << 16 | uint32_t(png[i + 2]) << 8 | png[i + 3];
        if (std::memcmp(png.data() + i + 4, "IDAT", 4) == 0)
            at.push_back(i);
        i += 12 + size_t(length);
    }
    return at;
}

uint32_t lengthAt(const Bytes& png, size_t at)
{
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
}

int everyFilterInTurn(int y) { return y % 5; }
int paethOnly(int) { return 4; }

const Kind kKinds[] = {{"grey", 0, 8},  {"grey alpha", 4, 8},  {"RGB", 2, 8},  {"RGBA", 6, 8},
                       {"grey16", 0, 16}, {"grey alpha16", 4, 16}, {"RGB16", 2, 16}, {"RGBA16", 6, 16}};

TEST(PngRows, EveryFilterOfEveryPlainKindGivesTheRowsOfLibpngsTransformations)
{
    struct Size {
        int width, height;
    };
    // Small pictures go on the calling thread; large ones (4 MiB of rows and more) on threads,
    // their odd widths leaving a strip's last pixels short of a whole load.
    for (const Kind& kind : kKinds)
        for (const Size size : {Size{37, 23}, Size{1, 5}, Size{int(4200000 / (channelsOf(kind) * kind.depth / 8) / 1001) + 1, 1001}}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            for (int (*filters)(int) : {everyFilterInTurn, paethOnly}) {
                const Picture p = makePicture(kind, size.width, size.height, filters);
                const Streamed s = stream(p, p.png);
                ASSERT_EQ(s.status, DecodeStatus::Ok);
                EXPECT_EQ(s.rows, p.height);
                EXPECT_EQ(s.badRows, 0);
            }
        }
}

TEST(PngRows, ADamagedLargePictureFailsFromTheRowsItCannotGive)
{
    const Kind rgb{"RGB", 2, 8};
    const Picture p = makePicture(rgb, 1400, 1001, everyFilterInTurn);
    ASSERT_GE(p.filtered.size(), size_t(4) << 20);
    const std::vector<size_t> chunks = dataChunks(p.png);
    ASSERT_GE(chunks.size(), size_t(8));

    struct Damage {
        const char* what;
        Bytes png;
        int firstBad;   // the first row that may fail; rows before it are given
    };
    std::vector<Damage> cases;
    {
        Bytes b = p.png;
        const size_t middle = chunks[chunks.size() / 2];
        b[middle + 8 + lengthAt(b, middle) + 2] ^= 0x10;   // a check sum halfway through the data
        cases.push_back({"a data chunk's check sum", b, 1});
    }
    {
        Bytes b = p.png;
        b.resize(b.size() / 2);
        cases.push_back({"the file cut in half", b, 1});
    }
    {
        Picture q = makePicture(rgb, 1400, 1001, [](int y) { return y == 700 ? 7 : y % 5; });
        cases.push_back({"a row's filter 7", q.png, 700});
    }
    {
        // The Adler-32 at the end of the data, the chunk's check sum made right again.
        Bytes b = p.png;
        const size_t last = chunks.back(), length = lengthAt(b, last);
        b[last + 8 + length - 1] ^= 1;
        const uint32_t sum = uint32_t(crc32(0, b.data() + last + 4, uInt(length + 4)));
        for (int i = 0; i < 4; ++i)
            b[last + 8 + length + size_t(i)] = uint8_t(sum >> (24 - 8 * i));
        cases.push_back({"the data's Adler-32", b, 1000});
    }
    {
        // The last data chunk's length cut short: its check sum is read from inside it.
        Bytes b = p.png;
        b[chunks.back() + 3] = uint8_t(b[chunks.back() + 3] - 4);
        cases.push_back({"the last data chunk's length", b, 900});
    }
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        const Streamed s = stream(p, d.png);
        ASSERT_EQ(s.status, DecodeStatus::Ok);
        EXPECT_GE(s.rows, d.firstBad);
        EXPECT_LT(s.rows, p.height);
        EXPECT_EQ(s.badRows, 0);
        EXPECT_FALSE(s.afterFailure);
    }
}

// Leaving a large picture after a few rows ends its threads (the test ends, no hang).
TEST(PngRows, APictureLeftEarlyLetsItsThreadsGo)
{
    const Picture p = makePicture({"RGBA16", 6, 16}, 800, 800, everyFilterInTurn);
    TempDir dir;
    testsupport::writeFile(dir.file("p.png"), p.png);
    for (int rowsRead : {0, 1, 17, 500}) {
        PictureFile file;
        std::string error;
        ASSERT_TRUE(file.open(dir.file("p.png"), error));
        QtPictureDecoder decoder;
        std::unique_ptr<DecodedRows> rows;
        ASSERT_EQ(decoder.decode(file, 800, 800, DecodeLimits{1, 1}, rows), DecodeStatus::Ok);
        Bytes line(800 * 3);
        for (int y = 0; y < rowsRead; ++y)
            ASSERT_TRUE(rows->row(y, line.data()));
        if (rowsRead > 0) {
            EXPECT_EQ(line, expectedRow(p, rowsRead - 1));
        }
    }
}

} // namespace
