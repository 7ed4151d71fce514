#include <gtest/gtest.h>

#include <vector>

#include "image/PictureSignature.h"

namespace {

// The bytes of a literal, NULs included, without its closing one.
template <size_t N>
std::vector<uint8_t> bytes(const char (&s)[N])
{
    return std::vector<uint8_t>(s, s + N - 1);
}

std::vector<uint8_t> bmpWithHeaderSize(uint8_t size)
{
    std::vector<uint8_t> b(18, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[14] = size;
    return b;
}

TEST(PictureSignature, TheFormatsAnnounceThemselvesAndCommodoreBytesDoNot)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
        bool announced;
    };
    const Case cases[] = {
        {"PNG", bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), true},
        {"JPEG", {0xff, 0xd8, 0xff, 0xe0}, true},
        {"GIF87a", bytes("GIF87a"), true},
        {"GIF89a", bytes("GIF89a"), true},
        {"BMP of 40 header bytes", bmpWithHeaderSize(40), true},
        {"BMP of 124 header bytes", bmpWithHeaderSize(124), true},
        {"BMP of 12 header bytes", bmpWithHeaderSize(12), true},
        {"P1", bytes("P1\n"), true},
        {"P4", bytes("P4 "), true},
        {"P5", bytes("P5\n107 84\n255\n"), true},
        {"P6 after a CR", bytes("P6\r\n"), true},
        {"P7", bytes("P7\nWIDTH"), true},
        {"TIFF little-endian", bytes("II*\0"), true},
        {"TIFF big-endian", bytes("MM\0*"), true},
        {"WebP", bytes("RIFF\x10\0\0\0WEBPVP8 "), true},
        {"Photoshop", bytes("8BPS"), true},
        {"X pixmap", bytes("/* XPM */"), true},
        // Bytes a Commodore file may begin with.
        {"Koala at $6000", {0x00, 0x60, 0x00, 0x00}, false},
        {"Doodle at $5C00", {0x00, 0x5c, 0x11, 0x11}, false},
        {"B and M in a bitmap", bmpWithHeaderSize(0x55), false},
        {"B and M, too short for a header", bytes("BM\x28"), false},
        {"P and a digit without white space", bytes("P5x"), false},
        {"P8", bytes("P8\n"), false},
        {"P0", bytes("P0\n"), false},
        {"RIFF of a sound", bytes("RIFF\x10\0\0\0WAVEfmt "), false},
        {"GIF without its version", bytes("GIF8"), false},
        {"JPEG cut short", {0xff, 0xd8}, false},
        {"PNG cut short", bytes("\x89PNG"), false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasPictureSignature(c.head.data(), c.head.size()), c.announced) << c.what;
    EXPECT_FALSE(hasPictureSignature(nullptr, 4));
}

} // namespace
