#include "machine/model/C64.h"

#include <algorithm>
#include <cstdio>

namespace machine {

namespace {

constexpr std::uint8_t kLoram = 0x01, kHiram = 0x02, kCharen = 0x04;
constexpr std::uint8_t kPortPullUps = 0x17;   // bits 0-2 pulled up, cassette sense (bit 4) open
constexpr std::uint16_t kKeyBuffer = 0x0277, kKeyCount = 0xC6, kKeyMax = 0x0289, kKeyCode = 0xCB,
                        kLastKey = 0xC5, kJiffy = 0xA0, kStopFlag = 0x91, kSysRegisters = 0x030C;
constexpr std::uint8_t kNoKey = 0x40;
constexpr std::uint16_t kVectors = 0x0314;

// The KERNAL's default vectors $0314-$0333, in order.
constexpr std::uint16_t kDefaultVectors[] = {0xEA31, 0xFE66, 0xFE47, 0xF34A, 0xF291, 0xF20E, 0xF250, 0xF333,
                                             0xF157, 0xF1CA, 0xF6ED, 0xF13E, 0xF32F, 0xFE66, 0xF4A5, 0xF5ED};

struct KeyCharacter {
    int column, row;
    std::uint8_t petscii;
};
constexpr KeyCharacter kKeyCharacters[] = {{kSpaceColumn, kSpaceRow, 0x20}, {0, 1, 0x0D}};

std::uint16_t word(const std::array<std::uint8_t, 0x10000>& ram, std::uint16_t at)
{
    return static_cast<std::uint16_t>(ram[at] | ram[static_cast<std::uint16_t>(at + 1)] << 8);
}

} // namespace

std::uint8_t characterRomByte(std::uint16_t offset)
{
    return static_cast<std::uint8_t>((offset & 0x0FFF) >> 3);
}

C64::C64() : cpu_(*this), vic_(*this)
{
    buildStubs();
    powerOn();
}

void C64::buildStubs()
{
    basicStub_.fill(kJamOpcode);
    kernalStub_.fill(kJamOpcode);
    auto put = [this](std::uint16_t at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), kernalStub_.begin() + (at - 0xE000));
    };
    // IRQ and BRK: push A, X, Y; the B flag in the pushed status tells BRK from IRQ.
    put(kKernalIrqEntry, {0x48, 0x8A, 0x48, 0x98, 0x48, 0xBA, 0xBD, 0x04, 0x01, 0x29, 0x10, 0xF0, 0x03,
                          0x6C, 0x16, 0x03, 0x6C, 0x14, 0x03});
    put(kDefaultIrqHandler, {0x20, 0xEA, 0xFF, 0x20, 0x9F, 0xFF, 0xAD, 0x0D, 0xDC, 0x4C, 0x81, 0xEA});
    put(kIrqRestore, {0x68, 0xA8, 0x68, 0xAA, 0x68, 0x40});
    put(kKernalNmiEntry, {0x78, 0x6C, 0x18, 0x03});
    put(kDefaultNmiHandler, {0x48, 0x8A, 0x48, 0x98, 0x48, 0xAD, 0x0D, 0xDD, 0x4C, 0xBC, 0xFE});
    put(kNmiRestore, {0x68, 0xA8, 0x68, 0xAA, 0x68, 0x40});
    for (std::uint16_t at : {kGetin, kScnkey, kUdtim, kChrout, kStop, kRestor})
        put(at, {0x60});
    put(kNmiVector, {0x43, 0xFE, 0xE2, 0xFC, 0x48, 0xFF});
}

void C64::restoreVectors()
{
    std::uint16_t at = kVectors;
    for (std::uint16_t v : kDefaultVectors) {
        ram_[at++] = static_cast<std::uint8_t>(v);
        ram_[at++] = static_cast<std::uint8_t>(v >> 8);
    }
}

