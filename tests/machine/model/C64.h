#pragma once
// A small C64 (PAL) for the tests: the 6502 core, 64 KiB of RAM, the processor port, colour RAM,
// two CIAs, the VIC-II and a keyboard, with no ROM image. Instead of ROM code the model answers
// the few KERNAL entry points a picture viewer calls and returns from SYS into a trap.
//
// Memory map ($01 bits LORAM, HIRAM, CHAREN; no cartridge):
//   $A000-$BFFF  BASIC stub when LORAM and HIRAM, else RAM
//   $D000-$DFFF  RAM when LORAM and HIRAM are both 0; else I/O when CHAREN, else character ROM
//   $E000-$FFFF  KERNAL stub when HIRAM, else RAM
//   Writes always go to RAM, except into visible I/O.
// The stubs read as $02 (an opcode that jams the core), so a call into a routine the model does
// not answer stops the run at that routine's address. What the stubs hold (kernal* below):
//   $FFFA/$FFFC/$FFFE  NMI $FE43, reset $FCE2, IRQ/BRK $FF48
//   $FF48  pushes A, X, Y as the KERNAL does, then JMP ($0316) for BRK or JMP ($0314) for IRQ
//   $EA31  (default $0314) JSR UDTIM, JSR SCNKEY, LDA $DC0D to acknowledge CIA 1, then $EA81
//   $EA81  PLA TAY PLA TAX PLA RTI;  $FEBC the same for the NMI path
//   $FE43  SEI, JMP ($0318);  $FE47 (default $0318) pushes A, X, Y, reads $DD0D, JMP $FEBC
//   $FE66  (default $0316, BRK) and $FCE2 (reset) stop the run and say so
// Answered natively, each ending as RTS (kKernalAnswerCycles each):
//   GETIN  $FFE4  A = the next character of the keyboard buffer ($0277, count $C6) or 0; C = 0
//   SCNKEY $FF9F  a key newly down goes into the buffer (space $20, return $0D); $CB/$C5 = the
//                 matrix code (column * 8 + row) or $40 for none
//   UDTIM  $FFEA  the jiffy clock $A0-$A2 counts on
//   CHROUT $FFD2  the character is kept (output())
//   STOP   $FFE1  Z = 0: the stop key is never down
//   RESTOR $FF8A  the default vectors go back to $0314-$0333
// As in the real machine, GETIN only sees keys that SCNKEY put into the buffer, which the
// KERNAL's interrupt does 60 times a second: a program that masks interrupts must call SCNKEY.
//
// Colour RAM holds nybbles; the processor reads its high nybble as kColourRamHighBits.
// The character ROM, seen by the processor at $D000 with CHAREN 0 and by the VIC-II at
// $1000-$1FFF and $9000-$9FFF of banks 0 and 2, reads as characterRomByte(): every row of
// glyph n is n & $FF. SID ($D400-$D7FF) keeps what is written and reads 0; $DE00-$DFFF read $FF.
// CIA 2 port A lines read 1 where not driven (no serial devices); the VIC bank is the inverted
// low two bits of its lines. Keys pull the matrix low as the real keyboard does ($DC00 selects
// columns by port A, $DC01 reads rows on port B; space is column 7, row 4).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/model/Cia.h"
#include "machine/model/Cpu6502.h"
#include "machine/model/Vic.h"

namespace machine {

constexpr std::uint16_t kBasicStart = 0x0801;
// SYS returns here: BASIC goes on only if the program left BASIC and KERNAL banked in.
constexpr std::uint16_t kSysReturnAddress = 0xE147;
constexpr std::uint16_t kKernalIrqEntry = 0xFF48, kKernalNmiEntry = 0xFE43, kKernalReset = 0xFCE2;
constexpr std::uint16_t kDefaultIrqHandler = 0xEA31, kIrqRestore = 0xEA81, kDefaultBrkHandler = 0xFE66,
                        kDefaultNmiHandler = 0xFE47, kNmiRestore = 0xFEBC;
constexpr std::uint16_t kGetin = 0xFFE4, kScnkey = 0xFF9F, kUdtim = 0xFFEA, kChrout = 0xFFD2,
                        kStop = 0xFFE1, kRestor = 0xFF8A;
constexpr int kKernalAnswerCycles = 40;
constexpr std::uint8_t kColourRamHighBits = 0xF0;
constexpr std::uint8_t kJamOpcode = 0x02;
constexpr std::uint16_t kPalTimerALatch = 0x4025;   // the KERNAL's 60 Hz interrupt on a PAL machine
constexpr int kSpaceColumn = 7, kSpaceRow = 4;

std::uint8_t characterRomByte(std::uint16_t offset);

// A .prg's bytes as LOAD put them: [start, end).
struct LoadedRange {
    std::uint16_t start = 0;
    std::uint32_t end = 0;
};

// A write to a VIC-II register as the processor made it: the raster line and cycle of the write
// cycle (the chip acts on it from the next cycle on) and the machine's cycles so far.
struct VicWrite {
    int reg = 0;
    std::uint8_t value = 0;
    int line = 0, cycle = 0;
    std::uint64_t at = 0;
};

// What a program must leave as it found it for BASIC to go on.
struct MachineState {
    std::array<std::uint8_t, vicreg::Last + 1> vic{};   // as read; $D011 as written less the compare's bit 8; no $D012, $D019
    std::uint8_t port00 = 0, port01 = 0;                // processor port direction and data
    std::uint8_t cia2PortA = 0, cia2DirA = 0;           // $DD00 as read (the VIC bank bits) and $DD02
    std::uint8_t cia1Mask = 0, cia2Mask = 0;            // enabled CIA interrupts
    bool cia1TimerA = false;                            // the KERNAL's 60 Hz timer runs
    std::uint16_t irqVector = 0, brkVector = 0, nmiVector = 0;   // $0314, $0316, $0318
    bool interruptsMasked = false;                      // the processor's I flag
    bool operator==(const MachineState&) const = default;
};
// One line per difference ("$D011 $1B -> $3B"), empty when equal.
std::string describeDifferences(const MachineState& before, const MachineState& after);

class C64 : private Bus, private VicMemory {
public:
    // The machine as the KERNAL leaves it at the READY prompt: vectors, VIC-II, CIAs, $01 = $37,
    // the screen at $0400 cleared with spaces in light blue, the 60 Hz interrupt running.
    C64();
    C64(const C64&) = delete;
    C64& operator=(const C64&) = delete;

