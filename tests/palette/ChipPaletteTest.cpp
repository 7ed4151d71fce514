// The chip palettes and their nearest-colour tables: the distance rules, the order of the
// search and the table cells the signed nibbles address.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

#include "palette/ChipPalette.h"

namespace {

struct DistanceCase {
    const char* what;
    int yq, uq, vq;
    ChipColor colour;
    int distance;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.what; }

class ChipDistance : public testing::TestWithParam<DistanceCase> {};

TEST_P(ChipDistance, WeighsAndDoublesChromaByTheRules)
{
    const DistanceCase& c = GetParam();
    EXPECT_EQ(chipDistance(c.yq, c.uq, c.vq, c.colour), c.distance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    ChipPalette, ChipDistance,
    testing::Values(
        DistanceCase{"luma alone", 100, 0, 0, {0, 0, 0, 90}, 100},
        // dU = dV = 256, each times 1.5.
        DistanceCase{"a grey colour is never doubled", 0, 16, 16, {0, 0, 0, 0}, 768},
        DistanceCase{"a grey query doubles both terms of a chromatic colour", 0, 0, 0, {0, 16, -16, 0}, 1536},
        DistanceCase{"same signs are not doubled", 0, 32, 32, {0, 16, 16, 0}, 768},
        DistanceCase{"opposite U doubles U only", 0, -16, 32, {0, 16, 16, 0}, 3072 + 384},
        DistanceCase{"opposite V doubles V only", 0, 16, -16, {0, 16, 16, 0}, 3072},
        // Not a grey query (V is set), and U = 0 has no sign to oppose.
        DistanceCase{"a zero U is not opposite", 0, 0, 16, {0, -16, 16, 0}, 384},
        DistanceCase{"a zero colour U is not opposite", 0, -16, 16, {0, 0, 16, 0}, 384},
        // 24 >> 4 of 1 is 1 for each term: 2, where the sum first would give 3.
        DistanceCase{"each term is truncated on its own", 0, 1, 1, {0, 0, 0, 0}, 2},
        DistanceCase{"the largest distance", 255, -128, -128, {0, 127, 127, 0}, 65025 + 2 * 195075}));

// The corner of a table cell: Y = 16 x nibble; U and V the signed byte with that high nibble.
int signedCorner(int nibble) { return nibble < 8 ? nibble * 16 : nibble * 16 - 256; }

// The colour a table must hold at every cell: candidates visited from the last list
// position, a strictly smaller distance replaces.
std::vector<uint8_t> expectedTable(const ChipPalette& p, const std::vector<uint8_t>& candidates)
{
    std::vector<uint8_t> table(kNearestTableSize);
    for (int yn = 0; yn < 16; ++yn)
        for (int vn = 0; vn < 16; ++vn)
            for (int un = 0; un < 16; ++un) {
                int best = 999999, colour = -1;
                for (size_t i = candidates.size(); i-- > 0;) {
                    const int d = chipDistance(yn * 16, signedCorner(un), signedCorner(vn), p.colours[candidates[i]]);
                    if (d < best) {
                        best = d;
                        colour = candidates[i];
                    }
                }
                table[size_t(yn * 256 + vn * 16 + un)] = uint8_t(colour);
            }
    return table;
}

std::vector<uint8_t> wholePalette(const ChipPalette& p)
{
    std::vector<uint8_t> all;
    for (int c = 0; c < p.count; ++c)
        all.push_back(uint8_t(c));
    return all;
}

struct ChipCase {
    VideoChip chip;
    int count;
};

void PrintTo(const ChipCase& c, std::ostream* os) { *os << chipName(c.chip); }

class WholePaletteTable : public testing::TestWithParam<ChipCase> {};

TEST_P(WholePaletteTable, HoldsTheNearestColourOfEveryCellCorner)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(GetParam().chip));
    const ChipPalette& p = chips[GetParam().chip];
    EXPECT_EQ(p.count, GetParam().count);
    EXPECT_EQ(p.built, 1);
    EXPECT_EQ(p.subsetCount, 0);
    EXPECT_EQ(p.ownsTable, 1);
    for (int c = 0; c < p.count; ++c)
        EXPECT_EQ(p.colours[c].index, c);
    ASSERT_NE(p.table, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p.table, p.table + kNearestTableSize), expectedTable(p, wholePalette(p)));
}

