// The line-by-line programs (FLI in multicolour, AFLI in hires) on the model: made by the
// program builder from file bytes made here, loaded and started by their SYS from many raster
// positions. The write log proves the timing (each line's $D011 write in the one cycle that makes
// a bad line without starting the rows again, each $D018 write between the line before's last
// matrix fetch and the line's first), the screen is the one the chip shows of the file's bytes
// pixel by pixel, the leftmost three columns and only they show the open bus, and after a key
// everything is back as it was at the SYS.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/ScreenDump.h"
#include "machine/Programs.h"
#include "machine/model/C64.h"
#include "output/FliFile.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using machine::C64;
using machine::kScreenHeight;
using machine::kScreenWidth;

constexpr int kFirstLine = machine::kFirstVisibleLine;   // 51: pixel row 0
constexpr int kLastBadLine = 0xF7;                       // the last raster line that can be a bad line
constexpr int kFliD011Cycle = 14;   // seen in cycle 15: after RC's restart, in time for BA
constexpr int kFetchesEnd = 54, kFirstRealFetch = 18;   // a late bad line's first three fetches are open bus
constexpr int kRowsStartCycle = 58;                     // RC and VCBASE move on

struct LineFile {
    ViewerKind kind;
    std::vector<std::uint8_t> bytes;   // without the load address
    // The sections in it.
    std::size_t screens() const { return kind == ViewerKind::Fli ? 1024 : 0; }
    std::size_t bitmap() const { return screens() + 8 * 1024; }
    std::uint8_t screenByte(int n, int cell) const { return bytes[screens() + std::size_t(n * 1024 + cell)]; }
    std::uint8_t colourRam(int cell) const { return kind == ViewerKind::Fli ? bytes[std::size_t(cell)] & 15 : 0; }
    std::uint8_t bitmapByte(int y, int column) const
    {
        return bytes[bitmap() + std::size_t((y / 8) * 320 + column * 8 + (y & 7))];
    }
};

LineFile randomFile(ViewerKind kind, std::uint32_t seed)
{
    LineFile f{kind, std::vector<std::uint8_t>(kind == ViewerKind::Fli ? program::kFliFileBytes : program::kAfliFileBytes)};
    for (std::uint8_t& b : f.bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return f;
}

// What the chip shows of the file, worked out from its bytes: pixel row y has screen y & 7; the
// rows below the last bad line keep the colours fetched on it; the leftmost three columns have
// the open bus for colours.
std::uint8_t shownPixel(const LineFile& f, int x, int y)
{
    const int column = x / 8, cell = (y / 8) * 40 + column;
    const int fetchedRow = std::min(y, kLastBadLine - kFirstLine);
    std::uint8_t screen = f.screenByte(fetchedRow & 7, cell), colourRam = f.colourRam(cell);
    if (column < 3) {
        screen = machine::kOpenBusMatrix;
        colourRam = machine::kOpenBusColour;
    }
    const std::uint8_t bits = f.bitmapByte(y, column);
    if (f.kind == ViewerKind::Afli)
        return (bits >> (7 - x % 8)) & 1 ? screen >> 4 : screen & 15;
    switch ((bits >> (6 - (x % 8 & 6))) & 3) {
    case 0: return 0;   // the background: black, the file keeps none
    case 1: return screen >> 4;
    case 2: return screen & 15;
    default: return colourRam;
    }
}

int wrongPixels(const C64& c64, const LineFile& f, std::string& first)
{
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const int want = shownPixel(f, x, y), got = c64.vic().pixel(x, y);
            if (want != got && wrong++ == 0)
                first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) + " not " +
                        std::to_string(want);
        }
    return wrong;
}

// The writes of one frame (from raster line 0 on), the frame given by its first cycle.
std::vector<machine::VicWrite> frameWrites(const std::vector<machine::VicWrite>& log, int reg, std::uint64_t from)
{
    std::vector<machine::VicWrite> out;
    for (const machine::VicWrite& w : log)
        if (w.reg == reg && w.at >= from && w.at < from + machine::kCyclesPerFrame)
            out.push_back(w);
    return out;
}

struct Seen {
    int frames = 0;
    std::vector<int> d011Cycles, d018Cycles;   // every cycle seen, for the message
};

