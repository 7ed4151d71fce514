#pragma once
// An NMOS 6502 core for the tests: the 151 documented opcodes with their cycle counts (page
// crossings and taken branches included), IRQ, NMI, BRK and RTI. An instruction runs at once,
// but says for each bus access which of its cycles makes it (accessCycle) and which of its
// cycles write (writeCycles), so the machine can run the chips up to an access and hold the
// processor on read cycles. The dummy reads and writes of the real chip are not made.
//
// Decimal mode follows the NMOS chip: ADC sets C from the decimal result, Z from the binary
// sum, N and V from the sum after the low digit is adjusted and before the high digit is;
// SBC sets every flag as the binary subtraction does and only the accumulator is decimal.
//
// An undocumented opcode stops the core ("jammed") at its address, so a program that strays
// into data or into an area the model does not answer is reported instead of run on.

#include <cstdint>

namespace machine {

class Bus {
public:
    virtual ~Bus() = default;
    virtual std::uint8_t read(std::uint16_t address) = 0;
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;
};

namespace flag {
constexpr std::uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, U = 0x20, V = 0x40, N = 0x80;
}

constexpr std::uint16_t kNmiVector = 0xFFFA, kResetVector = 0xFFFC, kIrqVector = 0xFFFE;
constexpr int kInterruptCycles = 7;

class Cpu6502 {
public:
    explicit Cpu6502(Bus& bus) : bus_(bus) {}

    // The status register always holds U; B exists only in the copies pushed on the stack.
    std::uint8_t a = 0, x = 0, y = 0, s = 0xFD, p = flag::U | flag::I;
    std::uint16_t pc = 0;

    // PC from the reset vector, interrupts off, the stack pointer where the chip leaves it.
    void reset();
    // One instruction, or the entry into a pending interrupt; the cycles it took (0 when jammed).
    int step();
    // The IRQ input is a level (active while any source holds it); NMI is an edge.
    void setIrqLine(bool active) { irqLine_ = active; }
    void triggerNmi() { nmiPending_ = true; }

    // An interrupt will be taken before the next instruction.
    bool interruptDue() const { return nmiPending_ || (irqLine_ && !(p & flag::I)); }
    bool jammed() const { return jammed_; }
    std::uint16_t jamAddress() const { return jamAddress_; }
    std::uint64_t cycles() const { return cycles_; }
    // During step(): the cycle of the instruction (0 the opcode fetch) that makes the bus access
    // now being made; a load's or a store's data access is its last cycle.
    int accessCycle() const { return accessCycle_; }
    // During step(): bit k set when cycle k of the instruction (or interrupt entry) writes.
    std::uint8_t writeCycles() const { return writeCycles_; }
    void addCycles(int n) { cycles_ += static_cast<std::uint64_t>(n); }

    // Stack and flag helpers the machine's native KERNAL answers use.
    void push(std::uint8_t v);
    std::uint8_t pull();
    void setNZ(std::uint8_t v);
    void setFlag(std::uint8_t mask, bool on) { p = on ? (p | mask) : (p & ~mask); }
    void returnFromSubroutine();

private:
    std::uint8_t fetch()
    {
        const std::uint8_t v = bus_.read(pc++);
        ++accessCycle_;
        return v;
    }
    std::uint16_t fetch16();
    std::uint16_t read16ZeroPage(std::uint8_t zp);
    void interrupt(std::uint16_t vector, bool fromBrk);
    void adc(std::uint8_t m);
    void sbc(std::uint8_t m);
    void compare(std::uint8_t reg, std::uint8_t m);
    std::uint8_t shift(int op, std::uint8_t v);

    Bus& bus_;
    bool irqLine_ = false, nmiPending_ = false, jammed_ = false;
    std::uint16_t jamAddress_ = 0;
    std::uint64_t cycles_ = 0;
    int accessCycle_ = 0;
    std::uint8_t writeCycles_ = 0;
};

} // namespace machine
