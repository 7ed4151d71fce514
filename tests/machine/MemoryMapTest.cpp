// The C64's memory map as the model builds it: banking by $01, colour RAM, CIA 2's VIC bank
// bits, the keyboard matrix and CIA interrupt control, LOAD and SYS.

#include <gtest/gtest.h>

#include "machine/Programs.h"
#include "machine/model/C64.h"

namespace {

using machine::C64;

enum Source { Ram, Basic, Io, CharacterRom, Kernal };

struct Banking {
    std::uint8_t port;
    Source a000, d000, e000;
};

// The documented configurations without a cartridge.
const Banking kBanking[] = {
    {0x37, Basic, Io, Kernal},   {0x36, Ram, Io, Kernal},   {0x35, Ram, Io, Ram},   {0x34, Ram, Ram, Ram},
    {0x33, Basic, CharacterRom, Kernal}, {0x32, Ram, CharacterRom, Kernal}, {0x31, Ram, CharacterRom, Ram},
    {0x30, Ram, Ram, Ram},
};

Source sourceAt(const C64& c64, std::uint16_t at, std::uint8_t romByte)
{
    const std::uint8_t v = c64.peek(at);
    if (v == 0xAA)
        return Ram;
    if (at == 0xD020)
        return v == (0xF0 | 5) ? Io : v == machine::characterRomByte(0x020) ? CharacterRom : Ram;
    return v == romByte ? (at < 0xC000 ? Basic : Kernal) : Ram;
}

TEST(C64MemoryMap, ThePortsThreeBitsChooseRamRomOrIo)
{
    for (const Banking& b : kBanking) {
        C64 c64;
        for (std::uint16_t at : {0xA000, 0xD020, 0xE000})
            c64.setRam(at, 0xAA);
        c64.poke(0xD020, 5);   // the border, through the I/O visible at power-on
        c64.poke(0x0001, b.port);
        EXPECT_EQ(sourceAt(c64, 0xA000, machine::kJamOpcode), b.a000) << std::hex << int(b.port);
        EXPECT_EQ(sourceAt(c64, 0xD020, 0), b.d000) << std::hex << int(b.port);
        EXPECT_EQ(sourceAt(c64, 0xE000, machine::kJamOpcode), b.e000) << std::hex << int(b.port);
        EXPECT_EQ(c64.peek(0x0001), b.port);
    }
}

TEST(C64MemoryMap, WritesGoUnderRomAndIntoVisibleIo)
{
    C64 c64;
    c64.poke(0xA000, 0x55);
    c64.poke(0xE000, 0x66);
    EXPECT_EQ(c64.ram(0xA000), 0x55);
    EXPECT_EQ(c64.ram(0xE000), 0x66);
    EXPECT_EQ(c64.peek(0xA000), machine::kJamOpcode);
    EXPECT_EQ(c64.peek(0xFFFE), 0x48);   // the IRQ vector of the KERNAL stub
    c64.poke(0xD021, 0x03);
    EXPECT_EQ(c64.ram(0xD021), 0x00);
    EXPECT_EQ(c64.peek(0xD021), 0xF3);   // unused high bits read 1
    c64.poke(0x0001, 0x34);
    c64.poke(0xD021, 0x07);
    EXPECT_EQ(c64.ram(0xD021), 0x07);
    EXPECT_EQ(c64.vic().reg(machine::vicreg::Background0), 0x03);
    // A port bit set to input reads 1: LORAM, HIRAM and CHAREN float high.
    c64.poke(0x0000, 0x28);
    EXPECT_TRUE(c64.basicVisible());
    EXPECT_TRUE(c64.ioVisible());
}

TEST(C64MemoryMap, ColourRamKeepsNybbles)
{
    C64 c64;
    c64.poke(0xD800, 0xFF);
    c64.poke(0xDBE7, 0x13);
    EXPECT_EQ(c64.colourRam(0), 0x0F);
    EXPECT_EQ(c64.colourRam(0x3E7), 0x03);
    EXPECT_EQ(c64.peek(0xD800), machine::kColourRamHighBits | 0x0F);
    EXPECT_EQ(c64.peek(0xDBE7), machine::kColourRamHighBits | 0x03);
    EXPECT_EQ(c64.ram(0xD800), 0x00);
}

TEST(C64MemoryMap, CiaTwoPortABitsChooseTheVicBankInverted)
{
    const std::pair<std::uint8_t, int> cases[] = {{0x97, 0}, {0x96, 1}, {0x95, 2}, {0x94, 3}, {0x03, 0}, {0x00, 3}};
    for (const auto& [port, bank] : cases) {
        C64 c64;
        c64.poke(0xDD00, port);
        EXPECT_EQ(c64.vicBank(), bank) << std::hex << int(port);
    }
    C64 c64;
    c64.poke(0xDD00, 0x94);
    c64.poke(0xDD02, 0x3C);   // the bank bits as inputs float high: bank 0
    EXPECT_EQ(c64.vicBank(), 0);
    EXPECT_EQ(c64.peek(0xDD00) & 3, 3);
}

TEST(C64MemoryMap, KeyboardReadsNoKeyThenSpaceInColumnSevenRowFour)
{
    C64 c64;
    c64.poke(0xDC00, 0x7F);
    EXPECT_EQ(c64.peek(0xDC01), 0xFF);
    c64.pressSpace();
    EXPECT_EQ(c64.peek(0xDC01), 0xEF);
    c64.poke(0xDC00, 0xFE);
    EXPECT_EQ(c64.peek(0xDC01), 0xFF);
    c64.poke(0xDC00, 0x00);
    EXPECT_EQ(c64.peek(0xDC01), 0xEF);
    // Driving rows and reading columns finds it too.
    c64.poke(0xDC02, 0x00);
    c64.poke(0xDC03, 0xFF);
    c64.poke(0xDC01, 0xEF);
    EXPECT_EQ(c64.peek(0xDC00), 0x7F);
    c64.releaseSpace();
    EXPECT_EQ(c64.peek(0xDC00), 0xFF);
}

TEST(C64MemoryMap, CiaInterruptControlSetsClearsAndAcknowledges)
{
    C64 c64;
    EXPECT_EQ(c64.cia1().interruptMask(), 0x01);   // the KERNAL's timer A
    EXPECT_TRUE(c64.cia1().timerARunning());
    EXPECT_EQ(c64.cia1().timerALatch(), machine::kPalTimerALatch);
    c64.poke(0xDC0D, 0x7F);
    EXPECT_EQ(c64.cia1().interruptMask(), 0x00);
    c64.poke(0xDC0D, 0x83);
    EXPECT_EQ(c64.cia1().interruptMask(), 0x03);
    c64.poke(0xDC0D, 0x02);
    EXPECT_EQ(c64.cia1().interruptMask(), 0x01);
    for (int i = 0; i <= machine::kPalTimerALatch; ++i)
        c64.cia1().tick();
    EXPECT_EQ(c64.peek(0xDC0D), 0x81);
    EXPECT_TRUE(c64.cia1().interruptActive());
    EXPECT_EQ(c64.cia1().read(machine::ciareg::Interrupt, true), 0x81);   // the processor's read acknowledges
    EXPECT_EQ(c64.peek(0xDC0D), 0x00);
    EXPECT_FALSE(c64.cia1().interruptActive());
}

TEST(C64MemoryMap, LoadPutsTheProgramAtItsAddressAndSysFindsTheBasicLine)
{
    C64 c64;
    std::vector<std::uint8_t> prg = {0x01, 0x08};
    const auto line = machinetest::basicSysLine(2064);
    prg.insert(prg.end(), line.begin(), line.end());
    const machine::LoadedRange r = c64.loadPrg(prg);
    EXPECT_EQ(r.start, 0x0801);
    EXPECT_EQ(r.end, 0x0801u + line.size());
    EXPECT_EQ(c64.ram(0x0805), 0x9E);
    EXPECT_EQ(c64.basicSysAddress(), 2064);
    EXPECT_EQ(c64.ram(0x2D) | c64.ram(0x2E) << 8, static_cast<int>(r.end));

    EXPECT_TRUE(c64.loadPrg(std::vector<std::uint8_t>{0x00, 0xC0, 0x60}).end == 0xC001);
    EXPECT_EQ(c64.loadPrg(std::vector<std::uint8_t>{0x00}).end, 0u);

    C64 empty;
    EXPECT_EQ(empty.basicSysAddress(), -1);
    EXPECT_FALSE(empty.runBasicSys());
}

TEST(C64MemoryMap, AProgramReturnsToBasicOnlyWithBasicBankedIn)
{
    {
        C64 c64;
        machinetest::place(c64, 0xC000, {0x60});   // RTS
        c64.sys(0xC000);
        c64.runFrames(1);
        EXPECT_TRUE(c64.returned());
        EXPECT_FALSE(c64.stopped());
    }
    {
        C64 c64;
        machinetest::place(c64, 0xC000, {0xA9, 0x36, 0x85, 0x01, 0x60});   // LDA #$36 STA $01 RTS
        c64.sys(0xC000);
        c64.runFrames(1);
        EXPECT_FALSE(c64.returned());
        EXPECT_TRUE(c64.stopped());
    }
    {
        C64 c64;
        machinetest::place(c64, 0xC000, {0x20, 0x00, 0xA0});   // JSR into BASIC: nothing answers there
        c64.sys(0xC000);
        c64.runFrames(1);
        EXPECT_EQ(c64.stopReason(), "jammed at $A000");
    }
    {
        C64 c64;
        machinetest::place(c64, 0xC000, {0x20, 0xCF, 0xFF});   // CHRIN: not answered
        c64.sys(0xC000);
        c64.runFrames(1);
        EXPECT_EQ(c64.stopReason(), "jammed at $FFCF");
    }
    {
        C64 c64;
        machinetest::place(c64, 0xC000, {0x00, 0x00});   // BRK into the KERNAL's default handler
        c64.sys(0xC000);
        c64.runFrames(1);
        EXPECT_EQ(c64.stopReason(), "BRK into the default handler");
    }
}

} // namespace
