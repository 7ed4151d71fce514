// The raster counter and its interrupt, the KERNAL's 60 Hz interrupt path and the keyboard as a
// program sees it: through GETIN, SCNKEY or CIA 1 itself.

#include <gtest/gtest.h>

#include "machine/Programs.h"
#include "machine/model/C64.h"

namespace {

using machine::C64;
using machinetest::place;

class NoMemory : public machine::VicMemory {
public:
    std::uint8_t vicRead(std::uint16_t) const override { return 0; }
    std::uint8_t colourNybble(std::uint16_t) const override { return 0; }
};

TEST(C64Raster, TheCounterAdvancesOneLinePerSixtyThreeCyclesOverThreeHundredTwelveLines)
{
    for (int lines : {0, 1, 62, 255, 256, 300, 311, 312, 313}) {
        NoMemory memory;
        machine::Vic vic(memory);
        for (int i = 0; i < lines * machine::kCyclesPerLine + 5; ++i)
            vic.tick();
        const int line = lines % machine::kLinesPerFrame;
        EXPECT_EQ(vic.rasterLine(), line);
        EXPECT_EQ(vic.cycleInLine(), 5);
        EXPECT_EQ(vic.read(machine::vicreg::Raster), line & 0xFF) << lines;
        EXPECT_EQ(vic.read(machine::vicreg::Control1) & 0x80, line >= 256 ? 0x80 : 0) << lines;
    }
}

// Masks CIA interrupts, sets a raster interrupt at `line` through $0314 and loops; the handler
// notes $D012 and $D011 bit 7 for each interrupt in $C201... (count in $C200).
void installRasterInterrupt(C64& c64, int line)
{
    const auto lo = static_cast<std::uint8_t>(line), hi = static_cast<std::uint8_t>(line >> 8 ? 0x80 : 0);
    place(c64, 0xC000, {0x78,                               // SEI
                        0xA9, 0x7F, 0x8D, 0x0D, 0xDC,       // LDA #$7F  STA $DC0D
                        0xAD, 0x0D, 0xDC,                   // LDA $DC0D
                        0xA9, 0x00, 0x8D, 0x14, 0x03,       // LDA #$00  STA $0314
                        0xA9, 0xC1, 0x8D, 0x15, 0x03,       // LDA #$C1  STA $0315
                        0xA9, lo, 0x8D, 0x12, 0xD0,         // LDA #lo   STA $D012
                        0xAD, 0x11, 0xD0, 0x29, 0x7F,       // LDA $D011 AND #$7F
                        0x09, hi, 0x8D, 0x11, 0xD0,         // ORA #hi   STA $D011
                        0xA9, 0x01, 0x8D, 0x19, 0xD0,       // LDA #$01  STA $D019: an old latch goes
                        0x8D, 0x1A, 0xD0,                   // STA $D01A
                        0x58,                               // CLI
                        0x4C, 0x2B, 0xC0});                 // JMP *
    place(c64, 0xC100, {0xAE, 0x00, 0xC2,                   // LDX $C200
                        0xAD, 0x12, 0xD0, 0x9D, 0x01, 0xC2, // LDA $D012 STA $C201,X
                        0xAD, 0x11, 0xD0, 0x9D, 0x11, 0xC2, // LDA $D011 STA $C211,X
                        0xEE, 0x00, 0xC2,                   // INC $C200
                        0xA9, 0x01, 0x8D, 0x19, 0xD0,       // LDA #$01  STA $D019
                        0x4C, 0x81, 0xEA});                 // JMP $EA81
}

TEST(C64Raster, TheRasterInterruptComesOncePerFrameOnItsLineThroughTheKernalVector)
{
    for (int line : {100, 300}) {
        C64 c64;
        installRasterInterrupt(c64, line);
        c64.sys(0xC000);
        c64.runFrames(3);
        ASSERT_FALSE(c64.stopped()) << c64.stopReason();
        ASSERT_EQ(c64.ram(0xC200), 3) << line;
        for (int i = 0; i < 3; ++i) {
            const int seen = c64.ram(static_cast<std::uint16_t>(0xC201 + i)) |
                             (c64.ram(static_cast<std::uint16_t>(0xC211 + i)) & 0x80) << 1;
            EXPECT_EQ(seen, line) << i;
        }
        EXPECT_EQ(c64.cia1().interruptMask(), 0);
        EXPECT_EQ(c64.peek(0xD019) & 0x81, 0);   // acknowledged
        EXPECT_EQ(c64.vic().rasterCompare(), line);
    }
}

TEST(C64Raster, BadLinesTakeFortyToFortyThreeCyclesEachFromTheProcessor)
{
    // A counting loop of 11 cycles a turn (16 when the low byte wraps), interrupts masked.
    auto turnsInAFrame = [](std::uint8_t d011) {
        C64 c64;
        c64.poke(0xD011, d011);
        place(c64, 0xC000, {0x78,                 // SEI
                            0xE6, 0xFB,           // INC $FB
                            0xD0, 0x02,           // BNE +2
                            0xE6, 0xFC,           // INC $FC
                            0x4C, 0x01, 0xC0});   // JMP
        c64.sys(0xC000);
        c64.runFrames(1);
        return c64.ram(0xFB) | c64.ram(0xFC) << 8;
    };
    const int blank = turnsInAFrame(0x0B), shown = turnsInAFrame(0x1B);
    // 25 bad lines of 40 cycles of matrix fetch, and up to 3 more when BA goes low while the
    // loop reads: 1000 to 1075 cycles, 91 to 98 turns fewer, give or take a turn.
    EXPECT_GE(blank - shown, 89);
    EXPECT_LE(blank - shown, 99);
}

// Stores back to back (a write in every fourth cycle): on a bad line BA goes low in cycle 12,
// the processor stops on its next read and gets the bus back in cycle 55, so no store lands in
// the matrix fetches' cycles 15-54 and the first after them lands in 56-58, the rest of its
// instruction done; elsewhere the stores come four cycles apart.
TEST(C64Raster, OnABadLineTheProcessorStopsAtItsNextReadAndGoesOnInCycle55)
{
    C64 c64;
    std::vector<std::uint8_t> code = {0x78};   // SEI
    for (int i = 0; i < 300; ++i)
        code.insert(code.end(), {0x8D, 0x20, 0xD0});   // STA $D020
    code.insert(code.end(), {0x4C, 0x01, 0xC0});       // JMP $C001
    std::uint16_t at = 0xC000;
    for (std::uint8_t b : code)
        c64.setRam(at++, b);
    std::vector<machine::VicWrite> log;
    c64.recordVicWrites(&log);
    c64.sys(0xC000);
    c64.runFrames(2);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    auto badLine = [](int line) { return line >= 0x30 && line <= 0xF7 && (line & 7) == 3; };   // YSCROLL 3
    int badLines = 0, apart = 0;
    for (std::size_t i = 1; i < log.size(); ++i) {
        const machine::VicWrite& w = log[i];
        const machine::VicWrite& before = log[i - 1];
        if (badLine(w.line)) {
            EXPECT_FALSE(w.cycle >= 15 && w.cycle <= 54) << "line " << w.line << " cycle " << w.cycle;
            if (before.line == w.line && before.cycle <= 14 && w.cycle >= 55) {
                ++badLines;
                EXPECT_GE(w.cycle, 56);
                EXPECT_LE(w.cycle, 58);
            }
        } else if (w.at - before.at == 4) {
            ++apart;
        }
    }
    EXPECT_GE(badLines, 40);    // 25 a frame, the first frame's less the start
    EXPECT_GE(apart, 8800);     // nearly every store of two frames (39,312 cycles) elsewhere
}

TEST(C64Raster, UnacknowledgedTheLatchReadsSetAndHoldsTheLine)
{
    NoMemory memory;
    machine::Vic vic(memory);
    vic.write(machine::vicreg::Raster, 10);
    for (int i = 0; i < 11 * machine::kCyclesPerLine; ++i)
        vic.tick();
    EXPECT_EQ(vic.read(machine::vicreg::IrqStatus), 0x71);   // latched, not enabled
    EXPECT_FALSE(vic.irqActive());
    vic.write(machine::vicreg::IrqEnable, 1);
    EXPECT_EQ(vic.read(machine::vicreg::IrqStatus), 0xF1);
    EXPECT_TRUE(vic.irqActive());
    vic.write(machine::vicreg::IrqStatus, 1);
    EXPECT_FALSE(vic.irqActive());
}

TEST(C64Kernal, TheSixtyHertzInterruptRunsTheJiffyClock)
{
    C64 c64;
    place(c64, 0xC000, {0x4C, 0x00, 0xC0});   // JMP *
    c64.sys(0xC000);
    c64.runFrames(50);   // one second of PAL frames
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    const int jiffies = c64.ram(0xA2) | c64.ram(0xA1) << 8;
    EXPECT_GE(jiffies, 59);
    EXPECT_LE(jiffies, 60);
}

struct KeyWait {
    const char* what;
    std::vector<std::uint8_t> code;   // at $C000, stores what it read in $C100 when it returns
    bool returnsAfterSpace;
    int stored;   // what it leaves in $C100
};

TEST(C64Kernal, AProgramWaitsForSpaceThroughGetinScnkeyOrTheMatrix)
{
    const KeyWait cases[] = {
        {"GETIN with the KERNAL's interrupt",
         {0x20, 0xE4, 0xFF, 0xF0, 0xFB, 0x8D, 0x00, 0xC1, 0x60}, true, 0x20},
        {"GETIN with interrupts masked never sees the key, as on the machine",
         {0x78, 0x20, 0xE4, 0xFF, 0xF0, 0xFB, 0x8D, 0x00, 0xC1, 0x58, 0x60}, false, 0xFF},
        {"SCNKEY then GETIN with interrupts masked",
         {0x78, 0x20, 0x9F, 0xFF, 0x20, 0xE4, 0xFF, 0xF0, 0xF8, 0x8D, 0x00, 0xC1, 0x58, 0x60}, true, 0x20},
        {"the matrix through CIA 1",
         {0x78, 0xA9, 0x7F, 0x8D, 0x00, 0xDC, 0xAD, 0x01, 0xDC, 0x29, 0x10, 0xD0, 0xF9, 0x8D, 0x00, 0xC1, 0x58, 0x60},
         true, 0x00},
    };
    for (const KeyWait& k : cases) {
        C64 c64;
        for (std::size_t i = 0; i < k.code.size(); ++i)
            c64.setRam(static_cast<std::uint16_t>(0xC000 + i), k.code[i]);
        c64.setRam(0xC100, 0xFF);
        c64.sys(0xC000);
        c64.runFrames(3);
        EXPECT_FALSE(c64.returned()) << k.what;
        c64.pressSpace();
        c64.runFrames(3);
        EXPECT_EQ(c64.returned(), k.returnsAfterSpace) << k.what;
        EXPECT_FALSE(c64.stopped()) << k.what << ": " << c64.stopReason();
        EXPECT_EQ(c64.ram(0xC100), k.stored) << k.what;
        if (k.returnsAfterSpace) {
            EXPECT_FALSE(c64.state().interruptsMasked) << k.what;
        }
    }
}

TEST(C64Kernal, GetinReturnsZeroUntilSpaceThenSpaceOnce)
{
    C64 c64;
    // Collect GETIN's answers for three frames: each loop stores A at ($FB) and moves on.
    place(c64, 0xC000, {0x20, 0xE4, 0xFF,   // JSR GETIN
                        0xF0, 0xFB,         // BEQ (until a key)
                        0x8D, 0x00, 0xC1,   // STA $C100
                        0x20, 0xE4, 0xFF,   // JSR GETIN: the buffer is empty again
                        0x8D, 0x01, 0xC1,   // STA $C101
                        0x60});
    c64.setRam(0xC101, 0xFF);
    c64.sys(0xC000);
    c64.runFrames(2);
    c64.pressSpace();
    c64.runFrames(2);
    ASSERT_TRUE(c64.returned());
    EXPECT_EQ(c64.ram(0xC100), 0x20);
    EXPECT_EQ(c64.ram(0xC101), 0x00);
    EXPECT_EQ(c64.ram(0xCB), 7 * 8 + 4);   // SCNKEY's matrix code of the key down
}

} // namespace
