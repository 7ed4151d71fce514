// VICE palette files: the exact bytes written, the round trip for every chip, and how the
// reader takes line ends, comments, number prefixes, long lines and malformed data.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "palette/VicePalette.h"

namespace {

using namespace std::string_literals;

// Both sides of nearly every check use this one matrix: the reader converts with it and
// expectColour computes the wanted value with it. Only ConvertsWithTheWeightsInForce passes a
// different one.
const ColorMatrix kItu601 = buildColorMatrix(kItu601Yr, kItu601Yb);

// A 16-colour palette whose colours are marked, so that a colour the reader left alone shows.
struct MarkedPalette {
    // Storage for the palette below, which only points at it. A copied MarkedPalette would still
    // refer to the colours of the object it was copied from, so each test creates its own.
    ChipColor colours[16];
    ChipPalette palette;

    MarkedPalette()
    {
        // The order is index, u, v, y. Each colour gets its own index and luma, 200 to 215, so a
        // colour that was overwritten or moved to another slot no longer matches isMarked.
        for (int i = 0; i < 16; ++i)
            colours[i] = {uint8_t(i), 7, -7, uint8_t(200 + i)};
        palette.colours = colours;
        palette.count = 16;
    }
};

// The wanted value comes from rgbToYPbPr itself, so this checks which numbers were read, their
// order and their slot, not the arithmetic of the conversion. Pb belongs in u and Pr in v.
void expectColour(const ChipColor& got, int r, int g, int b)
{
    const YPbPr want = rgbToYPbPr(kItu601, r, g, b);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.u, want.pb);
    EXPECT_EQ(got.v, want.pr);
}

// The callers pass the number of colours set as i, which names the first slot that must be
// untouched. That works only while fewer than 16 were set, since i is not checked against the
// array.
bool isMarked(const MarkedPalette& p, int i)
{
    const ChipColor& c = p.colours[i];
    return c.index == i && c.u == 7 && c.v == -7 && c.y == 200 + i;
}

// Keeps only the texts, in the order of the problems, so that a whole list can be compared at
// once. Kinds and line numbers need checks of their own.
std::vector<std::string> messages(const VplReadResult& result)
{
    std::vector<std::string> texts;
    for (const VplProblem& problem : result.problems)
        texts.push_back(problem.message);
    return texts;
}

TEST(VicePaletteWrite, WritesThreeCrLfLinesPerColourWithClampedRgb)
{
    // The members are index, u, v, y. The fourth number on a written line is the upper half of y:
    // 76 gives 4, 124 gives 7, 255 gives f. Colours 2 and 3 leave the RGB range on either side, so
    // they show the clamping: 433 becomes ff and -177 becomes 00.
    ChipColor colours[6] = {
        {0, 0, 0, 0},       {1, 0, 0, 255},       {2, 0, 127, 255},
        {3, -100, 0, 0},    {4, -43, 127, 76},    {5, -42, 54, 124},
    };
    const ChipPalette palette{colours, nullptr, 6};
    EXPECT_EQ(writeVicePalette(palette, kItu601),
              "# color 0\r\n00 00 00 0\r\n\r\n"
              "# color 1\r\nff ff ff f\r\n\r\n"
              "# color 2\r\nff a4 ff f\r\n\r\n"    // RGB 433, 164, 255
              "# color 3\r\n00 22 00 0\r\n\r\n"    // RGB 0, 34, -177
              "# color 4\r\nfe 00 00 4\r\n\r\n"
              "# color 5\r\nc7 63 31 7\r\n\r\n");
}

class VicePaletteRoundTrip : public testing::TestWithParam<VideoChip> {};

