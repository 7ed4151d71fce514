#pragma once
// A 6526 CIA as far as the tests need one: the two ports with their direction registers, timers
// A and B (continuous or one-shot, counting cycles; B may count A's underflows) and the
// interrupt control register. Not modelled: the time-of-day clock, the serial shift register,
// the timers' PB6/PB7 outputs and the one-cycle delays of the real chip.

#include <cstdint>

namespace machine {

namespace ciareg {
constexpr int PortA = 0x0, PortB = 0x1, DirA = 0x2, DirB = 0x3, TimerALo = 0x4, TimerAHi = 0x5,
              TimerBLo = 0x6, TimerBHi = 0x7, Interrupt = 0xD, ControlA = 0xE, ControlB = 0xF;
}

class Cia {
public:
    // The ports are read by the machine (it knows what hangs on them); these are the outputs.
    std::uint8_t portA() const { return pra_; }
    std::uint8_t portB() const { return prb_; }
    std::uint8_t dirA() const { return ddra_; }
    std::uint8_t dirB() const { return ddrb_; }
    // A port's lines: driven bits from the register, the others pulled up.
    std::uint8_t linesA() const { return static_cast<std::uint8_t>(pra_ | ~ddra_); }
    std::uint8_t linesB() const { return static_cast<std::uint8_t>(prb_ | ~ddrb_); }

    // The registers other than the two ports; reading $xD acknowledges what it reports.
    std::uint8_t read(int reg, bool sideEffects);
    void write(int reg, std::uint8_t value);
    void tick();

    // The sources enabled in the interrupt mask (bit 0 timer A, bit 1 timer B, ... bit 4 FLAG).
    std::uint8_t interruptMask() const { return mask_; }
    std::uint8_t interruptFlags() const { return flags_; }
    bool interruptActive() const { return (flags_ & mask_) != 0; }
    bool timerARunning() const { return (cra_ & 0x01) != 0; }
    std::uint16_t timerALatch() const { return latchA_; }

private:
    bool countDown(std::uint16_t& counter, std::uint16_t latch, std::uint8_t& control, std::uint8_t flag);

    std::uint8_t pra_ = 0, prb_ = 0, ddra_ = 0, ddrb_ = 0;
    std::uint16_t timerA_ = 0xFFFF, latchA_ = 0xFFFF, timerB_ = 0xFFFF, latchB_ = 0xFFFF;
    std::uint8_t cra_ = 0, crb_ = 0, mask_ = 0, flags_ = 0;
};

} // namespace machine
