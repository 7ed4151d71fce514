// The 6502 core against the chip's documented behaviour: every documented opcode and its cycles
// (with and without a page crossing), flags, NMOS decimal mode, interrupts and the JMP ($xxFF) wrap.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "machine/model/Cpu6502.h"

namespace {

using machine::Cpu6502;
namespace flag = machine::flag;

class FlatBus : public machine::Bus {
public:
    std::array<std::uint8_t, 0x10000> m{};
    std::uint8_t read(std::uint16_t a) override { return m[a]; }
    void write(std::uint16_t a, std::uint8_t v) override { m[a] = v; }
};

enum Mode { Imp, Acc, Imm, Zp, Zpx, Zpy, Abs, Abx, Aby, Ind, Izx, Izy, Rel };

struct Documented {
    std::uint8_t opcode;
    const char* name;
    Mode mode;
    int cycles;
    int crossCycles;   // cycles when the indexed address crosses a page
};

// From the public opcode reference: all 151 documented opcodes.
const Documented kOpcodes[] = {
    {0x69, "ADC", Imm, 2, 2}, {0x65, "ADC", Zp, 3, 3}, {0x75, "ADC", Zpx, 4, 4}, {0x6D, "ADC", Abs, 4, 4},
    {0x7D, "ADC", Abx, 4, 5}, {0x79, "ADC", Aby, 4, 5}, {0x61, "ADC", Izx, 6, 6}, {0x71, "ADC", Izy, 5, 6},
    {0x29, "AND", Imm, 2, 2}, {0x25, "AND", Zp, 3, 3}, {0x35, "AND", Zpx, 4, 4}, {0x2D, "AND", Abs, 4, 4},
    {0x3D, "AND", Abx, 4, 5}, {0x39, "AND", Aby, 4, 5}, {0x21, "AND", Izx, 6, 6}, {0x31, "AND", Izy, 5, 6},
    {0x0A, "ASL", Acc, 2, 2}, {0x06, "ASL", Zp, 5, 5}, {0x16, "ASL", Zpx, 6, 6}, {0x0E, "ASL", Abs, 6, 6},
    {0x1E, "ASL", Abx, 7, 7},
    {0x90, "BCC", Rel, 2, 2}, {0xB0, "BCS", Rel, 2, 2}, {0xF0, "BEQ", Rel, 2, 2}, {0x30, "BMI", Rel, 2, 2},
    {0xD0, "BNE", Rel, 2, 2}, {0x10, "BPL", Rel, 2, 2}, {0x50, "BVC", Rel, 2, 2}, {0x70, "BVS", Rel, 2, 2},
    {0x24, "BIT", Zp, 3, 3}, {0x2C, "BIT", Abs, 4, 4}, {0x00, "BRK", Imp, 7, 7},
    {0x18, "CLC", Imp, 2, 2}, {0xD8, "CLD", Imp, 2, 2}, {0x58, "CLI", Imp, 2, 2}, {0xB8, "CLV", Imp, 2, 2},
    {0xC9, "CMP", Imm, 2, 2}, {0xC5, "CMP", Zp, 3, 3}, {0xD5, "CMP", Zpx, 4, 4}, {0xCD, "CMP", Abs, 4, 4},
    {0xDD, "CMP", Abx, 4, 5}, {0xD9, "CMP", Aby, 4, 5}, {0xC1, "CMP", Izx, 6, 6}, {0xD1, "CMP", Izy, 5, 6},
    {0xE0, "CPX", Imm, 2, 2}, {0xE4, "CPX", Zp, 3, 3}, {0xEC, "CPX", Abs, 4, 4},
    {0xC0, "CPY", Imm, 2, 2}, {0xC4, "CPY", Zp, 3, 3}, {0xCC, "CPY", Abs, 4, 4},
    {0xC6, "DEC", Zp, 5, 5}, {0xD6, "DEC", Zpx, 6, 6}, {0xCE, "DEC", Abs, 6, 6}, {0xDE, "DEC", Abx, 7, 7},
    {0xCA, "DEX", Imp, 2, 2}, {0x88, "DEY", Imp, 2, 2},
    {0x49, "EOR", Imm, 2, 2}, {0x45, "EOR", Zp, 3, 3}, {0x55, "EOR", Zpx, 4, 4}, {0x4D, "EOR", Abs, 4, 4},
    {0x5D, "EOR", Abx, 4, 5}, {0x59, "EOR", Aby, 4, 5}, {0x41, "EOR", Izx, 6, 6}, {0x51, "EOR", Izy, 5, 6},
    {0xE6, "INC", Zp, 5, 5}, {0xF6, "INC", Zpx, 6, 6}, {0xEE, "INC", Abs, 6, 6}, {0xFE, "INC", Abx, 7, 7},
    {0xE8, "INX", Imp, 2, 2}, {0xC8, "INY", Imp, 2, 2},
    {0x4C, "JMP", Abs, 3, 3}, {0x6C, "JMP", Ind, 5, 5}, {0x20, "JSR", Abs, 6, 6},
    {0xA9, "LDA", Imm, 2, 2}, {0xA5, "LDA", Zp, 3, 3}, {0xB5, "LDA", Zpx, 4, 4}, {0xAD, "LDA", Abs, 4, 4},
    {0xBD, "LDA", Abx, 4, 5}, {0xB9, "LDA", Aby, 4, 5}, {0xA1, "LDA", Izx, 6, 6}, {0xB1, "LDA", Izy, 5, 6},
    {0xA2, "LDX", Imm, 2, 2}, {0xA6, "LDX", Zp, 3, 3}, {0xB6, "LDX", Zpy, 4, 4}, {0xAE, "LDX", Abs, 4, 4},
    {0xBE, "LDX", Aby, 4, 5},
    {0xA0, "LDY", Imm, 2, 2}, {0xA4, "LDY", Zp, 3, 3}, {0xB4, "LDY", Zpx, 4, 4}, {0xAC, "LDY", Abs, 4, 4},
    {0xBC, "LDY", Abx, 4, 5},
    {0x4A, "LSR", Acc, 2, 2}, {0x46, "LSR", Zp, 5, 5}, {0x56, "LSR", Zpx, 6, 6}, {0x4E, "LSR", Abs, 6, 6},
    {0x5E, "LSR", Abx, 7, 7}, {0xEA, "NOP", Imp, 2, 2},
    {0x09, "ORA", Imm, 2, 2}, {0x05, "ORA", Zp, 3, 3}, {0x15, "ORA", Zpx, 4, 4}, {0x0D, "ORA", Abs, 4, 4},
    {0x1D, "ORA", Abx, 4, 5}, {0x19, "ORA", Aby, 4, 5}, {0x01, "ORA", Izx, 6, 6}, {0x11, "ORA", Izy, 5, 6},
    {0x48, "PHA", Imp, 3, 3}, {0x08, "PHP", Imp, 3, 3}, {0x68, "PLA", Imp, 4, 4}, {0x28, "PLP", Imp, 4, 4},
    {0x2A, "ROL", Acc, 2, 2}, {0x26, "ROL", Zp, 5, 5}, {0x36, "ROL", Zpx, 6, 6}, {0x2E, "ROL", Abs, 6, 6},
    {0x3E, "ROL", Abx, 7, 7},
    {0x6A, "ROR", Acc, 2, 2}, {0x66, "ROR", Zp, 5, 5}, {0x76, "ROR", Zpx, 6, 6}, {0x6E, "ROR", Abs, 6, 6},
    {0x7E, "ROR", Abx, 7, 7},
    {0x40, "RTI", Imp, 6, 6}, {0x60, "RTS", Imp, 6, 6},
    {0xE9, "SBC", Imm, 2, 2}, {0xE5, "SBC", Zp, 3, 3}, {0xF5, "SBC", Zpx, 4, 4}, {0xED, "SBC", Abs, 4, 4},
    {0xFD, "SBC", Abx, 4, 5}, {0xF9, "SBC", Aby, 4, 5}, {0xE1, "SBC", Izx, 6, 6}, {0xF1, "SBC", Izy, 5, 6},
    {0x38, "SEC", Imp, 2, 2}, {0xF8, "SED", Imp, 2, 2}, {0x78, "SEI", Imp, 2, 2},
    {0x85, "STA", Zp, 3, 3}, {0x95, "STA", Zpx, 4, 4}, {0x8D, "STA", Abs, 4, 4}, {0x9D, "STA", Abx, 5, 5},
    {0x99, "STA", Aby, 5, 5}, {0x81, "STA", Izx, 6, 6}, {0x91, "STA", Izy, 6, 6},
    {0x86, "STX", Zp, 3, 3}, {0x96, "STX", Zpy, 4, 4}, {0x8E, "STX", Abs, 4, 4},
    {0x84, "STY", Zp, 3, 3}, {0x94, "STY", Zpx, 4, 4}, {0x8C, "STY", Abs, 4, 4},
    {0xAA, "TAX", Imp, 2, 2}, {0xA8, "TAY", Imp, 2, 2}, {0xBA, "TSX", Imp, 2, 2}, {0x8A, "TXA", Imp, 2, 2},
    {0x9A, "TXS", Imp, 2, 2}, {0x98, "TYA", Imp, 2, 2},
};

constexpr std::uint16_t kAt = 0x1000;

// One instruction at kAt with its operand arranged to cross a page or not; its cycles.
int cyclesOf(const Documented& d, bool cross)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = kAt;
    cpu.s = 0xF0;
    cpu.x = cpu.y = 1;
    // Every branch falls through here; taken branches have a test of their own.
    const bool takenOnSet = d.opcode == 0x30 || d.opcode == 0x70 || d.opcode == 0xB0 || d.opcode == 0xF0;
    cpu.p = static_cast<std::uint8_t>(flag::U | (d.mode == Rel && !takenOnSet ? (flag::N | flag::V | flag::Z | flag::C) : 0));
    bus.m[kAt] = d.opcode;
    const std::uint16_t base = cross ? 0x20FF : 0x2000;
    switch (d.mode) {
    case Zp: case Zpx: case Zpy: case Imm: case Rel: bus.m[kAt + 1] = 0x10; break;
    case Abs: case Abx: case Aby: case Ind:
        bus.m[kAt + 1] = static_cast<std::uint8_t>(base);
        bus.m[kAt + 2] = static_cast<std::uint8_t>(base >> 8);
        break;
    case Izx: bus.m[0x11] = 0x00; bus.m[0x12] = 0x20; bus.m[kAt + 1] = 0x10; break;
    case Izy:
        bus.m[0x10] = static_cast<std::uint8_t>(base);
        bus.m[0x11] = static_cast<std::uint8_t>(base >> 8);
        bus.m[kAt + 1] = 0x10;
        break;
    case Imp: case Acc: break;
    }
    return cpu.step();
}

