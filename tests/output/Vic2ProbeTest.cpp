// Which files of a VIC-II layout's length are taken as one: the load address the layout's files
// carry, or the layout's name, says so; another format's name says otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/Vic2Decoder.h"

namespace {

// A file of the length with the load address in front (none: -1), its colour bytes all 0.
std::vector<uint8_t> fileOf(size_t length, int address)
{
    std::vector<uint8_t> b(length, 0);
    if (address >= 0) {
        b[0] = uint8_t(address & 0xff);
        b[1] = uint8_t(address >> 8);
    }
    return b;
}

TEST(Vic2Probe, TheLengthIsTakenOnlyWithTheLayoutsAddressOrName)
{
    struct Case {
        const char* what;
        size_t length;
        int address;
        const char* extension;
        bool taken;
    };
    const Case cases[] = {
        {"Koala at its usual $6000", 10003, 0x6000, "", true},
        {"Koala at the dialog's $2000", 10003, 0x2000, "", true},
        {"Koala at $1234", 10003, 0x1234, "", false},
        {"Koala at $1234 named .koa", 10003, 0x1234, "koa", true},
        {"Koala at $1234 named .KLA", 10003, 0x1234, "KLA", true},
        {"Koala at $6000 named .png", 10003, 0x6000, "png", false},
        {"Koala at $6000 named .jpeg", 10003, 0x6000, "jpeg", false},
        {"Koala at $6000 named .dd", 10003, 0x6000, "dd", false},
        {"Koala at $6000 named .prg", 10003, 0x6000, "prg", true},
        {"Koala at Doodle's $5C00", 10003, 0x5c00, "", false},
        {"Koala without an address", 10001, -1, "", true},
        {"Koala without an address named .koa", 10001, -1, "koa", true},
        {"Koala without an address named .pgm", 10001, -1, "pgm", false},
        {"Doodle at $5C00", 9218, 0x5c00, "", true},
        {"Doodle at $1C00", 9218, 0x1c00, "", true},
        {"Doodle at Koala's $6000", 9218, 0x6000, "", false},
        {"Doodle without an address", 9216, -1, "", true},
        {"Doodle unpadded at $5C00", 9026, 0x5c00, "", true},
        {"Doodle at $1C00", 9026, 0x1c00, "", true},
        {"Doodle at Koala's $6000", 9026, 0x6000, "", false},
        {"Doodle at $6000 named .ddl", 9026, 0x6000, "ddl", true},
        {"Doodle without an address named .gif", 9024, -1, "gif", false},
        {"Graphic 3 at $1800", 10050, 0x1800, "", true},
        {"Graphic 3 at $2000", 10050, 0x2000, "", false},
        {"Graphic 3 named .koa", 10050, 0x1800, "koa", false},
        {"bitmap and matrix at $2000", 9002, 0x2000, "", true},
        {"bitmap and matrix at $6000", 9002, 0x6000, "", false},
        {"bitmap and matrix named .koa", 9002, 0x2000, "koa", false},
        {"bitmap and matrix without an address", 9000, -1, "", true},
        {"no layout's length", 10002, 0x6000, "koa", false},
    };
    for (const Case& c : cases) {
        const Vic2FileProbe probe = probeVic2File(fileOf(c.length, c.address), c.extension);
        EXPECT_EQ(probe.layoutFound, c.taken) << c.what;
        EXPECT_EQ(probe.screen.has_value(), c.taken) << c.what;
    }
}

// Taken as a layout, a file whose colour bytes cannot be a picture's is one refused.
TEST(Vic2Probe, ColoursNoPictureHasAreRefused)
{
    std::vector<uint8_t> koala = fileOf(10003, 0x6000);
    koala[2 + 8000 + 1000] = 0x20;   // a colour RAM byte past a nibble
    const Vic2FileProbe probe = probeVic2File(koala, "");
    EXPECT_TRUE(probe.layoutFound);
    EXPECT_FALSE(probe.screen.has_value());
}

} // namespace