void C64::powerOn()
{
    port00_ = 0x2F;
    port01_ = 0x37;
    ram_[0] = port00_;
    ram_[1] = port01_;
    restoreVectors();
    std::fill(ram_.begin() + 0x0400, ram_.begin() + 0x07E8, std::uint8_t{0x20});
    colourRam_.fill(14);
    ram_[0x0286] = 14;
    ram_[kKeyMax] = 10;
    ram_[kKeyCode] = kNoKey;
    ram_[kLastKey] = kNoKey;
    ram_[0x2B] = 0x01;   // start of BASIC text
    ram_[0x2C] = 0x08;

    cia1_.write(ciareg::DirA, 0xFF);
    cia1_.write(ciareg::PortA, 0x7F);
    cia1_.write(ciareg::DirB, 0x00);
    cia1_.write(ciareg::PortB, 0xFF);
    cia1_.write(ciareg::TimerALo, kPalTimerALatch & 0xFF);
    cia1_.write(ciareg::TimerAHi, kPalTimerALatch >> 8);
    cia1_.write(ciareg::ControlA, 0x11);
    cia1_.write(ciareg::Interrupt, 0x81);
    cia2_.write(ciareg::DirA, 0x3F);
    cia2_.write(ciareg::PortA, 0x97);
    cia2_.write(ciareg::Interrupt, 0x7F);

    const std::pair<int, std::uint8_t> vicInit[] = {
        {vicreg::Control1, 0x1B}, {vicreg::Control2, 0xC8}, {vicreg::Memory, 0x15}, {vicreg::Border, 14},
        {vicreg::Background0, 6}, {vicreg::Background1, 1}, {vicreg::Background2, 2}, {vicreg::Background3, 3}};
    for (const auto& [reg, v] : vicInit)
        vic_.write(static_cast<std::uint8_t>(reg), v);

    cpu_.s = 0xFA;
    cpu_.p = flag::U;
}

std::uint8_t C64::processorPortLines() const
{
    return static_cast<std::uint8_t>((port01_ & port00_) | (~port00_ & kPortPullUps));
}

bool C64::basicVisible() const { return (processorPortLines() & (kLoram | kHiram)) == (kLoram | kHiram); }
bool C64::kernalVisible() const { return (processorPortLines() & kHiram) != 0; }
bool C64::ioVisible() const
{
    const std::uint8_t l = processorPortLines();
    return (l & (kLoram | kHiram)) && (l & kCharen);
}
bool C64::characterRomVisible() const
{
    const std::uint8_t l = processorPortLines();
    return (l & (kLoram | kHiram)) && !(l & kCharen);
}

std::uint8_t C64::keyboardRows() const
{
    const std::uint8_t columns = cia1_.linesA();
    std::uint8_t rows = cia1_.linesB();
    for (int c = 0; c < 8; ++c)
        if (!(columns & (1 << c)))
            rows &= static_cast<std::uint8_t>(~pressed_[static_cast<std::size_t>(c)]);
    return rows;
}

std::uint8_t C64::keyboardColumns() const
{
    const std::uint8_t rows = cia1_.linesB();
    std::uint8_t columns = cia1_.linesA();
    for (int c = 0; c < 8; ++c)
        if (pressed_[static_cast<std::size_t>(c)] & ~rows)
            columns &= static_cast<std::uint8_t>(~(1 << c));
    return columns;
}

std::uint8_t C64::readIo(std::uint16_t address, bool sideEffects) const
{
    if (address < 0xD400)
        return vic_.read(static_cast<std::uint8_t>(address));
    if (address < 0xD800)
        return 0;
    if (address < 0xDC00)
        return static_cast<std::uint8_t>(kColourRamHighBits | colourRam_[address & 0x3FF]);
    if (address < 0xDD00) {
        const int reg = address & 0x0F;
        if (reg == ciareg::PortA)
            return keyboardColumns();
        if (reg == ciareg::PortB)
            return keyboardRows();
        return cia1_.read(reg, sideEffects);
    }
    if (address < 0xDE00) {
        const int reg = address & 0x0F;
        if (reg == ciareg::PortA)
            return cia2_.linesA();
        if (reg == ciareg::PortB)
            return cia2_.linesB();
        return cia2_.read(reg, sideEffects);
    }
    return 0xFF;
}

