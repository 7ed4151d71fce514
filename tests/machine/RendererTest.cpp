// The VIC-II renderer against hand-built screens: every pixel of each mode compared with the
// colour worked out here from the documented rules, straight from the bytes in memory.

#include <gtest/gtest.h>

#include <functional>

#include "machine/Programs.h"
#include "machine/model/C64.h"

namespace {

using machine::C64;
using machine::kScreenHeight;
using machine::kScreenWidth;

constexpr std::uint8_t kBg[4] = {6, 9, 12, 15};

struct Scene {
    std::uint16_t bankBase = 0, screen = 0x0400, glyphs = 0x2000;
    std::uint32_t seed = 1;
};

std::uint8_t next(std::uint32_t& seed)
{
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 16);
}

// Random screen codes, glyph or bitmap bytes and colour nybbles; the VIC-II registers given.
void build(C64& c64, const Scene& s, std::uint8_t d011, std::uint8_t d016, std::uint8_t d018, std::uint8_t dd00)
{
    std::uint32_t seed = s.seed;
    for (int i = 0; i < 1000; ++i)
        c64.setRam(static_cast<std::uint16_t>(s.bankBase + s.screen + i), next(seed));
    for (int i = 0; i < 8000; ++i)
        c64.setRam(static_cast<std::uint16_t>(s.bankBase + s.glyphs + i), next(seed));
    for (int i = 0; i < 1000; ++i)
        c64.setColourRam(i, next(seed));
    c64.poke(0xD011, d011);
    c64.poke(0xD016, d016);
    c64.poke(0xD018, d018);
    c64.poke(0xDD00, dd00);
    c64.poke(0xD020, 11);
    for (int i = 0; i < 4; ++i)
        c64.poke(static_cast<std::uint16_t>(0xD021 + i), kBg[i]);
}

struct Cell {
    std::uint8_t code, colour, bits;   // screen byte, colour nybble, the glyph or bitmap byte of this row
    int pixel;                         // 0-7 from the left
};

using Rule = std::function<std::uint8_t(const Cell&)>;

Cell cellAt(const C64& c64, const Scene& s, bool bitmap, bool ecm, int x, int y)
{
    const int cell = (y / 8) * 40 + x / 8;
    Cell c;
    c.code = c64.ram(static_cast<std::uint16_t>(s.bankBase + s.screen + cell));
    c.colour = c64.colourRam(cell) & 0x0F;
    const int glyph = ecm ? (c.code & 0x3F) : c.code;
    const int at = bitmap ? cell * 8 + y % 8 : glyph * 8 + y % 8;
    c.bits = c64.ram(static_cast<std::uint16_t>(s.bankBase + s.glyphs + at));
    c.pixel = x % 8;
    return c;
}

int bit(const Cell& c) { return (c.bits >> (7 - c.pixel)) & 1; }
int pair(const Cell& c) { return (c.bits >> (6 - (c.pixel & 6))) & 3; }