TEST(Cpu6502, EveryDocumentedOpcodeTakesItsCyclesWithAndWithoutAPageCrossing)
{
    std::set<int> documented;
    for (const Documented& d : kOpcodes) {
        documented.insert(d.opcode);
        EXPECT_EQ(cyclesOf(d, false), d.cycles) << d.name << " $" << std::hex << int(d.opcode);
        EXPECT_EQ(cyclesOf(d, true), d.crossCycles) << d.name << " $" << std::hex << int(d.opcode) << " across a page";
    }
    EXPECT_EQ(documented.size(), 151u);
}

TEST(Cpu6502, EveryOtherOpcodeJamsAtItsAddress)
{
    std::set<int> documented;
    for (const Documented& d : kOpcodes)
        documented.insert(d.opcode);
    for (int op = 0; op < 256; ++op) {
        FlatBus bus;
        Cpu6502 cpu(bus);
        cpu.pc = kAt;
        bus.m[kAt] = static_cast<std::uint8_t>(op);
        cpu.step();
        EXPECT_EQ(cpu.jammed(), !documented.count(op)) << std::hex << op;
        if (cpu.jammed()) {
            EXPECT_EQ(cpu.jamAddress(), kAt);
            EXPECT_EQ(cpu.step(), 0);
        }
    }
}