// Each data line holds the chip colour's clamped RGB, and reading the file back gives the
// colour that RGB converts to; a colour inside the RGB cube moves by at most one.
TEST_P(VicePaletteRoundTrip, ReadsBackWhatWasWritten)
{
    ChipPalettes palettes;
    ASSERT_TRUE(palettes.load(GetParam()));
    ChipPalette& palette = palettes[GetParam()];
    // A copy is needed because palette refers to the loaded palette itself, and the read below
    // overwrites those colours in place.
    std::vector<ChipColor> before(palette.colours, palette.colours + palette.count);

    const std::string file = writeVicePalette(palette, kItu601);
    const VplReadResult result = readVicePalette(file, kItu601, palette);
    EXPECT_EQ(result.status, VplStatus::Complete);
    EXPECT_EQ(result.coloursSet, palette.count);
    EXPECT_TRUE(result.problems.empty());

    size_t at = 0;
    for (int i = 0; i < palette.count; ++i) {
        SCOPED_TRACE(i);
        int index = -1, r = -1, g = -1, b = -1, d = -1, used = 0;
        // White space in a scanf format matches any run of white space, even none, so this does
        // not prove the CR LF pairs; the exact bytes are compared in
        // WritesThreeCrLfLinesPerColourWithClampedRgb. %n stores the characters consumed and is
        // not counted among the 5 conversions, which is why used has its own check.
        ASSERT_EQ(std::sscanf(file.c_str() + at, "# color %d\r\n%2x %2x %2x %1x\r\n\r\n%n", &index, &r, &g, &b, &d, &used), 5);
        ASSERT_GT(used, 0);
        at += size_t(used);
        EXPECT_EQ(index, i);
        EXPECT_EQ(d, before[i].y >> 4);
        // Not yet clamped: components below 0 or above 255 show that the chip colour lies outside
        // the RGB cube.
        const Rgb exact = yPbPrToRgb(kItu601, before[i].y, before[i].u, before[i].v);
        EXPECT_EQ(r, std::clamp(exact.r, 0, 255));
        EXPECT_EQ(g, std::clamp(exact.g, 0, 255));
        EXPECT_EQ(b, std::clamp(exact.b, 0, 255));

        expectColour(palette.colours[i], r, g, b);
        // A data line carries no index, so reading must leave the one already in the palette.
        EXPECT_EQ(palette.colours[i].index, before[i].index);
        // True only if clamping changed nothing. A clamped colour has lost information and may
        // come back far from where it was, so the limit of one, which allows for integer
        // conversion both ways, is not asked of it.
        if (exact.r == r && exact.g == g && exact.b == b) {
            EXPECT_LE(std::abs(palette.colours[i].y - before[i].y), 1);
            EXPECT_LE(std::abs(palette.colours[i].u - before[i].u), 1);
            EXPECT_LE(std::abs(palette.colours[i].v - before[i].v), 1);
        }
    }
    // The steps taken colour by colour must end exactly at the end of the file, so nothing may
    // follow the last colour.
    EXPECT_EQ(at, file.size());
}

// GoogleTest allows only letters, digits and underscores in these test names and wants them
// unique. The two VIC chips are spelled out here, while the names of TED and VDC come from
// chipName and have to meet that rule.
INSTANTIATE_TEST_SUITE_P(VicePalette, VicePaletteRoundTrip,
                         testing::Values(VideoChip::TED, VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2),
                         [](const testing::TestParamInfo<VideoChip>& info) {
                             return std::string(info.param == VideoChip::VIC1   ? "VIC1"
                                                : info.param == VideoChip::VIC2 ? "VIC2"
                                                                                : chipName(info.param));
                         });