    // LOAD "NAME",8,1: the bytes go to the load address in their first two bytes; also sets the
    // end of the program ($AE/$AF and BASIC's $2D/$2E). An empty range for fewer than 3 bytes.
    LoadedRange loadPrg(std::span<const std::uint8_t> prg);
    // The address in the first BASIC line's SYS (token $9E and decimal digits), or -1.
    int basicSysAddress() const;
    // RUN: starts the SYS of the first line as BASIC would (registers from $030C-$030F, a return
    // into kSysReturnAddress on the stack). False when the line has no SYS.
    bool runBasicSys();
    void sys(std::uint16_t address);

    // Runs whole PAL frames (312 lines of 63 cycles), or fewer when the program returned or stopped.
    void runFrames(int frames);
    void runCycles(std::uint64_t cycles);
    // Runs until the program returned to BASIC or stopped, at most maxFrames; returned().
    bool runUntilReturned(int maxFrames);
    bool returned() const { return returned_; }
    // Jammed, a BRK into the default handler, a reset: why the run stopped, empty when it has not.
    bool stopped() const { return !stopReason_.empty(); }
    const std::string& stopReason() const { return stopReason_; }
    std::uint64_t cycles() const { return cpu_.cycles(); }
    // Every VIC-II register write from now on goes into log (null: no more).
    void recordVicWrites(std::vector<VicWrite>* log) { vicWrites_ = log; }

    void pressKey(int column, int row);
    void releaseKey(int column, int row);
    void pressSpace() { pressKey(kSpaceColumn, kSpaceRow); }
    void releaseSpace() { releaseKey(kSpaceColumn, kSpaceRow); }

    // The byte the processor would read now, without side effects (no interrupt acknowledged).
    std::uint8_t peek(std::uint16_t address) const;
    // A write as the processor makes it (I/O when visible, else RAM).
    void poke(std::uint16_t address, std::uint8_t value) { write(address, value); }
    std::uint8_t ram(std::uint16_t address) const { return ram_[address]; }
    void setRam(std::uint16_t address, std::uint8_t value) { ram_[address] = value; }
    std::uint8_t colourRam(int index) const { return colourRam_[static_cast<std::size_t>(index & 0x3FF)]; }
    void setColourRam(int index, std::uint8_t value) { colourRam_[static_cast<std::size_t>(index & 0x3FF)] = value & 0x0F; }

    bool basicVisible() const;
    bool kernalVisible() const;
    bool ioVisible() const;
    bool characterRomVisible() const;
    int vicBank() const { return 3 - (cia2_.linesA() & 3); }

    MachineState state() const;
    const Screen& screen() const { return vic_.screen(); }
    const std::string& output() const { return output_; }

    Cpu6502& cpu() { return cpu_; }
    Vic& vic() { return vic_; }
    const Vic& vic() const { return vic_; }
    Cia& cia1() { return cia1_; }
    Cia& cia2() { return cia2_; }
    const Cia& cia1() const { return cia1_; }
    const Cia& cia2() const { return cia2_; }

private:
    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t vicRead(std::uint16_t address14) const override;
    std::uint8_t colourNybble(std::uint16_t index) const override { return colourRam_[index & 0x3FF] & 0x0F; }

    std::uint8_t readBus(std::uint16_t address, bool sideEffects) const;
    std::uint8_t readIo(std::uint16_t address, bool sideEffects) const;
    std::uint8_t processorPortLines() const;
    std::uint8_t keyboardRows() const;
    std::uint8_t keyboardColumns() const;
    void step();
    // Runs the chips through cycles done_..last of the instruction being run, holding the
    // processor on each read cycle the VIC-II has BA low in.
    void runInstructionCycles(int last, std::uint8_t writeCycles);
    bool answerKernal(std::uint16_t pc);
    void scanKeyboard();
    void restoreVectors();
    void buildStubs();
    void powerOn();

    Cpu6502 cpu_;
    Vic vic_;
    mutable Cia cia1_, cia2_;   // reading $DC0D/$DD0D acknowledges
    std::array<std::uint8_t, 0x10000> ram_{};
    std::array<std::uint8_t, 0x400> colourRam_{};
    std::array<std::uint8_t, 0x2000> basicStub_{}, kernalStub_{};
    std::array<std::uint8_t, 0x20> sid_{};
    std::uint8_t port00_ = 0, port01_ = 0;
    std::array<std::uint8_t, 8> pressed_{};   // per column, the rows held down
    std::array<std::uint8_t, 8> scanned_{};   // what SCNKEY saw last time
    bool returned_ = false, nmiLine_ = false;
    bool inInstruction_ = false;   // the core is in step(): a bus access first runs the chips to its cycle
    int done_ = 0;                 // the cycles of the instruction the chips have run
    std::uint64_t held_ = 0;       // cycles the processor was held in the instruction
    std::uint64_t ticks_ = 0;
    std::vector<VicWrite>* vicWrites_ = nullptr;
    std::string stopReason_, output_;
};

} // namespace machine
