// Files of a VIC-II picture's length, as the real program opens them: a picture that announces
// its format is that picture whatever its length, and a Commodore file is a picture like any
// other, taking the import's options.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "support/PictureBytes.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Result = testsupport::ProgramResult;

// A dump's planes: "YUV8 W H", then Y, U and V.
struct Dump {
    int width = 0, height = 0;
    Bytes y, u, v;
};

Dump readDump(const std::string& path)
{
    const Bytes b = testsupport::readFile(path);
    Dump d;
    const auto newline = std::find(b.begin(), b.end(), uint8_t('\n'));
    if (newline == b.end() || std::sscanf(std::string(b.begin(), newline).c_str(), "YUV8 %d %d", &d.width, &d.height) != 2)
        return d;
    const size_t n = size_t(d.width) * size_t(d.height);
    auto at = newline + 1;
    if (size_t(b.end() - at) != 3 * n)
        return Dump{};
    d.y.assign(at, at + std::ptrdiff_t(n));
    d.u.assign(at + std::ptrdiff_t(n), at + std::ptrdiff_t(2 * n));
    d.v.assign(at + std::ptrdiff_t(2 * n), at + std::ptrdiff_t(3 * n));
    return d;
}

bool operator==(const Dump& a, const Dump& b)
{
    return a.width == b.width && a.height == b.height && a.y == b.y && a.u == b.u && a.v == b.v;
}

testpictures::Rgb gradient(int x, int y)
{
    return {uint8_t(x * 3), uint8_t(y * 5), uint8_t(255 - x * 2)};
}

// A picture of the gradient written by Qt in a format of its own, padded with zeros to length.
Bytes encoded(const char* format, int w, int h, size_t length)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const testpictures::Rgb c = gradient(x, y);
            image.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    Bytes b(data.begin(), data.end());
    if (b.size() < length)
        b.resize(length, 0);
    return b;
}

class CommodoreInput : public testing::Test {
protected:
    testsupport::TempDir dir;

    Result run(const std::vector<std::string>& args) { return testsupport::runProgram(dir, "", args, ""); }

    // The picture of a file as convert reads it with the options, through its dump.
    Dump opened(const std::string& file, std::vector<std::string> options = {})
    {
        std::vector<std::string> args = {"convert", file, dir.file("o.ppm"), "--dump", dir.file("o.yuv")};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        return readDump(dir.file("o.yuv"));
    }

    std::string written(const char* name, const std::vector<std::string>& options = {})
    {
        std::vector<std::string> args = {"convert", testsupport::sourcePath("resources/samples/hubble.jpg"),
                                         dir.file(name)};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return dir.file(name);
    }
};

// A picture whose length is a VIC-II file's reads as the same picture one byte longer does,
// whatever its name says.
TEST_F(CommodoreInput, APictureOfAVic2LengthIsThePictureItIs)
{
    struct Case {
        const char* what;
        Bytes bytes;
        size_t length;   // the VIC-II length it has
    };
    const std::vector<Case> cases = {
        {"107 x 84 PGM", testpictures::pgm(107, 84, [](int x, int y) { return uint8_t(x * 2 + y); }), 9002},
        {"74 x 45 PPM", testpictures::ppm(74, 45, gradient), 10003},
        {"PNG", encoded("PNG", 74, 45, 9002), 9002},
        {"PNG", encoded("PNG", 74, 45, 10050), 10050},
        {"JPEG", encoded("JPEG", 74, 45, 10003), 10003},
        {"JPEG", encoded("JPEG", 74, 45, 9026), 9026},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.bytes.size(), c.length) << c.what;
        Bytes longer = c.bytes;
        longer.push_back(0);
        testsupport::writeFile(dir.file("longer"), longer);
        const Dump expected = opened(dir.file("longer"));
        ASSERT_GT(expected.width, 0) << c.what;
        // No name, a name of its own format, and a Commodore layout's name.
        for (const char* name : {"picture", "picture.pgm", "picture.koa", "picture.dd"}) {
            testsupport::writeFile(dir.file(name), c.bytes);
            EXPECT_TRUE(opened(dir.file(name)) == expected) << c.what << " of " << c.length << " bytes as " << name;
        }
    }
}