std::uint8_t C64::readBus(std::uint16_t address, bool sideEffects) const
{
    if (address == 0)
        return port00_;
    if (address == 1)
        return static_cast<std::uint8_t>((port01_ & port00_) | (~port00_ & kPortPullUps));
    if (address >= 0xA000 && address < 0xC000 && basicVisible())
        return basicStub_[address - 0xA000];
    if (address >= 0xE000 && kernalVisible())
        return kernalStub_[address - 0xE000];
    if (address >= 0xD000 && address < 0xE000) {
        if (ioVisible())
            return readIo(address, sideEffects);
        if (characterRomVisible())
            return characterRomByte(address);
    }
    return ram_[address];
}

std::uint8_t C64::peek(std::uint16_t address) const { return readBus(address, false); }

void C64::write(std::uint16_t address, std::uint8_t value)
{
    if (inInstruction_)
        runInstructionCycles(cpu_.accessCycle(), cpu_.writeCycles());
    if (address == 0)
        port00_ = value;
    else if (address == 1)
        port01_ = value;
    if (address >= 0xD000 && address < 0xE000 && ioVisible()) {
        if (address < 0xD400) {
            vic_.write(static_cast<std::uint8_t>(address), value);
            if (vicWrites_)
                vicWrites_->push_back({address & 0x3F, value, vic_.lastLine(), vic_.lastCycle(), ticks_});
        } else if (address < 0xD800)
            sid_[address & 0x1F] = value;
        else if (address < 0xDC00)
            colourRam_[address & 0x3FF] = value & 0x0F;
        else if (address < 0xDD00)
            cia1_.write(address & 0x0F, value);
        else if (address < 0xDE00)
            cia2_.write(address & 0x0F, value);
        return;
    }
    ram_[address] = value;
}

std::uint8_t C64::vicRead(std::uint16_t address14) const
{
    const int bank = vicBank();
    address14 &= 0x3FFF;
    if ((bank == 0 || bank == 2) && (address14 & 0x3000) == 0x1000)
        return characterRomByte(address14);
    return ram_[static_cast<std::size_t>(bank * 0x4000 + address14)];
}

LoadedRange C64::loadPrg(std::span<const std::uint8_t> prg)
{
    if (prg.size() < 3)
        return {};
    const std::uint16_t start = static_cast<std::uint16_t>(prg[0] | prg[1] << 8);
    const std::size_t length = std::min<std::size_t>(prg.size() - 2, 0x10000 - start);
    std::copy_n(prg.begin() + 2, length, ram_.begin() + start);
    const std::uint32_t end = start + static_cast<std::uint32_t>(length);
    for (std::uint16_t at : {std::uint16_t{0xAE}, std::uint16_t{0x2D}}) {
        ram_[at] = static_cast<std::uint8_t>(end);
        ram_[at + 1] = static_cast<std::uint8_t>(end >> 8);
    }
    return {start, end};
}

int C64::basicSysAddress() const
{
    std::uint16_t at = kBasicStart;
    const std::uint16_t next = word(ram_, at);
    if (next == 0)
        return -1;
    at = static_cast<std::uint16_t>(at + 4);   // the link and the line number
    for (; ram_[at] != 0 && at < next; ++at) {
        if (ram_[at] != 0x9E)
            continue;
        ++at;
        while (ram_[at] == ' ')
            ++at;
        int value = 0, digits = 0;
        for (; ram_[at] >= '0' && ram_[at] <= '9' && digits < 5; ++at, ++digits)
            value = value * 10 + (ram_[at] - '0');
        return digits > 0 && value <= 0xFFFF ? value : -1;
    }
    return -1;
}

bool C64::runBasicSys()
{
    const int address = basicSysAddress();
    if (address < 0)
        return false;
    sys(static_cast<std::uint16_t>(address));
    return true;
}