TEST(VicePaletteRead, TakesEveryLineEndAndAMissingLastOne)
{
    // Three of the seven lines hold data. The comments, one of them indented, the empty line and
    // the line of blanks must not use up a colour, so the data lands in colours 0, 1 and 2.
    const char* lines[] = {"# color 0", "0a 14 1e 2", "", "  \t# color 1", "\t 28 32 3c", "   ", "46 50 5a"};
    for (const char* end : {"\n", "\r", "\r\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string file;
        for (const char* line : lines)
            file += line + std::string(end);
        // The second text lacks just the last line end, one or two characters long, so that 46 50
        // 5a is ended by the end of the file alone.
        for (const std::string& text : {file, file.substr(0, file.size() - std::string(end).size())}) {
            MarkedPalette p;
            const VplReadResult result = readVicePalette(text, kItu601, p.palette);
            EXPECT_EQ(result.status, VplStatus::Complete);
            EXPECT_TRUE(result.problems.empty());
            ASSERT_EQ(result.coloursSet, 3);
            expectColour(p.colours[0], 10, 20, 30);
            expectColour(p.colours[1], 40, 50, 60);
            expectColour(p.colours[2], 70, 80, 90);
            EXPECT_TRUE(isMarked(p, 3));
        }
    }
}

struct GoodLine {
    const char* line;
    int r, g, b;
};

// GoogleTest finds this through the namespace of GoodLine, so it has to stay beside the type.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const GoodLine& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.line)); }

class VicePaletteNumbers : public testing::TestWithParam<GoodLine> {};

TEST_P(VicePaletteNumbers, ReadsHexadecimalPrefixesAndIgnoresTheRest)
{
    MarkedPalette p;
    // The s suffix matters: a const char* and a plain literal cannot be added, but a const char*
    // and a std::string can.
    const VplReadResult result = readVicePalette(GetParam().line + "\r\n"s, kItu601, p.palette);
    EXPECT_TRUE(result.problems.empty()) << testing::PrintToString(messages(result));
    ASSERT_EQ(result.coloursSet, 1);
    expectColour(p.colours[0], GetParam().r, GetParam().g, GetParam().b);
    EXPECT_TRUE(isMarked(p, 1));
}

// Digits are hexadecimal with or without 0x, so 10 means 16. A sign is allowed as long as the
// value stays in range, and -0 is 0. Leading zeros do not overflow however many there are. The
// third number ends at the first character that cannot continue it, so 3garbage gives 3, and 0x
// without a digit gives 0 with the x left over as ignored rest.
INSTANTIATE_TEST_SUITE_P(
    VicePalette, VicePaletteNumbers,
    testing::Values(GoodLine{"0x1f 10 -0", 31, 16, 0}, GoodLine{"0X1F +10 -0x0", 31, 16, 0},
                    GoodLine{"FF Ab cD", 255, 171, 205}, GoodLine{"c7 63 31 7", 199, 99, 49},
                    GoodLine{"1 2 3garbage after the third", 1, 2, 3}, GoodLine{"\t1\v2\f3", 1, 2, 3},
                    GoodLine{"000000000000000000ff 0 0", 255, 0, 0}, GoodLine{"1 2 0x", 1, 2, 0}));

// In file, the good lines must run 0 1 2, then 10 11 12, because the test derives the wanted
// colours from their position. coloursSet has to stay below 16 for the check of the next slot.
struct BadFile {
    const char* what;
    std::string file;
    std::vector<std::string> messages;
    VplStatus status;
    int coloursSet;
};

// Prints the description alone, since the files may hold zero bytes or hundreds of blanks.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class VicePaletteBadData : public testing::TestWithParam<BadFile> {};

// A malformed line is reported and skipped; the next data line still sets the next colour.
TEST_P(VicePaletteBadData, ReportsEachFaultWithItsMessage)
{
    const BadFile& c = GetParam();
    MarkedPalette p;
    const VplReadResult result = readVicePalette(c.file, kItu601, p.palette);
    EXPECT_EQ(messages(result), c.messages);
    EXPECT_EQ(result.status, c.status);
    ASSERT_EQ(result.coloursSet, c.coloursSet);
    for (int i = 0; i < c.coloursSet; ++i)
        expectColour(p.colours[i], 16 * i, 16 * i + 1, 16 * i + 2);
    // A rejected line must not leave part of its numbers in the next slot either.
    EXPECT_TRUE(isMarked(p, c.coloursSet));
    for (size_t i = 0; i < result.problems.size(); ++i) {
        // Only the last problem may be one that stops the reading, and only if the status says
        // that reading stopped. A Complete result therefore holds none.
        const bool stops = i + 1 == result.problems.size() && c.status != VplStatus::Complete;
        EXPECT_EQ(stopsReading(result.problems[i]), stops);
    }
}

// Serves as the longest line accepted before a line end, and through substr(8) as the 759 blanks
// that bring the 8 characters of 10 11 12 to the same 767.
const std::string kLong767(767, ' ');
const char* const kNulOnLine2 = "Line 2 holds a NUL byte: the file is no text";

// Values saturate at the limits of a 32-bit long whatever the host's long is: ffffffff is reported
// as 2147483647. Fields are judged left to right, so in 1 100 zz the 256 is reported and zz is
// never reached. A syntax message quotes the text from where reading failed: 1g 00 00 leaves g 00
// 00. The length limit is 768 characters with a line end, even CR LF, counted as one: 767 blanks
// and a line end pass, as do 768 characters ended by the file.
INSTANTIATE_TEST_SUITE_P(
    VicePalette, VicePaletteBadData,
    testing::Values(
        BadFile{"a value above 255", "100 00 00\n0 1 2\n", {"Invalid color quantity: 256"}, VplStatus::Complete, 1},
        BadFile{"a negative value", "0 0 -1\n0 1 2\n", {"Invalid color quantity: -1"}, VplStatus::Complete, 1},
        BadFile{"a negative hexadecimal value", "0 -0xff 0\n0 1 2\n", {"Invalid color quantity: -255"},
                VplStatus::Complete, 1},
        BadFile{"beyond a 32-bit long", "ffffffff 0 0\n0 1 2\n", {"Invalid color quantity: 2147483647"},
                VplStatus::Complete, 1},
        BadFile{"far beyond a 32-bit long", "123456789abcdef0123 0 0\n0 1 2\n",
                {"Invalid color quantity: 2147483647"}, VplStatus::Complete, 1},
        BadFile{"the lowest 32-bit long", "-80000000 0 0\n0 1 2\n", {"Invalid color quantity: -2147483648"},
                VplStatus::Complete, 1},
        BadFile{"below a 32-bit long", "-80000001 0 0\n0 1 2\n", {"Invalid color quantity: -2147483648"},
                VplStatus::Complete, 1},
        BadFile{"a missing third field", "ff ff\n0 1 2\n", {"Error reading line: "}, VplStatus::Complete, 1},
        BadFile{"a missing field after spaces", "ff ff   \r\n0 1 2\n", {"Error reading line: "},
                VplStatus::Complete, 1},
        BadFile{"a digit then a letter", "1g 00 00\n0 1 2\n", {"Error reading line: g 00 00"},
                VplStatus::Complete, 1},
        BadFile{"a sign without digits", "+ 00 00\n0 1 2\n", {"Error reading line: + 00 00"},
                VplStatus::Complete, 1},
        BadFile{"0x without a digit reads as 0", "0xg 1 2\n0 1 2\n", {"Error reading line: xg 1 2"},
                VplStatus::Complete, 1},
        BadFile{"a range fault before a missing field", "1 100 zz\n0 1 2\n", {"Invalid color quantity: 256"},
                VplStatus::Complete, 1},
        BadFile{"every bad line is reported", "0 1 2\nzz\n1 1 1ff\n10 11 12\n",
                {"Error reading line: zz", "Invalid color quantity: 511"}, VplStatus::Complete, 2},
        BadFile{"a line of 768 characters", "0 1 2\n" + std::string(768, ' ') + "\n10 11 12\n",
                {"Input Line Too Long"}, VplStatus::LineTooLong, 1},
        BadFile{"a line of 767 characters is taken", "0 1 2\n" + kLong767 + "\n10 11 12" + kLong767.substr(8) + "\r\n",
                {}, VplStatus::Complete, 2},
        BadFile{"a last line of 768 characters without a line end", "0 1 2\n10 11 12" + std::string(760, ' '),
                {}, VplStatus::Complete, 2},
        BadFile{"a last line of 769 characters without a line end", "0 1 2\n10 11 12" + std::string(761, ' '),
                {"Input Line Too Long"}, VplStatus::LineTooLong, 1},
        // A zero byte is no text: reading stops at its line, the colours before it stay.
        BadFile{"a zero byte in the last line", "0 1 2\n10 11 12\0zz"s, {kNulOnLine2}, VplStatus::ZeroByte, 1},
        BadFile{"a zero byte before a line end", "0 1 2\n10 11 12\0\n20 21 22\n"s, {kNulOnLine2},
                VplStatus::ZeroByte, 1},
        BadFile{"a zero byte right after a line end", "0 1 2\n\0\n10 11 12\n"s, {kNulOnLine2}, VplStatus::ZeroByte, 1},
        BadFile{"a zero byte before many line ends", "0 1 2\n10 11 12\0\n"s + std::string(800, '\n'), {kNulOnLine2},
                VplStatus::ZeroByte, 1}));

TEST(VicePaletteRead, StopsWhenEveryColourIsSet)
{
    std::string file;
    char line[32];
    for (int i = 0; i < 20; ++i) {
        // Each line is exactly 10 characters, two digits three times, two spaces and CR LF, which
        // lets the substr calls below cut the file by lines. The largest value, 3 * 19 = 57, still
        // fits two digits.
        std::snprintf(line, sizeof line, "%02x %02x %02x\r\n", i, 2 * i, 3 * i);
        file += line;
    }
    // Lines after the sixteenth are not looked at, however malformed.
    MarkedPalette full;
    // Sixteen good lines, then a malformed one and one of 2000 characters. Either would add a
    // problem, and the second would change the status, if reading went on after the last colour.
    const VplReadResult result = readVicePalette(file.substr(0, 16 * 10) + "zz\n" + std::string(2000, 'x'),
                                                 kItu601, full.palette);
    EXPECT_EQ(result.status, VplStatus::Complete);
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.coloursSet, 16);
    for (int i = 0; i < 16; ++i)
        expectColour(full.colours[i], i, 2 * i, 3 * i);

    MarkedPalette part;
    EXPECT_EQ(readVicePalette(file.substr(0, 10 * 10), kItu601, part.palette).coloursSet, 10);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        if (i < 10)
            expectColour(part.colours[i], i, 2 * i, 3 * i);
        else
            EXPECT_TRUE(isMarked(part, i));
    }

    // Twenty good lines for sixteen slots: the surplus must not be written past the end of the
    // array.
    MarkedPalette twenty;
    EXPECT_EQ(readVicePalette(file, kItu601, twenty.palette).coloursSet, 16);
}