// Koala and Doodle files open as the pictures they show, with or without their load address.
TEST_F(CommodoreInput, RealCommodoreFilesStillOpen)
{
    const std::string koala = written("h.koa");
    const std::string doodle = written("h.dd");
    const Bytes koalaBytes = testsupport::readFile(koala);
    const Bytes doodleBytes = testsupport::readFile(doodle);
    ASSERT_EQ(koalaBytes.size(), 10003u);
    ASSERT_EQ(doodleBytes.size(), 9218u);
    const Dump koalaShown = opened(koala, {"--cell", "4x8"});
    const Dump doodleShown = opened(doodle);
    EXPECT_EQ(koalaShown.width, 160);
    EXPECT_EQ(doodleShown.width, 320);
    // The same bytes under another name, and without the load address.
    struct Case {
        const char* name;
        Bytes bytes;
        const Dump& shown;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"koala.kla", koalaBytes, koalaShown, {"--cell", "4x8"}},
        {"koala", koalaBytes, koalaShown, {"--cell", "4x8"}},
        {"koala.bin", Bytes(koalaBytes.begin() + 2, koalaBytes.end()), koalaShown, {"--cell", "4x8"}},
        {"doodle.ddl", doodleBytes, doodleShown, {}},
        {"doodle", doodleBytes, doodleShown, {}},
        {"doodle.prg", Bytes(doodleBytes.begin() + 2, doodleBytes.end()), doodleShown, {}},
        // Doodles are found without the bitmap's padding too, 9026 bytes.
        {"short.dd", Bytes(doodleBytes.begin(), doodleBytes.end() - 192), doodleShown, {}},
        {"short", Bytes(doodleBytes.begin(), doodleBytes.end() - 192), doodleShown, {}},
    };
    for (const Case& c : cases) {
        testsupport::writeFile(dir.file(c.name), c.bytes);
        EXPECT_TRUE(opened(dir.file(c.name), c.options) == c.shown) << c.name;
    }
}

// A file of a VIC-II length that nothing else marks as one (its load address none of the
// layout's, its name no layout's) is no picture.
TEST_F(CommodoreInput, ALengthWithoutAnAddressOrNameOfTheLayoutIsNoPicture)
{
    Bytes koala = testsupport::readFile(written("h.koa"));
    koala[0] = 0x34;
    koala[1] = 0x12;
    testsupport::writeFile(dir.file("moved"), koala);
    const Result r = run({"convert", dir.file("moved"), dir.file("o.ppm")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error reading file header."), std::string::npos) << r.err;
    // Named as a Koala file, the address does not matter.
    testsupport::writeFile(dir.file("moved.koa"), koala);
    EXPECT_EQ(opened(dir.file("moved.koa"), {"--cell", "4x8"}).width, 160);
}

// Opened as a picture, a Commodore file is the picture its screen shows (320 x 200, a
// multicolour pixel two wide), read with the import's options like any other.
TEST_F(CommodoreInput, ACommodoreFileTakesTheImportOptions)
{
    const std::string koala = written("h.koa");
    const std::string doodle = written("h.dd");
    const Dump plain = opened(koala, {"--cell", "4x8"});
    ASSERT_EQ(plain.width, 160);

    struct Case {
        const char* what;
        const std::string& file;
        std::vector<std::string> options;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"the shown picture in 8 x 8 cells", koala, {}, 320, 200},
        {"80 x 50 cells", koala, {"--size", "80x50"}, 640, 400},
        {"20 x 12 cells", koala, {"--size", "20x12"}, 160, 96},
        {"cells that do not divide its pixels", koala, {"--cell", "3x8"}, 120, 200},
        {"cropped", koala, {"--crop", "16,0,0,0"}, 304, 200},
        {"cropped in multicolour cells", koala, {"--crop", "0,16,8,0", "--cell", "4x8"}, 152, 192},
        {"a Doodle in multicolour cells", doodle, {"--cell", "4x8"}, 160, 200},
        {"grey", koala, {"--grey"}, 320, 200},
    };
    for (const Case& c : cases) {
        const Dump d = opened(c.file, c.options);
        EXPECT_EQ(d.width, c.width) << c.what;
        EXPECT_EQ(d.height, c.height) << c.what;
    }

    // Shown, a multicolour pixel is two equal ones, close to the file's own colour.
    const Dump shown = opened(koala);
    ASSERT_EQ(shown.width, 320);
    int far = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; x += 2) {
            const size_t i = size_t(y) * 320 + size_t(x);
            ASSERT_EQ(shown.y[i], shown.y[i + 1]) << x << "," << y;
            far += std::abs(shown.y[i] - plain.y[size_t(y) * 160 + size_t(x / 2)]) > 2;
        }
    EXPECT_EQ(far, 0);

    const Dump grey = opened(koala, {"--grey"});
    EXPECT_EQ(std::count(grey.u.begin(), grey.u.end(), 0), 320 * 200);
    EXPECT_EQ(std::count(grey.v.begin(), grey.v.end(), 0), 320 * 200);

    const auto total = [](const Bytes& b) { return std::accumulate(b.begin(), b.end(), 0LL); };
    const Dump darker = opened(koala, {"--cell", "4x8", "--luma-scale", "0.5"});
    ASSERT_EQ(darker.width, 160);
    EXPECT_NEAR(double(total(darker.y)) / double(total(plain.y)), 0.5, 0.02);
}

// A Doodle becomes a Koala and a Koala a Doodle, each opening again as a picture.
TEST_F(CommodoreInput, ADoodleBecomesAKoalaAndBack)
{
    const std::string doodle = written("h.dd");
    const std::string koala = dir.file("from-doodle.koa");
    Result r = run({"convert", doodle, koala});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::readFile(koala).size(), 10003u);
    EXPECT_EQ(opened(koala, {"--cell", "4x8"}).width, 160);

    const std::string back = dir.file("from-koala.dd");
    r = run({"convert", koala, back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::readFile(back).size(), 9218u);
    EXPECT_EQ(opened(back).width, 320);
}

} // namespace