INSTANTIATE_TEST_SUITE_P(ChipPalette, WholePaletteTable,
                         testing::Values(ChipCase{VideoChip::TED, 128}, ChipCase{VideoChip::VDC, 16},
                                         ChipCase{VideoChip::VIC1, 16}, ChipCase{VideoChip::VIC2, 16}));

TEST(ChipPalette, SignedNibblesAddressTheTable)
{
    EXPECT_EQ(tablePosition(0, 0, 0), 0);
    EXPECT_EQ(tablePosition(0, -1, 0), 15);      // U = -1 lies in the cell starting at -16
    EXPECT_EQ(tablePosition(0, -16, 0), 15);
    EXPECT_EQ(tablePosition(0, -17, 0), 14);
    EXPECT_EQ(tablePosition(0, -128, 0), 8);
    EXPECT_EQ(tablePosition(0, 127, 0), 7);
    EXPECT_EQ(tablePosition(0, 0, -1), 15 * 16);
    EXPECT_EQ(tablePosition(255, 0, 0), 15 * 256);
    EXPECT_EQ(tablePosition(0xA7, -43, 37), 0xA * 256 + 2 * 16 + 0xD);
}

TEST(ChipPalette, GreyQueriesStayOnGreyColours)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    const ChipPalette& p = chips[VideoChip::VIC2];
    EXPECT_EQ(p.table[tablePosition(0, 0, 0)], 0);
    const std::vector<uint8_t> greys = {0, 1, 11, 12, 15};
    for (int y = 0; y < 256; y += 16) {
        const int c = p.table[tablePosition(y, 0, 0)];
        EXPECT_NE(std::find(greys.begin(), greys.end(), c), greys.end()) << "luma " << y << " colour " << c;
    }
    // U = -1 is looked up at the corner U = -16, which is not grey: there the chroma of a
    // colour counts single (0 at luma 0 either way, 11 at luma 48 from the corner 48).
    EXPECT_EQ(p.table[tablePosition(48, -1, 0)], 11);

    // A chromatic colour 4 luma steps away loses to a grey 96 steps away only through the
    // doubling at the grey corner.
    ChipColor colours[2] = {{0, 0, 0, 0}, {1, 64, 0, 100}};
    ChipPalette two;
    two.colours = colours;
    two.count = 2;
    ASSERT_NE(buildNearestTable(two, nullptr), nullptr);
    EXPECT_EQ(two.table[tablePosition(96, 0, 0)], 0);
    EXPECT_EQ(two.table[tablePosition(96, 16, 0)], 1);
    delete[] two.table;
}

TEST(ChipPalette, TiesGoToTheHigherListPosition)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    ChipPalette& vic2 = chips[VideoChip::VIC2];
    // Grey 11 (80) and 12 (112) are both 16 from the corner 96.
    EXPECT_EQ(vic2.table[tablePosition(96, 0, 0)], 12);

    std::vector<uint8_t> table(kNearestTableSize);
    ChipPalette p = vic2;
    p.table = table.data();
    p.ownsTable = 0;
    p.subsetCount = 2;
    const uint8_t elevenLast[2] = {12, 11};
    ASSERT_EQ(buildNearestTable(p, elevenLast), table.data());
    EXPECT_EQ(table[size_t(tablePosition(96, 0, 0))], 11);
    EXPECT_EQ(p.subsetCount, 2);
    const uint8_t twelveLast[2] = {11, 12};
    ASSERT_EQ(buildNearestTable(p, twelveLast), table.data());
    EXPECT_EQ(table[size_t(tablePosition(96, 0, 0))], 12);
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.end()), expectedTable(p, {11, 12}));

    // TED: hue 0 is black at every luminance; the last of the eight blacks is kept.
    ASSERT_TRUE(chips.load(VideoChip::TED));
    const ChipPalette& ted = chips[VideoChip::TED];
    for (int lum = 0; lum < 8; ++lum) {
        const ChipColor& black = ted.colours[lum * 16];
        EXPECT_EQ(black.y, 0) << lum;
        EXPECT_EQ(black.u, 0) << lum;
        EXPECT_EQ(black.v, 0) << lum;
    }
    EXPECT_EQ(ted.table[tablePosition(0, 0, 0)], 112);
}

