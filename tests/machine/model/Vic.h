#pragma once
// The VIC-II of a PAL machine as the tests need it: registers $D000-$D02E (mirrored every 64
// bytes up to $D3FF), a raster counter of 312 lines of 63 cycles, the raster interrupt, and a
// renderer of the visible 320 x 200 as palette indices 0-15 in the five documented modes
// (hires and multicolour text and bitmap, extended background colour text; the three invalid
// modes show black).
//
// The video counters follow the chip (VC, VCBASE, RC, display and idle state, the bad line
// condition from YSCROLL, checked on every cycle), so a program that forces a bad line on every
// raster line by its $D011 writes gets what the chip shows. Within a line, as on the chip:
//   cycle 0      the raster counter moves on ($D012 reads the new line), the raster interrupt
//   cycle 12-54  a bad line condition pulls BA low (ba()): the processor stops on its next
//                read and gets the bus back in cycle 55
//   cycle 14     VC from VCBASE; RC to 0 when the condition holds now
//   cycle 15     the mode and colour registers this line is drawn with are taken
//   cycle 15-54  one matrix fetch a cycle (column cycle - 15) once BA is low; in the first three
//                cycles after BA went low the bus is still the processor's, and the fetch reads
//                kOpenBusMatrix and kOpenBusColour (a bad line that starts late: the FLI bug)
//   cycle 55     the line is drawn from the fetched row and the bitmap or glyphs
//   cycle 58     RC and VCBASE move on
// A write by the processor in a cycle is seen from the next cycle on.
//
// Not modelled: sprites, collisions, light pen, the border's horizontal open-border tricks,
// the raster interrupt raised by writing a compare value equal to the current line.

#include <array>
#include <cstdint>

namespace machine {

constexpr int kCyclesPerLine = 63;
constexpr int kLinesPerFrame = 312;
constexpr int kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kFirstVisibleLine = 0x33;   // the first line of the 25-row window
constexpr int kBusBackCycle = 55;         // the first cycle the processor has after a bad line
constexpr std::uint8_t kOpenBusMatrix = 0xFF, kOpenBusColour = 0x08;

using Screen = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// What the VIC-II sees: 16 KiB of its bank (where the character ROM shadows RAM in banks 0
// and 2) and the colour nybbles.
class VicMemory {
public:
    virtual ~VicMemory() = default;
    virtual std::uint8_t vicRead(std::uint16_t address14) const = 0;
    virtual std::uint8_t colourNybble(std::uint16_t index) const = 0;
};

namespace vicreg {
constexpr int Control1 = 0x11, Raster = 0x12, Control2 = 0x16, Memory = 0x18, IrqStatus = 0x19,
              IrqEnable = 0x1A, Border = 0x20, Background0 = 0x21, Background1 = 0x22,
              Background2 = 0x23, Background3 = 0x24, Last = 0x2E;
}

class Vic {
public:
    explicit Vic(const VicMemory& memory) : memory_(memory) {}

    std::uint8_t read(std::uint8_t reg) const;
    void write(std::uint8_t reg, std::uint8_t value);
    // The register as written, without the bits that read back as 1 or the raster's bit 8.
    std::uint8_t reg(int index) const { return regs_[static_cast<std::size_t>(index)]; }
    void setReg(int index, std::uint8_t value) { regs_[static_cast<std::size_t>(index)] = value; }

    // Advances one cycle: the raster moves on after cycle 62; the line events happen on their cycles.
    void tick();
    int rasterLine() const { return line_; }
    int cycleInLine() const { return cycle_; }
    int rasterCompare() const { return ((regs_[vicreg::Control1] & 0x80) << 1) | regs_[vicreg::Raster]; }
    bool irqActive() const { return (irqLatch_ & regs_[vicreg::IrqEnable] & 0x0F) != 0; }
    // BA low in the cycle last run: the processor may not read in it.
    bool ba() const { return baLow_; }
    // The line and cycle last run.
    int lastLine() const { return lastLine_; }
    int lastCycle() const { return lastCycle_; }
    std::uint8_t irqLatch() const { return irqLatch_; }

    // The last picture drawn, line by line as the raster passed.
    const Screen& screen() const { return screen_; }
    std::uint8_t pixel(int x, int y) const { return screen_[static_cast<std::size_t>(y * kScreenWidth + x)]; }
    std::uint8_t borderColour() const { return regs_[vicreg::Border] & 0x0F; }
    // One whole frame drawn from the registers as they stand, with no processor (renderer tests).
    void renderStill();

private:
    void startLine();
    void matrixFetch();        // cycles 15-54
    void endDisplayLine();     // cycle 58: RC and VCBASE move on
    bool badLine() const;
    void drawLine(int y);

    const VicMemory& memory_;
    std::array<std::uint8_t, 0x40> regs_{};
    std::uint8_t irqLatch_ = 0;
    int line_ = 0, cycle_ = 0, lastLine_ = 0, lastCycle_ = 0;
    int raster_ = 0;            // what $D012 and $D011 bit 7 read
    int baSince_ = -1;          // the cycle of this line BA went low, -1 while high
    bool baLow_ = false;
    bool denSeen_ = false, display_ = false, lineDisplay_ = false, verticalBorder_ = true;
    std::array<std::uint8_t, 0x40> lineRegs_{};   // the registers as taken at cycle 15
    std::uint16_t vc_ = 0, vcBase_ = 0;
    std::uint8_t rc_ = 7;   // idle after the last row of a frame, as at the READY prompt
    std::array<std::uint8_t, 40> matrix_{}, colours_{};
    Screen screen_{};
};

} // namespace machine