// A byte order mark in front is passed over; anywhere else it is what it is, no number.
TEST(VicePaletteRead, AByteOrderMarkInFrontIsPassedOver)
{
    struct Case {
        const char* what;
        std::string file;
        int coloursSet;
        std::vector<std::string> messages;
    };
    // Kept apart from the text that follows it because a hexadecimal escape takes in every
    // hexadecimal digit after it: written in one literal, the 0 of 0 1 2 would become part of the
    // last escape.
    const std::string bom = "\xEF\xBB\xBF";
    // Only one mark is skipped. With two, the second belongs to the first line, which then fails
    // as a whole and is quoted from that mark on.
    const Case cases[] = {
        {"before a comment", bom + "# VICE palette\r\n0 1 2\r\n10 11 12\r\n", 2, {}},
        {"before a data line", bom + "0 1 2\n10 11 12\n", 2, {}},
        {"alone", bom, 0, {}},
        {"twice", bom + bom + "0 1 2\n", 0, {"Error reading line: " + bom + "0 1 2"}},
        {"on the second line", "0 1 2\n" + bom + "10 11 12\n", 1, {"Error reading line: " + bom + "10 11 12"}},
    };
    for (const Case& c : cases) {
        MarkedPalette p;
        const VplReadResult result = readVicePalette(c.file, kItu601, p.palette);
        EXPECT_EQ(result.status, VplStatus::Complete) << c.what;
        EXPECT_EQ(result.coloursSet, c.coloursSet) << c.what;
        EXPECT_EQ(messages(result), c.messages) << c.what;
        for (int i = 0; i < c.coloursSet; ++i)
            expectColour(p.colours[i], 16 * i, 16 * i + 1, 16 * i + 2);
    }
}