TEST(ChipPalette, SubsetTables)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    std::vector<uint8_t> table(kNearestTableSize);
    ChipPalette p = chips[VideoChip::VIC2];
    p.table = table.data();
    p.ownsTable = 0;
    p.built = 0;

    // One colour fills the table.
    p.subsetCount = 1;
    const uint8_t seven = 7;
    ASSERT_EQ(buildNearestTable(p, &seven), table.data());
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.end()), std::vector<uint8_t>(kNearestTableSize, 7));
    EXPECT_EQ(p.built, 1);
    EXPECT_EQ(p.subsetCount, 1);

    const uint8_t list[3] = {2, 9, 14};
    p.subsetCount = 3;
    ASSERT_EQ(buildNearestTable(p, list), table.data());
    EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.end()), expectedTable(p, {2, 9, 14}));

    // A subset length outside 1..count is ignored: the whole palette, subsetCount 0.
    const std::vector<uint8_t> whole = expectedTable(p, wholePalette(p));
    for (int bad : {0, -1, 17}) {
        std::memset(table.data(), 0xEE, table.size());
        p.subsetCount = int8_t(bad);
        ASSERT_EQ(buildNearestTable(p, list), table.data()) << bad;
        EXPECT_EQ(p.subsetCount, 0) << bad;
        EXPECT_EQ(std::vector<uint8_t>(table.begin(), table.end()), whole) << bad;
    }
    EXPECT_EQ(p.ownsTable, 0);   // the table was given, not allocated
}

// Every subset of two to four colours of the 16-colour chips, and subsets of TED's 128, get the
// table the plain search over the rules gives.
TEST(ChipPalette, EverySmallSubsetTableIsTheNearestColour)
{
    for (const VideoChip chip : {VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2, VideoChip::TED}) {
        ChipPalettes chips;
        ASSERT_TRUE(chips.load(chip));
        std::vector<uint8_t> table(kNearestTableSize);
        ChipPalette p = chips[chip];
        p.table = table.data();
        p.ownsTable = 0;
        const int count = p.count;
        const int step = chip == VideoChip::TED ? 37 : 1;   // TED: a spread of its colours
        for (int a = 0; a < count; a += step)
            for (int b = a + 1; b < count; b += step)
                for (int c = b; c < count; c += step)
                    for (int d = c; d < count; d += step) {
                        std::vector<uint8_t> list = {uint8_t(a), uint8_t(b)};
                        if (c > b)
                            list.push_back(uint8_t(c));
                        if (d > c)
                            list.push_back(uint8_t(d));
                        if (c == b && d > c)
                            continue;   // the same as a list without c
                        p.subsetCount = int8_t(list.size());
                        ASSERT_EQ(buildNearestTable(p, list.data()), table.data());
                        ASSERT_EQ(table, expectedTable(p, list))
                            << chipName(chip) << " " << a << "," << b << "," << c << "," << d;
                    }
    }
}

TEST(ChipPalette, EmptyPaletteBuildsNothing)
{
    ChipPalette empty;
    EXPECT_EQ(buildNearestTable(empty, nullptr), nullptr);
    EXPECT_EQ(empty.table, nullptr);
    EXPECT_EQ(empty.built, 0);
}

TEST(ChipPalette, NamesInListOrder)
{
    EXPECT_STREQ(chipName(VideoChip(0)), "TED");
    EXPECT_STREQ(chipName(VideoChip(1)), "VDC");
    EXPECT_STREQ(chipName(VideoChip(2)), "VIC-I");
    EXPECT_STREQ(chipName(VideoChip(3)), "VIC-II");
}

} // namespace