void C64::sys(std::uint16_t address)
{
    returned_ = false;
    stopReason_.clear();
    const std::uint16_t last = kSysReturnAddress - 1;
    cpu_.push(static_cast<std::uint8_t>(last >> 8));
    cpu_.push(static_cast<std::uint8_t>(last));
    cpu_.a = ram_[kSysRegisters];
    cpu_.x = ram_[kSysRegisters + 1];
    cpu_.y = ram_[kSysRegisters + 2];
    cpu_.p = static_cast<std::uint8_t>((ram_[kSysRegisters + 3] & ~flag::B) | flag::U);
    cpu_.pc = address;
}

void C64::pressKey(int column, int row)
{
    pressed_[static_cast<std::size_t>(column & 7)] |= static_cast<std::uint8_t>(1 << (row & 7));
}

void C64::releaseKey(int column, int row)
{
    pressed_[static_cast<std::size_t>(column & 7)] &= static_cast<std::uint8_t>(~(1 << (row & 7)));
}

void C64::scanKeyboard()
{
    std::uint8_t code = kNoKey;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r)
            if (pressed_[static_cast<std::size_t>(c)] & (1 << r))
                code = static_cast<std::uint8_t>(c * 8 + r);
    for (const KeyCharacter& k : kKeyCharacters) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << k.row);
        const bool down = pressed_[static_cast<std::size_t>(k.column)] & bit;
        const bool before = scanned_[static_cast<std::size_t>(k.column)] & bit;
        if (down && !before && ram_[kKeyCount] < ram_[kKeyMax] && ram_[kKeyCount] < 10)
            ram_[kKeyBuffer + ram_[kKeyCount]++] = k.petscii;
    }
    scanned_ = pressed_;
    ram_[kKeyCode] = code;
    ram_[kLastKey] = code;
}

bool C64::answerKernal(std::uint16_t pc)
{
    switch (pc) {
    case kGetin: {
        std::uint8_t c = 0;
        if (ram_[kKeyCount] > 0) {
            c = ram_[kKeyBuffer];
            std::copy(ram_.begin() + kKeyBuffer + 1, ram_.begin() + kKeyBuffer + 10, ram_.begin() + kKeyBuffer);
            --ram_[kKeyCount];
        }
        cpu_.a = c;
        cpu_.setNZ(c);
        cpu_.setFlag(flag::C, false);
        break;
    }
    case kScnkey: scanKeyboard(); break;
    case kUdtim:
        if (++ram_[kJiffy + 2] == 0 && ++ram_[kJiffy + 1] == 0)
            ++ram_[kJiffy];
        ram_[kStopFlag] = 0xFF;
        break;
    case kChrout:
        output_ += static_cast<char>(cpu_.a);
        cpu_.setFlag(flag::C, false);
        break;
    case kStop: cpu_.setFlag(flag::Z, false); break;
    case kRestor: restoreVectors(); break;
    case kDefaultBrkHandler: stopReason_ = "BRK into the default handler"; return true;
    case kKernalReset: stopReason_ = "reset"; return true;
    default: return false;
    }
    cpu_.returnFromSubroutine();
    cpu_.addCycles(kKernalAnswerCycles);
    return true;
}

std::uint8_t C64::read(std::uint16_t address)
{
    if (inInstruction_)
        runInstructionCycles(cpu_.accessCycle(), cpu_.writeCycles());
    return readBus(address, true);
}

void C64::runInstructionCycles(int last, std::uint8_t writes)
{
    for (; done_ <= last; ++done_) {
        const bool write = done_ < 8 && ((writes >> done_) & 1);
        for (;;) {
            vic_.tick();
            cia1_.tick();
            cia2_.tick();
            ++ticks_;
            if (write || !vic_.ba())
                break;
            cpu_.addCycles(1);   // a read while BA is low waits for the bus
            ++held_;
        }
    }
}