// A NUL byte stops the reading at its line, counted as an editor counts lines whatever ends them.
TEST(VicePaletteRead, ANulByteIsRefusedWithItsLine)
{
    struct Case {
        const char* what;
        std::string file;
        int line;
        int coloursSet;
    };
    const Case cases[] = {
        {"first of all", "\0"s, 1, 0},
        {"in a comment", "# a\n# b\0\n0 1 2\n"s, 2, 0},
        {"after LF lines", "0 1 2\n10 11 12\n\n20 \0 22\n"s, 4, 2},
        {"after CR LF lines", "0 1 2\r\n10 11 12\r\n\r\n20 21\0 22\r\n"s, 4, 2},
        {"after CR lines", "0 1 2\r\r10 11 12\r2\0"s, 4, 2},
        {"after a byte order mark", "\xEF\xBB\xBF# x\r\n\0"s, 2, 0},
        {"past the first chunk", std::string(1000, '\n') + "0 1 2\r\n\0"s, 1002, 1},
    };
    for (const Case& c : cases) {
        MarkedPalette p;
        const VplReadResult result = readVicePalette(c.file, kItu601, p.palette);
        EXPECT_EQ(result.status, VplStatus::ZeroByte) << c.what;
        // Has to be an ASSERT, as the lines below index problems[0]. A failure here ends the whole
        // test, so the cases after it do not run.
        ASSERT_EQ(result.problems.size(), 1u) << c.what;
        EXPECT_EQ(result.problems[0].kind, VplProblemKind::ZeroByte) << c.what;
        EXPECT_EQ(result.problems[0].line, c.line) << c.what;
        EXPECT_EQ(result.problems[0].message, "Line " + std::to_string(c.line) + " holds a NUL byte: the file is no text")
            << c.what;
        EXPECT_EQ(result.coloursSet, c.coloursSet) << c.what;
        // In 20 21 NUL 22 two numbers stand before the zero byte, yet the slot must stay
        // untouched.
        EXPECT_TRUE(isMarked(p, c.coloursSet)) << c.what;
    }
}

