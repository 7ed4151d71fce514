// The harness the program tests use, end to end: a tiny hires viewer hand-assembled here is
// loaded as LOAD would, started by the SYS of its BASIC line, shows its bitmap from VIC bank 1
// until space is pressed, then puts the registers back and returns to BASIC.

#include <gtest/gtest.h>

#include "machine/Programs.h"
#include "machine/model/C64.h"

namespace {

using machine::C64;

constexpr std::uint16_t kCode = 0x080D, kScreen = 0x4400, kBitmap = 0x6000;

std::vector<std::uint8_t> viewerPrg()
{
    std::vector<std::uint8_t> prg(kBitmap + 8000 - 0x0801 + 2, 0);
    prg[0] = 0x01;
    prg[1] = 0x08;
    const auto line = machinetest::basicSysLine(kCode);
    std::copy(line.begin(), line.end(), prg.begin() + 2);
    const std::uint8_t code[] = {
        0xAD, 0x11, 0xD0, 0x29, 0x7F, 0x8D, 0x40, 0x03,   // LDA $D011 AND #$7F STA $0340
        0xAD, 0x16, 0xD0, 0x8D, 0x41, 0x03,               // LDA $D016 STA $0341
        0xAD, 0x18, 0xD0, 0x8D, 0x42, 0x03,               // LDA $D018 STA $0342
        0xAD, 0x20, 0xD0, 0x8D, 0x43, 0x03,               // LDA $D020 STA $0343
        0xAD, 0x00, 0xDD, 0x8D, 0x44, 0x03,               // LDA $DD00 STA $0344
        0x29, 0xFC, 0x09, 0x02, 0x8D, 0x00, 0xDD,         // AND #$FC ORA #$02 STA $DD00: bank 1
        0xA9, 0x18, 0x8D, 0x18, 0xD0,                     // LDA #$18 STA $D018: screen $0400, bitmap $2000
        0xA9, 0x3B, 0x8D, 0x11, 0xD0,                     // LDA #$3B STA $D011: bitmap
        0xA9, 0x08, 0x8D, 0x16, 0xD0,                     // LDA #$08 STA $D016: hires
        0xA9, 0x00, 0x8D, 0x20, 0xD0,                     // LDA #$00 STA $D020
        0x20, 0xE4, 0xFF, 0xF0, 0xFB,                     // JSR GETIN BEQ
        0xAD, 0x40, 0x03, 0x8D, 0x11, 0xD0,               // and back
        0xAD, 0x41, 0x03, 0x8D, 0x16, 0xD0,
        0xAD, 0x42, 0x03, 0x8D, 0x18, 0xD0,
        0xAD, 0x43, 0x03, 0x8D, 0x20, 0xD0,
        0xAD, 0x44, 0x03, 0x8D, 0x00, 0xDD,
        0x60};                                            // RTS
    EXPECT_EQ(line.size() + 0x0801, kCode);
    std::copy(std::begin(code), std::end(code), prg.begin() + 2 + static_cast<std::ptrdiff_t>(line.size()));
    std::uint32_t seed = 7;
    auto fill = [&](std::uint16_t at, int n) {
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            prg[static_cast<std::size_t>(at - 0x0801 + 2 + i)] = static_cast<std::uint8_t>(seed >> 24);
        }
    };
    fill(kScreen, 1000);
    fill(kBitmap, 8000);
    return prg;
}

TEST(C64Harness, AViewerShowsItsBitmapUntilSpaceThenRestoresAndReturns)
{
    const std::vector<std::uint8_t> prg = viewerPrg();
    C64 c64;
    const machine::LoadedRange loaded = c64.loadPrg(prg);
    EXPECT_EQ(loaded.start, 0x0801);
    ASSERT_EQ(c64.basicSysAddress(), kCode);
    ASSERT_TRUE(c64.runBasicSys());
    const machine::MachineState atSys = c64.state();

    c64.runFrames(2);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    ASSERT_FALSE(c64.returned());
    EXPECT_EQ(c64.vicBank(), 1);
    EXPECT_EQ(c64.vic().borderColour(), 0);
    int wrong = 0;
    for (int y = 0; y < machine::kScreenHeight; ++y)
        for (int x = 0; x < machine::kScreenWidth; ++x) {
            const int cell = (y / 8) * 40 + x / 8;
            const std::uint8_t colours = prg[static_cast<std::size_t>(kScreen - 0x0801 + 2 + cell)];
            const std::uint8_t bits = prg[static_cast<std::size_t>(kBitmap - 0x0801 + 2 + cell * 8 + y % 8)];
            const std::uint8_t want = (bits >> (7 - x % 8)) & 1 ? colours >> 4 : colours & 0x0F;
            wrong += c64.vic().pixel(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);

    c64.runFrames(10);
    EXPECT_FALSE(c64.returned());   // no key yet
    c64.pressSpace();
    ASSERT_TRUE(c64.runUntilReturned(10)) << c64.stopReason();
    EXPECT_EQ(machine::describeDifferences(atSys, c64.state()), "");
    EXPECT_EQ(c64.vicBank(), 0);
}

TEST(C64Harness, TheStateComparisonNamesWhatAProgramLeftChanged)
{
    C64 c64;
    const machine::MachineState before = c64.state();
    c64.poke(0xD018, 0x18);
    c64.poke(0xD020, 0xFE);   // light blue still: the high nybble is not there
    c64.poke(0xDD00, 0x96);
    c64.setRam(0x0314, 0x00);
    EXPECT_EQ(machine::describeDifferences(before, c64.state()),
              "$D018 $15 -> $19\n$DD00 $D7 -> $D6\n$0314 $EA31 -> $EA00\n");
}

} // namespace
