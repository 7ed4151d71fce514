#include "machine/model/Cpu6502.h"

#include <array>

namespace machine {

namespace {

enum Op : std::uint8_t {
    ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC, CLD, CLI, CLV, CMP, CPX,
    CPY, DEC, DEX, DEY, EOR, INC, INX, INY, JMP, JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA,
    PLP, ROL, ROR, RTI, RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSX, TXA, TXS, TYA, JAM
};

enum Mode : std::uint8_t { Imp, Acc, Imm, Zp, Zpx, Zpy, Abs, Abx, Aby, Ind, Izx, Izy, Rel };

struct Entry {
    Op op = JAM;
    Mode mode = Imp;
    std::uint8_t cycles = 0;
    bool pagePenalty = false;   // one more cycle when the indexed address crosses a page
};

using Table = std::array<Entry, 256>;

Table buildTable()
{
    Table t{};
    auto set = [&t](int code, Op op, Mode mode, int cycles, bool penalty = false) {
        t[static_cast<std::size_t>(code)] = {op, mode, static_cast<std::uint8_t>(cycles), penalty};
    };
    // The eight-mode arithmetic group shares one opcode pattern; the base is its (zp,X) form.
    auto group = [&set](Op op, int base) {
        set(base + 0x09, op, Imm, 2);
        set(base + 0x05, op, Zp, 3);
        set(base + 0x15, op, Zpx, 4);
        set(base + 0x0D, op, Abs, 4);
        set(base + 0x1D, op, Abx, 4, true);
        set(base + 0x19, op, Aby, 4, true);
        set(base + 0x01, op, Izx, 6);
        set(base + 0x11, op, Izy, 5, true);
    };
    group(ORA, 0x00);
    group(AND, 0x20);
    group(EOR, 0x40);
    group(ADC, 0x60);
    group(LDA, 0xA0);
    group(CMP, 0xC0);
    group(SBC, 0xE0);
    set(0x85, STA, Zp, 3);
    set(0x95, STA, Zpx, 4);
    set(0x8D, STA, Abs, 4);
    set(0x9D, STA, Abx, 5);
    set(0x99, STA, Aby, 5);
    set(0x81, STA, Izx, 6);
    set(0x91, STA, Izy, 6);
    // Read-modify-write: the indexed form always takes its extra cycle.
    auto rmw = [&set](Op op, int base, bool accumulator) {
        if (accumulator)
            set(base + 0x0A, op, Acc, 2);
        set(base + 0x06, op, Zp, 5);
        set(base + 0x16, op, Zpx, 6);
        set(base + 0x0E, op, Abs, 6);
        set(base + 0x1E, op, Abx, 7);
    };
    rmw(ASL, 0x00, true);
    rmw(ROL, 0x20, true);
    rmw(LSR, 0x40, true);
    rmw(ROR, 0x60, true);
    rmw(DEC, 0xC0, false);
    rmw(INC, 0xE0, false);
    set(0xA2, LDX, Imm, 2);
    set(0xA6, LDX, Zp, 3);
    set(0xB6, LDX, Zpy, 4);
    set(0xAE, LDX, Abs, 4);
    set(0xBE, LDX, Aby, 4, true);
    set(0xA0, LDY, Imm, 2);
    set(0xA4, LDY, Zp, 3);
    set(0xB4, LDY, Zpx, 4);
    set(0xAC, LDY, Abs, 4);
    set(0xBC, LDY, Abx, 4, true);
    set(0x86, STX, Zp, 3);
    set(0x96, STX, Zpy, 4);
    set(0x8E, STX, Abs, 4);
    set(0x84, STY, Zp, 3);
    set(0x94, STY, Zpx, 4);
    set(0x8C, STY, Abs, 4);
    set(0xE0, CPX, Imm, 2);
    set(0xE4, CPX, Zp, 3);
    set(0xEC, CPX, Abs, 4);
    set(0xC0, CPY, Imm, 2);
    set(0xC4, CPY, Zp, 3);
    set(0xCC, CPY, Abs, 4);
    set(0x24, BIT, Zp, 3);
    set(0x2C, BIT, Abs, 4);
    set(0x10, BPL, Rel, 2);
    set(0x30, BMI, Rel, 2);
    set(0x50, BVC, Rel, 2);
    set(0x70, BVS, Rel, 2);
    set(0x90, BCC, Rel, 2);
    set(0xB0, BCS, Rel, 2);
    set(0xD0, BNE, Rel, 2);
    set(0xF0, BEQ, Rel, 2);
    set(0x4C, JMP, Abs, 3);
    set(0x6C, JMP, Ind, 5);
    set(0x20, JSR, Abs, 6);
    set(0x60, RTS, Imp, 6);
    set(0x40, RTI, Imp, 6);
    set(0x00, BRK, Imp, 7);
    set(0x48, PHA, Imp, 3);
    set(0x08, PHP, Imp, 3);
    set(0x68, PLA, Imp, 4);
    set(0x28, PLP, Imp, 4);
    const std::pair<int, Op> implied[] = {
        {0x18, CLC}, {0xD8, CLD}, {0x58, CLI}, {0xB8, CLV}, {0x38, SEC}, {0xF8, SED}, {0x78, SEI},
        {0xCA, DEX}, {0x88, DEY}, {0xE8, INX}, {0xC8, INY}, {0xEA, NOP}, {0xAA, TAX}, {0xA8, TAY},
        {0xBA, TSX}, {0x8A, TXA}, {0x9A, TXS}, {0x98, TYA}};
    for (const auto& [code, op] : implied)
        set(code, op, Imp, 2);
    return t;
}

const Table& table()
{
    static const Table t = buildTable();
    return t;
}

bool pageDiffers(std::uint16_t a, std::uint16_t b) { return ((a ^ b) & 0xFF00) != 0; }

} // namespace

void Cpu6502::reset()
{
    s = static_cast<std::uint8_t>(s - 3);
    p |= flag::I | flag::U;
    pc = static_cast<std::uint16_t>(bus_.read(kResetVector) | bus_.read(kResetVector + 1) << 8);
    jammed_ = false;
    cycles_ += kInterruptCycles;
}

std::uint16_t Cpu6502::fetch16()
{
    const std::uint8_t lo = fetch();
    return static_cast<std::uint16_t>(lo | fetch() << 8);
}

std::uint16_t Cpu6502::read16ZeroPage(std::uint8_t zp)
{
    // The pointer's high byte wraps within page zero.
    return static_cast<std::uint16_t>(bus_.read(zp) | bus_.read(static_cast<std::uint8_t>(zp + 1)) << 8);
}

void Cpu6502::push(std::uint8_t v)
{
    bus_.write(static_cast<std::uint16_t>(0x100 | s), v);
    --s;
    ++accessCycle_;
}

std::uint8_t Cpu6502::pull()
{
    ++s;
    return bus_.read(static_cast<std::uint16_t>(0x100 | s));
}

void Cpu6502::setNZ(std::uint8_t v)
{
    setFlag(flag::Z, v == 0);
    setFlag(flag::N, (v & 0x80) != 0);
}

void Cpu6502::returnFromSubroutine()
{
    const std::uint8_t lo = pull();
    pc = static_cast<std::uint16_t>((lo | pull() << 8) + 1);
}

void Cpu6502::interrupt(std::uint16_t vector, bool fromBrk)
{
    // Cycles 0 and 1 read, 2 to 4 push, 5 and 6 read the vector.
    writeCycles_ = 0x1C;
    accessCycle_ = 2;
    push(static_cast<std::uint8_t>(pc >> 8));
    push(static_cast<std::uint8_t>(pc));
    push(static_cast<std::uint8_t>(p | flag::U | (fromBrk ? flag::B : 0)));
    p |= flag::I;
    pc = static_cast<std::uint16_t>(bus_.read(vector) | bus_.read(static_cast<std::uint16_t>(vector + 1)) << 8);
    accessCycle_ = kInterruptCycles - 1;
}

void Cpu6502::adc(std::uint8_t m)
{
    const int carry = p & flag::C;
    const int binary = a + m + carry;
    if (!(p & flag::D)) {
        setFlag(flag::V, (~(a ^ m) & (a ^ binary) & 0x80) != 0);
        setFlag(flag::C, binary > 0xFF);
        a = static_cast<std::uint8_t>(binary);
        setNZ(a);
        return;
    }
    int low = (a & 0x0F) + (m & 0x0F) + carry;
    if (low >= 0x0A)
        low = ((low + 0x06) & 0x0F) + 0x10;
    int sum = (a & 0xF0) + (m & 0xF0) + low;
    const int signedSum = static_cast<std::int8_t>(a & 0xF0) + static_cast<std::int8_t>(m & 0xF0) + low;
    setFlag(flag::N, (sum & 0x80) != 0);
    setFlag(flag::V, signedSum < -128 || signedSum > 127);
    setFlag(flag::Z, (binary & 0xFF) == 0);
    if (sum >= 0xA0)
        sum += 0x60;
    setFlag(flag::C, sum >= 0x100);
    a = static_cast<std::uint8_t>(sum);
}

void Cpu6502::sbc(std::uint8_t m)
{
    const int borrow = (p & flag::C) ? 0 : 1;
    const int binary = a - m - borrow;
    const std::uint8_t result = static_cast<std::uint8_t>(binary);
    setFlag(flag::V, ((a ^ m) & (a ^ result) & 0x80) != 0);
    setFlag(flag::C, binary >= 0);
    if (p & flag::D) {
        int low = (a & 0x0F) - (m & 0x0F) - borrow;
        if (low < 0)
            low = ((low - 0x06) & 0x0F) - 0x10;
        int r = (a & 0xF0) - (m & 0xF0) + low;
        if (r < 0)
            r -= 0x60;
        a = static_cast<std::uint8_t>(r);
    } else {
        a = result;
    }
    setNZ(result);
}

void Cpu6502::compare(std::uint8_t reg, std::uint8_t m)
{
    setFlag(flag::C, reg >= m);
    setNZ(static_cast<std::uint8_t>(reg - m));
}

std::uint8_t Cpu6502::shift(int op, std::uint8_t v)
{
    const bool carryIn = (p & flag::C) != 0;
    std::uint8_t r = 0;
    switch (op) {
    case ASL: setFlag(flag::C, v & 0x80); r = static_cast<std::uint8_t>(v << 1); break;
    case LSR: setFlag(flag::C, v & 0x01); r = static_cast<std::uint8_t>(v >> 1); break;
    case ROL: setFlag(flag::C, v & 0x80); r = static_cast<std::uint8_t>(v << 1 | (carryIn ? 1 : 0)); break;
    default:  setFlag(flag::C, v & 0x01); r = static_cast<std::uint8_t>(v >> 1 | (carryIn ? 0x80 : 0)); break;
    }
    setNZ(r);
    return r;
}

int Cpu6502::step()
{
    if (jammed_)
        return 0;
    accessCycle_ = 0;
    writeCycles_ = 0;
    if (nmiPending_) {
        nmiPending_ = false;
        interrupt(kNmiVector, false);
        cycles_ += kInterruptCycles;
        return kInterruptCycles;
    }
    if (irqLine_ && !(p & flag::I)) {
        interrupt(kIrqVector, false);
        cycles_ += kInterruptCycles;
        return kInterruptCycles;
    }
    const std::uint16_t at = pc;
    const Entry& e = table()[fetch()];
    int cycles = e.cycles;
    std::uint16_t addr = 0;
    bool crossed = false;
    switch (e.mode) {
    case Imp:
    case Acc: break;
    case Imm: addr = pc++; break;
    case Zp: addr = fetch(); break;
    case Zpx: addr = static_cast<std::uint8_t>(fetch() + x); break;
    case Zpy: addr = static_cast<std::uint8_t>(fetch() + y); break;
    case Abs: addr = fetch16(); break;
    case Abx:
    case Aby: {
        const std::uint16_t base = fetch16();
        addr = static_cast<std::uint16_t>(base + (e.mode == Abx ? x : y));
        crossed = pageDiffers(base, addr);
        break;
    }
    case Ind: {
        // The pointer's high byte comes from the same page: JMP ($10FF) reads $10FF and $1000.
        const std::uint16_t ptr = fetch16();
        const std::uint16_t hiAt = static_cast<std::uint16_t>((ptr & 0xFF00) | ((ptr + 1) & 0x00FF));
        addr = static_cast<std::uint16_t>(bus_.read(ptr) | bus_.read(hiAt) << 8);
        break;
    }
    case Izx: {
        const std::uint8_t zp = static_cast<std::uint8_t>(fetch() + x);
        accessCycle_ = 3;
        addr = read16ZeroPage(zp);
        break;
    }
    case Izy: {
        const std::uint16_t base = read16ZeroPage(fetch());
        addr = static_cast<std::uint16_t>(base + y);
        crossed = pageDiffers(base, addr);
        break;
    }
    case Rel: {
        const auto offset = static_cast<std::int8_t>(fetch());
        addr = static_cast<std::uint16_t>(pc + offset);
        break;
    }
    }
    if (crossed && e.pagePenalty)
        ++cycles;
    const int last = cycles - 1;
    switch (e.op) {
    case STA:
    case STX:
    case STY: writeCycles_ = static_cast<std::uint8_t>(1 << last); break;
    case ASL:
    case LSR:
    case ROL:
    case ROR:
    case INC:
    case DEC:
        if (e.mode != Acc)
            writeCycles_ = static_cast<std::uint8_t>(3 << (last - 1));   // the old value, then the new
        break;
    case PHA:
    case PHP: writeCycles_ = 0x04; break;
    case JSR: writeCycles_ = 0x18; break;
    default: break;
    }

    auto branch = [&](bool taken) {
        if (!taken)
            return;
        cycles += pageDiffers(pc, addr) ? 2 : 1;
        pc = addr;
    };
    auto load = [&]() {
        accessCycle_ = last;
        return bus_.read(addr);
    };
    auto store = [&](std::uint8_t v) {
        accessCycle_ = last;
        bus_.write(addr, v);
    };
    auto modify = [&](auto f) {
        if (e.mode == Acc) {
            a = f(a);
        } else {
            accessCycle_ = last - 2;
            const std::uint8_t v = f(bus_.read(addr));
            accessCycle_ = last;
            bus_.write(addr, v);
        }
    };

    switch (e.op) {
    case ADC: adc(load()); break;
    case SBC: sbc(load()); break;
    case AND: a &= load(); setNZ(a); break;
    case ORA: a |= load(); setNZ(a); break;
    case EOR: a ^= load(); setNZ(a); break;
    case CMP: compare(a, load()); break;
    case CPX: compare(x, load()); break;
    case CPY: compare(y, load()); break;
    case BIT: {
        const std::uint8_t m = load();
        setFlag(flag::Z, (a & m) == 0);
        setFlag(flag::N, m & 0x80);
        setFlag(flag::V, m & 0x40);
        break;
    }
    case LDA: a = load(); setNZ(a); break;
    case LDX: x = load(); setNZ(x); break;
    case LDY: y = load(); setNZ(y); break;
    case STA: store(a); break;
    case STX: store(x); break;
    case STY: store(y); break;
    case ASL:
    case LSR:
    case ROL:
    case ROR: modify([&](std::uint8_t v) { return shift(e.op, v); }); break;
    case INC: modify([&](std::uint8_t v) { v = static_cast<std::uint8_t>(v + 1); setNZ(v); return v; }); break;
    case DEC: modify([&](std::uint8_t v) { v = static_cast<std::uint8_t>(v - 1); setNZ(v); return v; }); break;
    case INX: ++x; setNZ(x); break;
    case INY: ++y; setNZ(y); break;
    case DEX: --x; setNZ(x); break;
    case DEY: --y; setNZ(y); break;
    case TAX: x = a; setNZ(x); break;
    case TAY: y = a; setNZ(y); break;
    case TXA: a = x; setNZ(a); break;
    case TYA: a = y; setNZ(a); break;
    case TSX: x = s; setNZ(x); break;
    case TXS: s = x; break;
    case BPL: branch(!(p & flag::N)); break;
    case BMI: branch(p & flag::N); break;
    case BVC: branch(!(p & flag::V)); break;
    case BVS: branch(p & flag::V); break;
    case BCC: branch(!(p & flag::C)); break;
    case BCS: branch(p & flag::C); break;
    case BNE: branch(!(p & flag::Z)); break;
    case BEQ: branch(p & flag::Z); break;
    case JMP: pc = addr; break;
    case JSR: {
        const std::uint16_t back = static_cast<std::uint16_t>(pc - 1);
        accessCycle_ = 3;
        push(static_cast<std::uint8_t>(back >> 8));
        push(static_cast<std::uint8_t>(back));
        pc = addr;
        break;
    }
    case RTS: returnFromSubroutine(); break;
    case RTI: {
        p = static_cast<std::uint8_t>((pull() & ~flag::B) | flag::U);
        const std::uint8_t lo = pull();
        pc = static_cast<std::uint16_t>(lo | pull() << 8);
        break;
    }
    case BRK:
        ++pc;   // the byte after BRK is skipped: the return lands two bytes on
        interrupt(kIrqVector, true);
        break;
    case PHA: accessCycle_ = 2; push(a); break;
    case PHP: accessCycle_ = 2; push(static_cast<std::uint8_t>(p | flag::B | flag::U)); break;
    case PLA: a = pull(); setNZ(a); break;
    case PLP: p = static_cast<std::uint8_t>((pull() & ~flag::B) | flag::U); break;
    case CLC: p &= ~flag::C; break;
    case CLD: p &= ~flag::D; break;
    case CLI: p &= ~flag::I; break;
    case CLV: p &= ~flag::V; break;
    case SEC: p |= flag::C; break;
    case SED: p |= flag::D; break;
    case SEI: p |= flag::I; break;
    case NOP: break;
    case JAM:
        jammed_ = true;
        jamAddress_ = at;
        pc = at;
        return 0;
    }
    cycles_ += static_cast<std::uint64_t>(cycles);
    return cycles;
}

} // namespace machine