struct BranchCase {
    std::uint8_t opcode;
    std::uint8_t flags;   // the status that makes it branch
};

TEST(Cpu6502, ABranchTakesOneMoreCycleTakenAndTwoMoreIntoAnotherPage)
{
    const BranchCase cases[] = {{0x10, 0}, {0x30, flag::N}, {0x50, 0}, {0x70, flag::V},
                                {0x90, 0}, {0xB0, flag::C}, {0xD0, 0}, {0xF0, flag::Z}};
    for (const BranchCase& b : cases) {
        for (const auto& [offset, expectPc, expectCycles] :
             {std::tuple{0x10, 0x1012, 3}, std::tuple{0xF0, 0x0FF2, 4}, std::tuple{0x7F, 0x1081, 3}}) {
            FlatBus bus;
            Cpu6502 cpu(bus);
            cpu.pc = kAt;
            cpu.p = flag::U | b.flags;
            bus.m[kAt] = b.opcode;
            bus.m[kAt + 1] = static_cast<std::uint8_t>(offset);
            EXPECT_EQ(cpu.step(), expectCycles) << std::hex << int(b.opcode) << " +" << offset;
            EXPECT_EQ(cpu.pc, expectPc);
        }
    }
    // Into the next page from near its end: the page of the next instruction is what counts.
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = 0x10FD;
    bus.m[0x10FD] = 0xD0;
    bus.m[0x10FE] = 0x01;
    EXPECT_EQ(cpu.step(), 4);
    EXPECT_EQ(cpu.pc, 0x1100);
}