void C64::step()
{
    const std::uint64_t before = cpu_.cycles();
    const std::uint16_t pc = cpu_.pc;
    const bool interruptDue = cpu_.interruptDue();
    if (!interruptDue && pc == kSysReturnAddress) {
        if (basicVisible())
            returned_ = true;
        else
            stopReason_ = "returned from SYS with BASIC banked out";
        return;
    }
    done_ = 0;
    held_ = 0;
    std::uint8_t writes = 0;   // a KERNAL answer only reads
    if (interruptDue || !kernalVisible() || pc < 0xE000 || !answerKernal(pc)) {
        inInstruction_ = true;
        cpu_.step();
        inInstruction_ = false;
        writes = cpu_.writeCycles();
    }
    if (cpu_.jammed()) {
        char text[48];
        std::snprintf(text, sizeof text, "jammed at $%04X", cpu_.jamAddress());
        stopReason_ = text;
        return;
    }
    const std::uint64_t length = cpu_.cycles() - before - held_;
    runInstructionCycles(static_cast<int>(length) - 1, writes);
    cpu_.setIrqLine(vic_.irqActive() || cia1_.interruptActive());
    const bool nmi = cia2_.interruptActive();
    if (nmi && !nmiLine_)
        cpu_.triggerNmi();
    nmiLine_ = nmi;
}

void C64::runCycles(std::uint64_t n)
{
    const std::uint64_t target = cpu_.cycles() + n;
    while (cpu_.cycles() < target && !returned_ && !stopped())
        step();
}

void C64::runFrames(int frames) { runCycles(static_cast<std::uint64_t>(frames) * kCyclesPerFrame); }

bool C64::runUntilReturned(int maxFrames)
{
    runFrames(maxFrames);
    return returned_;
}

MachineState C64::state() const
{
    MachineState s;
    // As read back, so bits the chip does not have compare equal whatever was written there.
    for (int r = 0; r <= vicreg::Last; ++r)
        s.vic[static_cast<std::size_t>(r)] = vic_.read(static_cast<std::uint8_t>(r));
    s.vic[vicreg::Control1] = vic_.reg(vicreg::Control1) & 0x7F;
    s.vic[vicreg::Raster] = 0;
    s.vic[vicreg::IrqStatus] = 0;
    s.port00 = port00_;
    s.port01 = port01_;
    s.cia2PortA = cia2_.linesA();
    s.cia2DirA = cia2_.dirA();
    s.cia1Mask = cia1_.interruptMask();
    s.cia2Mask = cia2_.interruptMask();
    s.cia1TimerA = cia1_.timerARunning();
    s.irqVector = word(ram_, 0x0314);
    s.brkVector = word(ram_, 0x0316);
    s.nmiVector = word(ram_, 0x0318);
    s.interruptsMasked = (cpu_.p & flag::I) != 0;
    return s;
}

std::string describeDifferences(const MachineState& before, const MachineState& after)
{
    std::string out;
    char line[64];
    auto differ = [&](const char* name, unsigned a, unsigned b) {
        if (a == b)
            return;
        std::snprintf(line, sizeof line, "%s $%02X -> $%02X\n", name, a, b);
        out += line;
    };
    for (std::size_t r = 0; r < before.vic.size(); ++r) {
        char name[8];
        std::snprintf(name, sizeof name, "$D0%02X", static_cast<unsigned>(r));
        differ(name, before.vic[r], after.vic[r]);
    }
    differ("$00", before.port00, after.port00);
    differ("$01", before.port01, after.port01);
    differ("$DD00", before.cia2PortA, after.cia2PortA);
    differ("$DD02", before.cia2DirA, after.cia2DirA);
    differ("CIA 1 mask", before.cia1Mask, after.cia1Mask);
    differ("CIA 2 mask", before.cia2Mask, after.cia2Mask);
    differ("CIA 1 timer A runs", before.cia1TimerA, after.cia1TimerA);
    differ("$0314", before.irqVector, after.irqVector);
    differ("$0316", before.brkVector, after.brkVector);
    differ("$0318", before.nmiVector, after.nmiVector);
    differ("I flag", before.interruptsMasked, after.interruptsMasked);
    return out;
}

} // namespace machine