// The first few bad lines are told with their lines, the others counted in one message; a
// stop comes after them.
TEST(VicePaletteRead, AFewProblemsAreToldAndTheRestCounted)
{
    struct Case {
        const char* what;
        int badLines;
        std::string tail;
        std::vector<std::string> after;   // the messages after the ones told
    };
    const Case cases[] = {
        {"as many as are told", kVplProblemsTold, "", {}},
        {"one more", kVplProblemsTold + 1, "", {"... and 1 more lines with errors"}},
        {"a million", 1000000, "", {"... and 999995 more lines with errors"}},
        {"a million and a stop", 1000000, std::string(800, 'x') + "\n",
         {"... and 999995 more lines with errors", "Input Line Too Long"}},
        {"a million and a NUL", 1000000, "\0"s, {"... and 999995 more lines with errors",
                                                 "Line 1000002 holds a NUL byte: the file is no text"}},
    };
    for (const Case& c : cases) {
        std::string file = "0 1 2\r\n";
        // Three bytes for each zz line, the tail, and 16 to cover the 7 bytes of the first line,
        // so that the loop does not reallocate.
        file.reserve(size_t(c.badLines) * 3 + c.tail.size() + 16);
        for (int i = 0; i < c.badLines; ++i)
            file += "zz\n";
        file += c.tail;
        MarkedPalette p;
        const VplReadResult result = readVicePalette(file, kItu601, p.palette);
        std::vector<std::string> want(size_t(kVplProblemsTold), "Error reading line: zz");
        want.insert(want.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(messages(result), want) << c.what;
        for (int i = 0; i < kVplProblemsTold; ++i)
            EXPECT_EQ(result.problems[size_t(i)].line, i + 2) << c.what;
        EXPECT_EQ(result.coloursSet, 1) << c.what;
    }
}

TEST(VicePaletteRead, AnEmptyFileChangesNothing)
{
    MarkedPalette p;
    const VplReadResult result = readVicePalette("", kItu601, p.palette);
    EXPECT_EQ(result.status, VplStatus::Complete);
    EXPECT_EQ(result.coloursSet, 0);
    EXPECT_TRUE(isMarked(p, 0));
}

TEST(VicePaletteRead, ConvertsWithTheWeightsInForce)
{
    // The Rec. 709 weights of red and blue; green gets the rest, 1 - 0.2126 - 0.0722 = 0.7152.
    const ColorMatrix itu709 = buildColorMatrix(0.2126f, 0.0722f);
    MarkedPalette p;
    ASSERT_EQ(readVicePalette("00 ff 00\r\n", itu709, p.palette).coloursSet, 1);
    const YPbPr want = rgbToYPbPr(itu709, 0, 255, 0);
    // A literal, not a computed value, so that the matrix really counts: 0.7152 * 255 is about
    // 182.4, while the Rec. 601 weight of green, 0.587, would give about 150.
    EXPECT_EQ(p.colours[0].y, 182);
    EXPECT_EQ(p.colours[0].u, want.pb);
    EXPECT_EQ(p.colours[0].v, want.pr);
}

}  // namespace