struct AluCase {
    const char* what;
    std::uint8_t opcode;   // an immediate or accumulator form
    std::uint8_t a, operand, flagsIn;
    std::uint8_t result;   // the accumulator after
    std::uint8_t flagsOut; // N V Z C as the chip leaves them
};

constexpr std::uint8_t N = flag::N, V = flag::V, Z = flag::Z, C = flag::C, D = flag::D;

// Flags N, V, Z and C after each case; D is left as it was.
const AluCase kAlu[] = {
    {"ADC", 0x69, 0x50, 0x50, 0, 0xA0, N | V},
    {"ADC carry out", 0x69, 0xD0, 0x90, 0, 0x60, V | C},
    {"ADC to zero", 0x69, 0xFF, 0x01, 0, 0x00, Z | C},
    {"ADC carry in", 0x69, 0x01, 0x01, C, 0x03, 0},
    {"SBC", 0xE9, 0x50, 0xB0, C, 0xA0, N | V},
    {"SBC no borrow", 0xE9, 0xD0, 0x70, C, 0x60, V | C},
    {"SBC borrow in", 0xE9, 0x05, 0x05, 0, 0xFF, N},
    {"SBC equal", 0xE9, 0x05, 0x05, C, 0x00, Z | C},
    // Decimal mode, NMOS: C from the decimal sum, Z from the binary one, N and V from the sum
    // before the high digit is adjusted.
    {"ADC decimal", 0x69, 0x12, 0x34, D, 0x46, 0},
    {"ADC decimal digit carry", 0x69, 0x15, 0x26, D, 0x41, 0},
    {"ADC decimal 99+1", 0x69, 0x99, 0x01, D, 0x00, N | C},
    {"ADC decimal 58+46+1", 0x69, 0x58, 0x46, D | C, 0x05, N | V | C},
    {"ADC decimal 81+92", 0x69, 0x81, 0x92, D, 0x73, V | C},
    {"ADC decimal Z from binary", 0x69, 0x80, 0x80, D, 0x60, V | Z | C},
    // SBC in decimal mode: only the accumulator is decimal, the flags are the binary ones.
    {"SBC decimal", 0xE9, 0x46, 0x12, D | C, 0x34, C},
    {"SBC decimal digit borrow", 0xE9, 0x40, 0x13, D | C, 0x27, C},
    {"SBC decimal borrow in", 0xE9, 0x32, 0x02, D, 0x29, C},
    {"SBC decimal borrow out", 0xE9, 0x12, 0x21, D | C, 0x91, N},
    {"SBC decimal 0-1", 0xE9, 0x00, 0x01, D | C, 0x99, N},
    {"AND", 0x29, 0xF0, 0x0F, C, 0x00, Z | C},
    {"ORA", 0x09, 0x80, 0x01, 0, 0x81, N},
    {"EOR", 0x49, 0xFF, 0xFF, V, 0x00, Z | V},
    {"CMP equal", 0xC9, 0x40, 0x40, 0, 0x40, Z | C},
    {"CMP less", 0xC9, 0x40, 0x41, 0, 0x40, N},
    {"CMP greater", 0xC9, 0x40, 0x3F, 0, 0x40, C},
    {"LDA", 0xA9, 0x00, 0x80, Z, 0x80, N},
    {"ASL", 0x0A, 0x81, 0, 0, 0x02, C},
    {"LSR", 0x4A, 0x01, 0, N, 0x00, Z | C},
    {"ROL", 0x2A, 0x80, 0, C, 0x01, C},
    {"ROR", 0x6A, 0x01, 0, C, 0x80, N | C},
};

