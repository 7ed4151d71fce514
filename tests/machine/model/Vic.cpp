#include "machine/model/Vic.h"

namespace machine {

namespace {

constexpr int kFirstBaCycle = 12, kLastBaCycle = 54;
constexpr int kStartDisplayCycle = 14;
constexpr int kFetchCycle = 15;
constexpr int kDrawCycle = 55;
constexpr int kEndDisplayCycle = 58;
constexpr int kBusHandOver = 3;   // cycles from BA low until the VIC-II has the bus
constexpr int kFirstBadLine = 0x30, kLastBadLine = 0xF7;
constexpr std::uint8_t kDen = 0x10, kRsel = 0x08, kBmm = 0x20, kEcm = 0x40, kMcm = 0x10, kCsel = 0x08;
constexpr std::uint16_t kIdleFetch = 0x3FFF;
constexpr std::uint16_t kEcmAddressBits = 0x0600;   // ECM holds address lines 9 and 10 low

} // namespace

std::uint8_t Vic::read(std::uint8_t reg) const
{
    reg &= 0x3F;
    const std::uint8_t v = regs_[reg];
    switch (reg) {
    case vicreg::Control1: return static_cast<std::uint8_t>((v & 0x7F) | ((raster_ & 0x100) >> 1));
    case vicreg::Raster: return static_cast<std::uint8_t>(raster_);
    case vicreg::Control2: return v | 0xC0;
    case vicreg::Memory: return v | 0x01;
    case vicreg::IrqStatus: return static_cast<std::uint8_t>(irqLatch_ | 0x70 | (irqActive() ? 0x80 : 0));
    case vicreg::IrqEnable: return v | 0xF0;
    case 0x1E:
    case 0x1F: return 0;   // no sprites, so no collisions
    default: break;
    }
    if (reg >= vicreg::Border && reg <= vicreg::Last)
        return v | 0xF0;
    if (reg > vicreg::Last)
        return 0xFF;
    return v;
}

void Vic::write(std::uint8_t reg, std::uint8_t value)
{
    reg &= 0x3F;
    if (reg == vicreg::IrqStatus) {
        irqLatch_ &= static_cast<std::uint8_t>(~value & 0x0F);   // a 1 acknowledges
        return;
    }
    if (reg == 0x1E || reg == 0x1F || reg > vicreg::Last)
        return;
    regs_[reg] = value;
}

void Vic::tick()
{
    lastLine_ = line_;
    lastCycle_ = cycle_;
    if (cycle_ == 0)
        startLine();
    if (line_ == kFirstBadLine && (regs_[vicreg::Control1] & kDen))
        denSeen_ = true;
    const bool bad = badLine();
    if (bad)
        display_ = true;   // idle to display as soon as the condition holds
    if (cycle_ == kStartDisplayCycle) {
        vc_ = vcBase_;
        if (bad)
            rc_ = 0;
    }
    if (cycle_ >= kFirstBaCycle && cycle_ <= kLastBaCycle && bad && baSince_ < 0)
        baSince_ = cycle_;
    baLow_ = baSince_ >= 0 && cycle_ <= kLastBaCycle;
    if (cycle_ == kFetchCycle) {
        lineRegs_ = regs_;
        lineDisplay_ = display_;
    }
    if (cycle_ >= kFetchCycle && cycle_ <= kLastBaCycle && baSince_ >= 0)
        matrixFetch();
    if (cycle_ == kDrawCycle) {
        const int y = line_ - kFirstVisibleLine;
        if (y >= 0 && y < kScreenHeight)
            drawLine(y);
        if (lineDisplay_)
            vc_ = static_cast<std::uint16_t>((vc_ + 40) & 0x3FF);
    }
    if (cycle_ == kEndDisplayCycle)
        endDisplayLine();
    if (++cycle_ == kCyclesPerLine) {
        cycle_ = 0;
        baSince_ = -1;
        if (++line_ == kLinesPerFrame)
            line_ = 0;
    }
}

void Vic::renderStill()
{
    line_ = 0;
    cycle_ = 0;
    for (int i = 0; i < kCyclesPerFrame; ++i)
        tick();
}

bool Vic::badLine() const
{
    const std::uint8_t c1 = regs_[vicreg::Control1];
    return denSeen_ && line_ >= kFirstBadLine && line_ <= kLastBadLine && (line_ & 7) == (c1 & 7);
}

void Vic::startLine()
{
    const std::uint8_t c1 = regs_[vicreg::Control1];
    raster_ = line_;
    if (line_ == 0) {
        vcBase_ = 0;
        denSeen_ = false;
    }
    if (line_ == rasterCompare())
        irqLatch_ |= 0x01;
    // The vertical border flip-flop: 25 rows span lines 51-250, 24 rows lines 55-246.
    const int top = (c1 & kRsel) ? 51 : 55;
    const int bottom = (c1 & kRsel) ? 251 : 247;
    if (line_ == bottom)
        verticalBorder_ = true;
    if (line_ == top && (c1 & kDen))
        verticalBorder_ = false;
}

void Vic::matrixFetch()
{
    const int column = cycle_ - kFetchCycle;
    std::uint8_t code = kOpenBusMatrix, colour = kOpenBusColour;
    if (cycle_ >= baSince_ + kBusHandOver) {
        const std::uint16_t matrix = static_cast<std::uint16_t>((regs_[vicreg::Memory] & 0xF0) << 6);
        const std::uint16_t at = static_cast<std::uint16_t>((vc_ + column) & 0x3FF);
        code = memory_.vicRead(static_cast<std::uint16_t>(matrix | at));
        colour = memory_.colourNybble(at);
    }
    matrix_[static_cast<std::size_t>(column)] = code;
    colours_[static_cast<std::size_t>(column)] = colour;
}

void Vic::endDisplayLine()
{
    if (rc_ == 7) {
        vcBase_ = vc_;
        if (!badLine())
            display_ = false;
    }
    if (display_)
        rc_ = static_cast<std::uint8_t>((rc_ + 1) & 7);
}

void Vic::drawLine(int y)
{
    std::uint8_t* out = &screen_[static_cast<std::size_t>(y * kScreenWidth)];
    const std::array<std::uint8_t, 0x40>& regs = lineRegs_;   // as taken at the fetch cycle
    const std::uint8_t border = regs[vicreg::Border] & 0x0F;
    if (verticalBorder_) {
        for (int x = 0; x < kScreenWidth; ++x)
            out[x] = border;
        return;
    }
    const std::uint8_t c1 = regs[vicreg::Control1], c2 = regs[vicreg::Control2], mem = regs[vicreg::Memory];
    const bool ecm = c1 & kEcm, bmm = c1 & kBmm, mcm = c2 & kMcm;
    const std::uint8_t bg[4] = {static_cast<std::uint8_t>(regs[vicreg::Background0] & 0x0F),
                                static_cast<std::uint8_t>(regs[vicreg::Background1] & 0x0F),
                                static_cast<std::uint8_t>(regs[vicreg::Background2] & 0x0F),
                                static_cast<std::uint8_t>(regs[vicreg::Background3] & 0x0F)};
    const std::uint16_t charBase = static_cast<std::uint16_t>((mem & 0x0E) << 10);
    const std::uint16_t bitmapBase = static_cast<std::uint16_t>((mem & 0x08) << 10);

    std::array<std::uint8_t, kScreenWidth> gfx{};
    for (int col = 0; col < 40; ++col) {
        const std::uint8_t c = lineDisplay_ ? matrix_[static_cast<std::size_t>(col)] : 0;
        const std::uint8_t colour = lineDisplay_ ? colours_[static_cast<std::size_t>(col)] : 0;
        std::uint16_t address = kIdleFetch;
        if (lineDisplay_)
            address = bmm ? static_cast<std::uint16_t>(bitmapBase | ((vc_ + col) & 0x3FF) << 3 | rc_)
                          : static_cast<std::uint16_t>(charBase | c << 3 | rc_);
        if (ecm)
            address &= static_cast<std::uint16_t>(~kEcmAddressBits);
        const std::uint8_t g = memory_.vicRead(address & 0x3FFF);
        std::uint8_t* px = &gfx[static_cast<std::size_t>(col * 8)];
        const bool multicolour = mcm && (bmm || (colour & 0x08));
        if (ecm && (bmm || mcm)) {
            for (int i = 0; i < 8; ++i)
                px[i] = 0;   // the invalid modes show black
        } else if (multicolour) {
            const std::uint8_t pair[4] = {bg[0], bmm ? static_cast<std::uint8_t>(c >> 4) : bg[1],
                                          bmm ? static_cast<std::uint8_t>(c & 0x0F) : bg[2],
                                          bmm ? colour : static_cast<std::uint8_t>(colour & 0x07)};
            for (int i = 0; i < 4; ++i)
                px[2 * i] = px[2 * i + 1] = pair[(g >> (6 - 2 * i)) & 3];
        } else {
            std::uint8_t on = colour, off = bg[0];
            if (bmm) {
                on = static_cast<std::uint8_t>(c >> 4);
                off = static_cast<std::uint8_t>(c & 0x0F);
            } else if (ecm) {
                off = bg[c >> 6];
            } else if (mcm) {
                on = colour & 0x07;
            }
            for (int i = 0; i < 8; ++i)
                px[i] = (g & (0x80 >> i)) ? on : off;
        }
    }
    const int xscroll = c2 & 7;
    const bool narrow = !(c2 & kCsel);   // 38 columns: 7 pixels of border left, 9 right
    for (int x = 0; x < kScreenWidth; ++x) {
        if (narrow && (x < 7 || x >= kScreenWidth - 9))
            out[x] = border;
        else
            out[x] = x < xscroll ? bg[0] : gfx[static_cast<std::size_t>(x - xscroll)];
    }
}

} // namespace machine