// Checks one frame's line writes: per raster line 51-247 one $D011 write of its YSCROLL in the
// cycle that makes the late bad line, one $D018 write of its row's screen in its window; and
// before them, on line 50, YSCROLL 2 after the line's last matrix fetch, in time for cycle 58 to
// start the rows.
void expectLineWrites(const std::vector<machine::VicWrite>& log, std::uint64_t from, Seen& run)
{
    const auto d011 = frameWrites(log, 0x11, from), d018 = frameWrites(log, 0x18, from);
    const auto onLine50 = [](const machine::VicWrite& w) { return w.line == kFirstLine - 1; };
    ASSERT_EQ(std::count_if(d011.begin(), d011.end(), onLine50), 1);
    const machine::VicWrite& start = *std::find_if(d011.begin(), d011.end(), onLine50);
    EXPECT_GT(start.cycle, kFetchesEnd);
    EXPECT_LT(start.cycle, kRowsStartCycle);
    EXPECT_EQ(start.value, 0x3A);
    for (int line = kFirstLine; line <= kLastBadLine; ++line) {
        SCOPED_TRACE("raster line " + std::to_string(line));
        const int row = line - kFirstLine;
        const auto on = [line](const machine::VicWrite& w) { return w.line == line; };
        ASSERT_EQ(std::count_if(d011.begin(), d011.end(), on), 1);
        const machine::VicWrite& yscroll = *std::find_if(d011.begin(), d011.end(), on);
        EXPECT_EQ(yscroll.cycle, kFliD011Cycle);
        EXPECT_EQ(yscroll.value, 0x38 | (line & 7));
        run.d011Cycles.push_back(yscroll.cycle);
        // $D018: after the line before's last fetch, before this line's first real one.
        const auto inWindow = [line](const machine::VicWrite& w) {
            return (w.line == line - 1 && w.cycle > kFetchesEnd) || (w.line == line && w.cycle < kFirstRealFetch);
        };
        ASSERT_EQ(std::count_if(d018.begin(), d018.end(), inWindow), 1);
        const machine::VicWrite& screen = *std::find_if(d018.begin(), d018.end(), inWindow);
        EXPECT_EQ(screen.value, 0x08 | (row & 7) << 4);
        run.d018Cycles.push_back(screen.cycle);
    }
    // None on the lines that can have no bad line.
    for (const machine::VicWrite& w : d011)
        EXPECT_LE(w.line, kLastBadLine) << "$D011 on line " << w.line;
    ++run.frames;
}

// Runs a program from a SYS after `delay` cycles of BASIC, checks two whole frames and the return.
void proveLineProgram(const LineFile& f, std::uint64_t delay, Seen& run, const char* dumpName = nullptr)
{
    const ProgramFile prg = lineColourProgram(f.kind, f.bytes, -1);
    ASSERT_TRUE(prg);
    ASSERT_EQ(prg.bytes.size(), std::size_t(program::kLineEnd - program::kLoadAddress + 2));
    C64 c64;
    c64.loadPrg(prg.bytes);
    ASSERT_EQ(c64.basicSysAddress(), program::kSysAddress);
    machinetest::changeBasicState(c64);
    // BASIC waiting for a key, with its 60 Hz interrupt, stands in a loop of its own.
    c64.setRam(0xC000, 0x4C);
    c64.setRam(0xC001, 0x00);
    c64.setRam(0xC002, 0xC0);
    c64.cpu().pc = 0xC000;
    c64.runCycles(delay);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    ASSERT_TRUE(c64.runBasicSys());
    const machine::MachineState atSys = c64.state();
    const auto colourRamAtSys = machinetest::colourRamOf(c64);
    std::vector<machine::VicWrite> log;
    c64.recordVicWrites(&log);

    // Two frames to set up (keeping and filling colour RAM takes one), then a whole frame from
    // its line 0.
    c64.runFrames(2);
    const std::uint64_t toLineZero = machine::kCyclesPerFrame - std::uint64_t(c64.vic().rasterLine()) *
                                     machine::kCyclesPerLine - std::uint64_t(c64.vic().cycleInLine());
    c64.runCycles(toLineZero);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    ASSERT_LE(c64.vic().rasterLine(), 1);
    const std::size_t before = log.size();
    c64.runFrames(1);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    ASSERT_FALSE(c64.returned()) << "returned before a key";
    ASSERT_GT(log.size(), before);
    const machine::VicWrite& firstWrite = log[before];
    expectLineWrites(log, firstWrite.at - std::uint64_t(firstWrite.line * machine::kCyclesPerLine + firstWrite.cycle),
                     run);
    std::string first;
    EXPECT_EQ(wrongPixels(c64, f, first), 0) << first;
    if (dumpName)
        machine::dumpScreen(c64, dumpName);
    EXPECT_EQ(c64.vic().borderColour(), 0);
    c64.recordVicWrites(nullptr);

    machinetest::expectReturnAfterSpace(c64, atSys, colourRamAtSys);
}