TEST(Cpu6502, ArithmeticAndLogicSetTheDocumentedFlags)
{
    for (const AluCase& t : kAlu) {
        FlatBus bus;
        Cpu6502 cpu(bus);
        cpu.pc = kAt;
        cpu.a = t.a;
        cpu.p = static_cast<std::uint8_t>(flag::U | t.flagsIn);
        bus.m[kAt] = t.opcode;
        bus.m[kAt + 1] = t.operand;
        cpu.step();
        EXPECT_EQ(int(cpu.a), int(t.result)) << t.what;
        EXPECT_EQ(int(cpu.p & (N | V | Z | C)), int(t.flagsOut)) << t.what;
        EXPECT_EQ(cpu.p & D, t.flagsIn & D) << t.what;
    }
}

TEST(Cpu6502, BitCopiesBitsSevenAndSixAndTestsTheMask)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = kAt;
    cpu.a = 0x0F;
    bus.m[kAt] = 0x24;
    bus.m[kAt + 1] = 0x10;
    bus.m[0x10] = 0xC0;
    cpu.step();
    EXPECT_EQ(cpu.p & (N | V | Z), N | V | Z);
}

TEST(Cpu6502, IndexedZeroPageAndItsPointersWrapInPageZero)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = kAt;
    cpu.x = 2;
    const std::uint8_t program[] = {0xB5, 0xFF,    // LDA $FF,X reads $01
                                    0xA1, 0xFD,    // LDA ($FD,X): pointer at $FF and $00
                                    0xB1, 0xFF};   // LDA ($FF),Y: pointer at $FF and $00
    std::copy(std::begin(program), std::end(program), bus.m.begin() + kAt);
    bus.m[0x01] = 0x11;
    bus.m[0xFF] = 0x34;
    bus.m[0x00] = 0x12;
    bus.m[0x1234] = 0x22;
    bus.m[0x1235] = 0x33;
    cpu.step();
    EXPECT_EQ(cpu.a, 0x11);
    cpu.step();
    EXPECT_EQ(cpu.a, 0x22);
    cpu.y = 1;
    cpu.step();
    EXPECT_EQ(cpu.a, 0x33);
}

TEST(Cpu6502, JumpIndirectTakesTheHighByteFromTheSamePage)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = kAt;
    bus.m[kAt] = 0x6C;
    bus.m[kAt + 1] = 0xFF;
    bus.m[kAt + 2] = 0x30;
    bus.m[0x30FF] = 0x80;
    bus.m[0x3000] = 0x40;
    bus.m[0x3100] = 0x50;
    cpu.step();
    EXPECT_EQ(cpu.pc, 0x4080);
}

TEST(Cpu6502, SubroutinesAndTheStack)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = kAt;
    cpu.s = 0xFF;
    bus.m[kAt] = 0x20;   // JSR $2000
    bus.m[kAt + 1] = 0x00;
    bus.m[kAt + 2] = 0x20;
    bus.m[0x2000] = 0x08;   // PHP
    bus.m[0x2001] = 0x28;   // PLP
    bus.m[0x2002] = 0x60;   // RTS
    cpu.step();
    EXPECT_EQ(cpu.pc, 0x2000);
    EXPECT_EQ(bus.m[0x1FF], 0x10);   // the address of JSR's last byte
    EXPECT_EQ(bus.m[0x1FE], 0x02);
    cpu.step();
    EXPECT_EQ(bus.m[0x1FD] & (flag::B | flag::U), flag::B | flag::U);   // PHP pushes B and U
    cpu.step();
    EXPECT_EQ(cpu.p & flag::B, 0);   // PLP does not keep B
    cpu.step();
    EXPECT_EQ(cpu.pc, kAt + 3);
    EXPECT_EQ(cpu.s, 0xFF);
}

