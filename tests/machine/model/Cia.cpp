#include "machine/model/Cia.h"

namespace machine {

namespace {
constexpr std::uint8_t kStart = 0x01, kOneShot = 0x08, kForceLoad = 0x10;
constexpr std::uint8_t kTimerA = 0x01, kTimerB = 0x02;
}

std::uint8_t Cia::read(int reg, bool sideEffects)
{
    switch (reg & 0x0F) {
    case ciareg::PortA: return pra_;
    case ciareg::PortB: return prb_;
    case ciareg::DirA: return ddra_;
    case ciareg::DirB: return ddrb_;
    case ciareg::TimerALo: return static_cast<std::uint8_t>(timerA_);
    case ciareg::TimerAHi: return static_cast<std::uint8_t>(timerA_ >> 8);
    case ciareg::TimerBLo: return static_cast<std::uint8_t>(timerB_);
    case ciareg::TimerBHi: return static_cast<std::uint8_t>(timerB_ >> 8);
    case ciareg::Interrupt: {
        const std::uint8_t v = static_cast<std::uint8_t>(flags_ | (interruptActive() ? 0x80 : 0));
        if (sideEffects)
            flags_ = 0;
        return v;
    }
    case ciareg::ControlA: return cra_ & static_cast<std::uint8_t>(~kForceLoad);
    case ciareg::ControlB: return crb_ & static_cast<std::uint8_t>(~kForceLoad);
    default: return 0;   // time of day and serial register: not modelled
    }
}

void Cia::write(int reg, std::uint8_t value)
{
    switch (reg & 0x0F) {
    case ciareg::PortA: pra_ = value; break;
    case ciareg::PortB: prb_ = value; break;
    case ciareg::DirA: ddra_ = value; break;
    case ciareg::DirB: ddrb_ = value; break;
    case ciareg::TimerALo: latchA_ = static_cast<std::uint16_t>((latchA_ & 0xFF00) | value); break;
    case ciareg::TimerAHi:
        latchA_ = static_cast<std::uint16_t>((latchA_ & 0x00FF) | value << 8);
        if (!(cra_ & kStart))
            timerA_ = latchA_;   // a stopped timer takes the new latch at once
        break;
    case ciareg::TimerBLo: latchB_ = static_cast<std::uint16_t>((latchB_ & 0xFF00) | value); break;
    case ciareg::TimerBHi:
        latchB_ = static_cast<std::uint16_t>((latchB_ & 0x00FF) | value << 8);
        if (!(crb_ & kStart))
            timerB_ = latchB_;
        break;
    case ciareg::Interrupt:
        // Bit 7 says whether the 1 bits set or clear mask bits.
        if (value & 0x80)
            mask_ |= value & 0x1F;
        else
            mask_ &= static_cast<std::uint8_t>(~value & 0x1F);
        break;
    case ciareg::ControlA:
        cra_ = value;
        if (value & kForceLoad)
            timerA_ = latchA_;
        break;
    case ciareg::ControlB:
        crb_ = value;
        if (value & kForceLoad)
            timerB_ = latchB_;
        break;
    default: break;
    }
}

bool Cia::countDown(std::uint16_t& counter, std::uint16_t latch, std::uint8_t& control, std::uint8_t flag)
{
    if (!(control & kStart))
        return false;
    if (counter == 0) {
        flags_ |= flag;
        counter = latch;
        if (control & kOneShot)
            control &= static_cast<std::uint8_t>(~kStart);
        return true;
    }
    --counter;
    return false;
}

void Cia::tick()
{
    const bool underflowA = countDown(timerA_, latchA_, cra_, kTimerA);
    const int modeB = (crb_ >> 5) & 3;   // 0: cycles, 2: timer A underflows; the CNT modes count nothing
    if (modeB == 0 || (modeB == 2 && underflowA))
        countDown(timerB_, latchB_, crb_, kTimerB);
}

} // namespace machine