void expectScreen(const C64& c64, const Scene& s, bool bitmap, bool ecm, const Rule& rule, const char* what)
{
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const std::uint8_t want = rule(cellAt(c64, s, bitmap, ecm, x, y));
            if (c64.vic().pixel(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << int(c64.vic().pixel(x, y)) << " not " << int(want);
        }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(C64Renderer, HiresTextShowsTheColourNybbleOnTheBackground)
{
    C64 c64;
    const Scene s;
    build(c64, s, 0x1B, 0xC8, 0x18, 0x97);
    c64.vic().renderStill();
    expectScreen(c64, s, false, false, [](const Cell& c) { return bit(c) ? c.colour : kBg[0]; }, "hires text");
    EXPECT_EQ(c64.vic().borderColour(), 11);
}

TEST(C64Renderer, MulticolourTextPairsBitsWhereColourBitThreeIsSet)
{
    C64 c64;
    const Scene s{.seed = 2};
    build(c64, s, 0x1B, 0xD8, 0x18, 0x97);
    c64.vic().renderStill();
    expectScreen(c64, s, false, false, [](const Cell& c) -> std::uint8_t {
        if (!(c.colour & 8))
            return bit(c) ? c.colour & 7 : kBg[0];
        const std::uint8_t colours[4] = {kBg[0], kBg[1], kBg[2], static_cast<std::uint8_t>(c.colour & 7)};
        return colours[pair(c)];
    }, "multicolour text");
}

TEST(C64Renderer, ExtendedBackgroundTakesTheBackgroundFromTheCodesTopBits)
{
    C64 c64;
    const Scene s{.seed = 3};
    build(c64, s, 0x5B, 0xC8, 0x18, 0x97);
    c64.vic().renderStill();
    expectScreen(c64, s, false, true, [](const Cell& c) { return bit(c) ? c.colour : kBg[c.code >> 6]; },
                 "extended background");
}

struct BankCase {
    std::uint8_t dd00;
    std::uint16_t base;
};
const BankCase kBanks[] = {{0x97, 0x0000}, {0x96, 0x4000}, {0x95, 0x8000}, {0x94, 0xC000}};

struct BitmapCase {
    const char* what;
    std::uint8_t d016, d018;
    std::uint16_t screen;
    Rule rule;
};

TEST(C64Renderer, BitmapsInEachBankTakeTheirColoursFromScreenAndColourRam)
{
    const BitmapCase cases[] = {
        {"hires bitmap", 0xC8, 0x18, 0x0400,
         [](const Cell& c) { return static_cast<std::uint8_t>(bit(c) ? c.code >> 4 : c.code & 0x0F); }},
        {"multicolour bitmap", 0xD8, 0x38, 0x0C00, [](const Cell& c) {
             const std::uint8_t colours[4] = {kBg[0], static_cast<std::uint8_t>(c.code >> 4),
                                              static_cast<std::uint8_t>(c.code & 0x0F), c.colour};
             return colours[pair(c)];
         }}};
    for (const BitmapCase& m : cases)
        for (const BankCase& b : kBanks) {
            C64 c64;
            const Scene s{.bankBase = b.base, .screen = m.screen, .glyphs = 0x2000, .seed = b.base + 4u};
            build(c64, s, 0x3B, m.d016, m.d018, b.dd00);
            c64.vic().renderStill();
            expectScreen(c64, s, true, false, m.rule, m.what);
        }
}

TEST(C64Renderer, TheCharacterRomShadowsBanksZeroAndTwoOnly)
{
    for (const BankCase& b : kBanks) {
        C64 c64;
        // Glyphs at $1000 of the bank: the ROM pattern (each row of glyph n is n) in banks 0 and 2.
        const Scene s{.bankBase = b.base, .screen = 0x0400, .glyphs = 0x1000, .seed = 6};
        build(c64, s, 0x1B, 0xC8, 0x14, b.dd00);
        c64.vic().renderStill();
        const bool rom = b.base == 0x0000 || b.base == 0x8000;
        expectScreen(c64, s, false, false, [rom](const Cell& c) {
            Cell shown = c;
            if (rom)
                shown.bits = c.code;
            return bit(shown) ? c.colour : kBg[0];
        }, rom ? "character ROM" : "glyphs in RAM");
    }
}

TEST(C64Renderer, TheInvalidModesShowBlack)
{
    for (const auto& [d011, d016] : {std::pair{0x7B, 0xC8}, std::pair{0x7B, 0xD8}, std::pair{0x5B, 0xD8}}) {
        C64 c64;
        build(c64, Scene{.seed = 7}, static_cast<std::uint8_t>(d011), static_cast<std::uint8_t>(d016), 0x18, 0x97);
        c64.vic().renderStill();
        for (std::uint8_t p : c64.screen())
            ASSERT_EQ(p, 0) << std::hex << d011 << " " << d016;
    }
}

TEST(C64Renderer, TheBorderCoversTheScreenWithoutDisplayAndNarrowsItWith24Rows38Columns)
{
    {
        C64 c64;
        build(c64, Scene{}, 0x0B, 0xC8, 0x18, 0x97);   // display off
        c64.vic().renderStill();
        for (std::uint8_t p : c64.screen())
            ASSERT_EQ(p, 11);
    }
    C64 plain, narrow;
    build(plain, Scene{}, 0x1B, 0xC8, 0x18, 0x97);
    build(narrow, Scene{}, 0x13, 0xC0, 0x18, 0x97);   // 24 rows, 38 columns, no scroll
    plain.vic().renderStill();
    narrow.vic().renderStill();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const bool border = y < 4 || y >= kScreenHeight - 4 || x < 7 || x >= kScreenWidth - 9;
            ASSERT_EQ(narrow.vic().pixel(x, y), border ? 11 : plain.vic().pixel(x, y)) << x << "," << y;
        }
}

TEST(C64Renderer, ScrollingMovesThePictureAndTheBadLinesFollowYScroll)
{
    C64 plain;
    const Scene s;
    build(plain, s, 0x1B, 0xC8, 0x18, 0x97);
    plain.vic().renderStill();

    C64 down;
    build(down, s, 0x1C, 0xC8, 0x18, 0x97);   // YSCROLL 4: bad lines one line later
    down.setRam(0x3FFF, 0x00);                 // the idle fetch shows background
    down.vic().renderStill();
    for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(down.vic().pixel(x, 0), kBg[0]) << x;
        for (int y = 1; y < kScreenHeight; ++y)
            ASSERT_EQ(down.vic().pixel(x, y), plain.vic().pixel(x, y - 1)) << x << "," << y;
    }

    C64 right;
    build(right, s, 0x1B, 0xCB, 0x18, 0x97);   // XSCROLL 3
    right.vic().renderStill();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(right.vic().pixel(x, y), x < 3 ? kBg[0] : plain.vic().pixel(x - 3, y)) << x << "," << y;
}

TEST(C64Renderer, EachRasterLineIsDrawnFromTheRegistersOfItsTime)
{
    C64 c64;
    for (int i = 0; i < 0x800; ++i)
        c64.setRam(static_cast<std::uint16_t>(0x2000 + i), 0);   // blank glyphs: every pixel background
    c64.poke(0xD018, 0x18);
    // Background 0 until line 150, then 2 until line 250, each frame.
    machinetest::place(c64, 0xC000, {0x78,                               // SEI
                                     0xA9, 0x00, 0x8D, 0x21, 0xD0,       // LDA #0 STA $D021
                                     0xAD, 0x12, 0xD0, 0xC9, 0x96,       // LDA $D012 CMP #150
                                     0xD0, 0xF9,                         // BNE
                                     0xA9, 0x02, 0x8D, 0x21, 0xD0,       // LDA #2 STA $D021
                                     0xAD, 0x12, 0xD0, 0xC9, 0xFA,       // LDA $D012 CMP #250
                                     0xD0, 0xF9,                         // BNE
                                     0x4C, 0x01, 0xC0});                 // JMP
    c64.sys(0xC000);
    c64.runFrames(2);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    for (int y = 0; y < kScreenHeight; ++y) {
        const int line = machine::kFirstVisibleLine + y;
        if (line == 150 || line == 250)
            continue;   // the writes land within these lines
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(c64.vic().pixel(x, y), line < 150 ? 0 : 2) << x << "," << y;
    }
}

} // namespace