TEST(Cpu6502, BrkAndIrqPushTheirStatusDifferentlyAndRtiReturns)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    bus.m[0xFFFE] = 0x00;
    bus.m[0xFFFF] = 0x30;
    bus.m[0x3000] = 0x40;   // RTI
    cpu.pc = kAt;
    cpu.s = 0xFF;
    cpu.p = flag::U | flag::C | flag::D;
    bus.m[kAt] = 0x00;   // BRK
    EXPECT_EQ(cpu.step(), 7);
    EXPECT_EQ(cpu.pc, 0x3000);
    EXPECT_EQ(bus.m[0x1FF], 0x10);
    EXPECT_EQ(bus.m[0x1FE], 0x02);   // BRK returns past its padding byte
    EXPECT_EQ(bus.m[0x1FD], flag::U | flag::B | flag::C | flag::D);
    EXPECT_TRUE(cpu.p & flag::I);
    EXPECT_TRUE(cpu.p & flag::D);   // the NMOS chip leaves decimal mode on
    EXPECT_EQ(cpu.step(), 6);
    EXPECT_EQ(cpu.pc, kAt + 2);
    EXPECT_EQ(cpu.p, flag::U | flag::C | flag::D);

    // IRQ: a level, held off by I, pushed status without B.
    cpu.pc = kAt;
    bus.m[kAt] = 0xEA;
    cpu.p = flag::U | flag::I;
    cpu.setIrqLine(true);
    EXPECT_EQ(cpu.step(), 2);
    EXPECT_EQ(cpu.pc, kAt + 1);
    cpu.p = flag::U;
    EXPECT_EQ(cpu.step(), 7);
    EXPECT_EQ(cpu.pc, 0x3000);
    EXPECT_EQ(bus.m[0x1FD], flag::U);
    EXPECT_EQ(bus.m[0x1FE], 0x01);
}

TEST(Cpu6502, NmiIsTakenOnceEvenWithInterruptsMasked)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    bus.m[0xFFFA] = 0x00;
    bus.m[0xFFFB] = 0x40;
    bus.m[kAt] = 0xEA;
    bus.m[0x4000] = 0xEA;
    cpu.pc = kAt;
    cpu.p = flag::U | flag::I;
    cpu.triggerNmi();
    EXPECT_EQ(cpu.step(), 7);
    EXPECT_EQ(cpu.pc, 0x4000);
    EXPECT_EQ(cpu.step(), 2);
    EXPECT_EQ(cpu.pc, 0x4001);
}

TEST(Cpu6502, ReadModifyWriteAndTransfers)
{
    FlatBus bus;
    Cpu6502 cpu(bus);
    cpu.pc = kAt;
    const std::uint8_t program[] = {0xE6, 0x10,   // INC $10
                                    0xC6, 0x11,   // DEC $11
                                    0xA2, 0x80,   // LDX #$80
                                    0x9A,         // TXS (no flags)
                                    0xBA,         // TSX
                                    0xE8};        // INX
    std::copy(std::begin(program), std::end(program), bus.m.begin() + kAt);
    bus.m[0x10] = 0xFF;
    bus.m[0x11] = 0x00;
    cpu.step();
    EXPECT_EQ(bus.m[0x10], 0x00);
    EXPECT_TRUE(cpu.p & flag::Z);
    cpu.step();
    EXPECT_EQ(bus.m[0x11], 0xFF);
    EXPECT_TRUE(cpu.p & flag::N);
    cpu.step();
    cpu.p = flag::U;
    cpu.step();
    EXPECT_EQ(cpu.s, 0x80);
    EXPECT_EQ(cpu.p, flag::U);
    cpu.step();
    EXPECT_TRUE(cpu.p & flag::N);
    cpu.step();
    EXPECT_EQ(cpu.x, 0x81);
}

} // namespace