TEST(C64LinePrograms, EachLineGetsItsScreenInItsCycleFromAnyStartAndTheScreenIsTheFilesPixelByPixel)
{
    for (const ViewerKind kind : {ViewerKind::Fli, ViewerKind::Afli}) {
        SCOPED_TRACE(kind == ViewerKind::Fli ? "FLI" : "AFLI");
        const LineFile f = randomFile(kind, kind == ViewerKind::Fli ? 11u : 29u);
        Seen run;
        // SYS from every cycle of a line, and from lines inside and outside the picture.
        for (std::uint64_t delay = 0; delay < machine::kCyclesPerLine; ++delay)
            proveLineProgram(f, delay * 317, run);
        for (std::uint64_t line : {50u, 51u, 150u, 247u, 260u, 311u})
            proveLineProgram(f, line * machine::kCyclesPerLine + 7, run);
        EXPECT_EQ(run.frames, machine::kCyclesPerLine + 6);
        // One cycle for every line of every run: the raster is stable.
        EXPECT_EQ(std::count(run.d018Cycles.begin(), run.d018Cycles.end(), run.d018Cycles.front()),
                  std::ptrdiff_t(run.d018Cycles.size()));
        EXPECT_EQ(run.d018Cycles.front(), 6);
    }
}

// A picture whose every row of every cell could show all four colours: the open bus shows in
// columns 0-2 of every row, exactly 24 pixels a row, and nowhere else.
TEST(C64LinePrograms, TheOpenBusColoursCoverExactlyTheFirstThreeColumns)
{
    for (const ViewerKind kind : {ViewerKind::Fli, ViewerKind::Afli}) {
        SCOPED_TRACE(kind == ViewerKind::Fli ? "FLI" : "AFLI");
        LineFile f = randomFile(kind, 1u);
        std::fill(f.bytes.begin(), f.bytes.end(), 0);
        for (int n = 0; n < 8; ++n)
            for (int cell = 0; cell < 1024; ++cell)
                f.bytes[f.screens() + std::size_t(n * 1024 + cell)] = 0x25;   // red and green
        if (kind == ViewerKind::Fli)
            std::fill(f.bytes.begin(), f.bytes.begin() + 1024, std::uint8_t{6});   // blue
        std::fill(f.bytes.begin() + std::ptrdiff_t(f.bitmap()), f.bytes.end(), std::uint8_t{0x1B});   // 0 1 2 3 / 00011011
        Seen run;
        proveLineProgram(f, 0, run);

        C64 c64;
        const ProgramFile prg = lineColourProgram(kind, f.bytes, -1);
        c64.loadPrg(prg.bytes);
        ASSERT_TRUE(c64.runBasicSys());
        c64.runFrames(3);
        for (int y = 0; y < kScreenHeight; ++y) {
            int open = 0, firstOpen = kScreenWidth, lastOpen = -1;
            for (int x = 0; x < kScreenWidth; ++x) {
                const std::uint8_t p = c64.vic().pixel(x, y);
                if (p == 15 || p == machine::kOpenBusColour) {
                    ++open;
                    firstOpen = std::min(firstOpen, x);
                    lastOpen = std::max(lastOpen, x);
                }
            }
            // AFLI shows grey in every pixel of the three columns; FLI the three colours the
            // bit pairs 01, 10, 11 take, the background where they are 00.
            EXPECT_EQ(open, kind == ViewerKind::Afli ? 24 : 18) << "row " << y;
            EXPECT_EQ(firstOpen, kind == ViewerKind::Afli ? 0 : 2) << "row " << y;
            EXPECT_EQ(lastOpen, 23) << "row " << y;
        }
    }
}

