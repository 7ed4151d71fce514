#pragma once
// The VIC-II of a PAL machine as the tests need it: registers $D000-$D02E (mirrored every 64
// bytes up to $D3FF), a raster counter of 312 lines of 63 cycles, the raster interrupt, and a
// renderer of the visible 320 x 200 as palette indices 0-15 in the five documented modes
// (hires and multicolour text and bitmap, extended background colour text; the three invalid
// modes show black).
//
// A raster line is drawn from the registers as they are at its fetch cycle, after the
// instruction that reaches that cycle has finished. The video counters follow the chip (VC,
// VCBASE, RC, display and idle state, bad line condition from YSCROLL) so a program that
// forces a bad line on every raster line gets what the chip shows. A bad line takes
// kBadLineCycles from the processor (the three cycles of warning before it are not modelled).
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
constexpr int kBadLineCycles = 40;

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
    // The cycles a bad line took from the processor since the last call.
    int takeStolenCycles() { const int n = stolen_; stolen_ = 0; return n; }
    std::uint8_t irqLatch() const { return irqLatch_; }

    // The last picture drawn, line by line as the raster passed.
    const Screen& screen() const { return screen_; }
    std::uint8_t pixel(int x, int y) const { return screen_[static_cast<std::size_t>(y * kScreenWidth + x)]; }
    std::uint8_t borderColour() const { return regs_[vicreg::Border] & 0x0F; }
    // One whole frame drawn from the registers as they stand, with no processor (renderer tests).
    void renderStill();

private:
    void startLine();
    void startDisplayLine();   // cycle 14: VC from VCBASE, RC reset on a bad line
    void fetchAndDraw();       // cycle 15: the matrix fetch of a bad line, then this line's pixels
    void endDisplayLine();     // cycle 58: RC and VCBASE move on
    bool badLine() const;
    void drawLine(int y);

    const VicMemory& memory_;
    std::array<std::uint8_t, 0x40> regs_{};
    std::uint8_t irqLatch_ = 0;
    int line_ = 0, cycle_ = 0, stolen_ = 0;
    bool denSeen_ = false, display_ = false, verticalBorder_ = true;
    std::uint16_t vc_ = 0, vcBase_ = 0;
    std::uint8_t rc_ = 0;
    std::array<std::uint8_t, 40> matrix_{}, colours_{};
    Screen screen_{};
};

} // namespace machine