// A photo converted to Koala (background black) or Doodle, its cells given to every pixel row:
// the line viewers show the same picture but for the three columns of the open bus.
TEST(C64LinePrograms, AConvertedPhotoShowsThroughTheLineViewersButForThreeColumns)
{
    struct Case {
        ViewerKind kind;
        SaveType type;
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {{ViewerKind::Fli, SaveType::Koala, "photo.koa", {"--background", "0"}},
                          {ViewerKind::Afli, SaveType::Doodle, "photo.dd", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::vector<std::string> args = {"convert", testsupport::sourcePath("resources/samples/hubble.jpg"),
                                         dir.file(c.name)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto made = testsupport::runProgram(dir, "", args, "");
        ASSERT_EQ(made.status, 0) << made.err;
        const std::vector<std::uint8_t> file = testsupport::readFile(dir.file(c.name));
        const auto parts = splitVic2(file, c.type, true);
        const auto picture = readVic2File(file);
        ASSERT_TRUE(parts && picture);
        LineFile f = randomFile(c.kind, 5u);
        for (int n = 0; n < 8; ++n)
            std::copy_n(parts->matrix, 1000, f.bytes.begin() + std::ptrdiff_t(f.screens() + std::size_t(n) * 1024));
        if (c.kind == ViewerKind::Fli)
            std::copy_n(parts->colourRam, 1000, f.bytes.begin());
        std::copy_n(parts->bitmap, 8000, f.bytes.begin() + std::ptrdiff_t(f.bitmap()));
        Seen run;
        proveLineProgram(f, 1234, run, c.kind == ViewerKind::Fli ? "fli-hubble" : "afli-hubble");

        C64 c64;
        c64.loadPrg(lineColourProgram(c.kind, f.bytes, -1).bytes);
        ASSERT_TRUE(c64.runBasicSys());
        c64.runFrames(3);
        const int xScale = kScreenWidth / picture->width;
        int wrong = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 24; x < kScreenWidth; ++x)
                wrong += c64.vic().pixel(x, y) != picture->colours[std::size_t(y * picture->width + x / xScale)];
        EXPECT_EQ(wrong, 0);
    }
}

// A program read back gives the file it was made of, with the address that file loads at.
// A photo converted with no option but the output name (and --format for the program): the
// program holds the file's bytes where the file loads them, runs on the machine from its SYS to
// the picture the chip shows of them, and that is the file's own picture read back, rows 197-199
// too: no bad line can follow after raster line $F7, and the colour limit gave them row 196's screen.
TEST(C64LinePrograms, AConvertedPhotoRunsAsAFliOrAfliProgram)
{
    struct Case {
        const char* format;
        const char* file;
        ViewerKind kind;
        SaveType type;
        const char* quality;
    };
    const Case cases[] = {{"fli", "photo.fli", ViewerKind::Fli, SaveType::FliDesigner, "standard"},
                          {"afli", "photo.afl", ViewerKind::Afli, SaveType::Afli, "standard"},
                          {"fli", "photo.fli", ViewerKind::Fli, SaveType::FliDesigner, "best"},
                          {"afli", "photo.afl", ViewerKind::Afli, SaveType::Afli, "best"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.quality);
        testsupport::TempDir dir;
        const std::string photo = testsupport::sourcePath("resources/samples/hubble.jpg");
        const auto program = testsupport::runProgram(
            dir, "", {"convert", photo, dir.file("photo.prg"), "--format", c.format, "--quality", c.quality}, "");
        const auto plain =
            testsupport::runProgram(dir, "", {"convert", photo, dir.file(c.file), "--quality", c.quality}, "");
        ASSERT_EQ(program.status, 0) << program.err;
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::vector<std::uint8_t> prg = testsupport::readFile(dir.file("photo.prg"));
        const std::vector<std::uint8_t> file = testsupport::readFile(dir.file(c.file));
        ASSERT_GT(file.size(), 2u);
        const LineFile f{c.kind, std::vector<std::uint8_t>(file.begin() + 2, file.end())};
        EXPECT_EQ(prg, lineColourProgram(c.kind, f.bytes, -1).bytes);
        Seen run;
        proveLineProgram(f, 777, run, c.kind == ViewerKind::Fli ? "fli-photo" : "afli-photo");

        const auto parts = splitFli(file, c.type, true);
        ASSERT_TRUE(parts);
        const auto decoded = decodeFli(*parts);
        ASSERT_TRUE(decoded);
        const int xScale = kScreenWidth / decoded->width;
        int differ = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                differ += decoded->colours[std::size_t(y * decoded->width + x / xScale)] != shownPixel(f, x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST(C64LinePrograms, AProgramGivesBackItsFile)
{
    for (const ViewerKind kind : {ViewerKind::Fli, ViewerKind::Afli}) {
        const LineFile f = randomFile(kind, 8u);
        const ProgramFile prg = lineColourProgram(kind, f.bytes, 3);
        const auto file = pictureFileOfProgram(prg.bytes);
        ASSERT_TRUE(file);
        const int address = kind == ViewerKind::Fli ? 0x3C00 : 0x4000;
        ASSERT_EQ(file->size(), f.bytes.size() + 2);
        EXPECT_EQ((*file)[0] | (*file)[1] << 8, address);
        EXPECT_TRUE(std::equal(f.bytes.begin(), f.bytes.end(), file->begin() + 2));
        std::vector<std::uint8_t> other = prg.bytes;
        other[program::kValues - program::kLoadAddress + 2 + 1] ^= 0x10;   // not our viewer's $D016
        EXPECT_FALSE(pictureFileOfProgram(other));
    }
}

TEST(C64LinePrograms, AShortFileMakesNoProgram)
{
    for (const ViewerKind kind : {ViewerKind::Fli, ViewerKind::Afli}) {
        LineFile f = randomFile(kind, 3u);
        f.bytes.pop_back();
        EXPECT_EQ(lineColourProgram(kind, f.bytes, -1).refusal, ProgramRefusal::FileShort);
    }
    EXPECT_EQ(lineColourProgram(ViewerKind::MulticolourBitmap, std::vector<std::uint8_t>(20000), -1).refusal,
              ProgramRefusal::FileShort);
}

} // namespace
