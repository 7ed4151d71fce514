// The four chip palettes as first loaded, against their colour tables typed in by hand.

#include <gtest/gtest.h>

#include <vector>

#include "palette/ChipPalette.h"

namespace {

// Compares chip palettes with hand-typed tables, twice for each chip. The test first reads the
// constant factory colours, then loads a ChipPalettes object and checks that its palette holds the
// same values. Both passes go through expectColours, which relies on the caller having matched the
// counts first. Three chips have literal lists of 16 colours, while the TED list is assembled by
// ted() from separate hue and luminance tables. A colour's position in its list is also its
// expected index.
struct Yuv {
    int y, u, v;
};

const std::vector<Yuv> kVic2 = {
    {0, 0, 0},      {255, 0, 0},    {80, -20, 47},   {160, 20, -47}, {95, 36, 36},  {127, -36, -36},
    {63, 51, 0},    {192, -51, 0},  {95, -36, 36},   {63, -47, 20},  {127, -20, 47}, {80, 0, 0},
    {112, 0, 0},    {192, -36, -36}, {112, 51, 0},   {160, 0, 0},
};

const std::vector<Yuv> kVic1 = {
    {0, 0, 0},      {255, 0, 0},     {64, -23, 55},  {191, 23, -55}, {127, 42, 42},  {127, -42, -42},
    {64, 59, 0},    {191, -59, 0},   {127, -42, 42}, {191, -42, 42}, {127, -23, 55}, {254, 23, -55},
    {191, 42, 42},  {191, -42, -42}, {127, 59, 0},   {254, -59, 0},
};

const std::vector<Yuv> kVdc = {
    {0, 0, 0},      {70, 0, 0},      {20, 82, -13},  {92, 92, -15},  {97, -55, -69}, {179, -61, -78},
    {116, 28, -83}, {199, 32, -92},  {49, -28, 83},  {127, -32, 92}, {68, 55, 69},   {146, 61, 78},
    {96, -54, 49},  {234, -92, 15},  {165, 0, 0},    {255, 0, 0},
};

// TED: U and V by hue, Y by luminance and hue; entry = luminance * 16 + hue.
const int kTedU[16] = {0, 0, -19, 18, 42, -42, 55, -57, -39, -50, -56, 16, -14, 49, 55, -54};
const int kTedV[16] = {0, 0, 40, -42, 28, -24, -2, 3, 30, 17, -3, 40, -40, -18, 6, -11};
// Rows are luminances and columns are hues. Column 0 is zero in all eight rows, and U and V are
// zero there too, so hue 0 is black at any luminance.
const int kTedY[8][16] = {
    {0, 44, 43, 44, 43, 44, 42, 44, 43, 44, 44, 42, 44, 42, 42, 44},
    {0, 59, 57, 59, 57, 59, 57, 59, 58, 59, 59, 57, 59, 57, 57, 59},
    {0, 66, 64, 66, 64, 66, 63, 66, 65, 66, 66, 64, 66, 64, 63, 66},
    {0, 81, 79, 81, 79, 81, 78, 81, 79, 80, 80, 78, 80, 78, 78, 80},
    {0, 122, 119, 122, 119, 122, 118, 122, 120, 121, 121, 118, 121, 118, 118, 121},
    {0, 149, 145, 149, 145, 149, 144, 149, 147, 148, 148, 145, 148, 145, 144, 148},
    {0, 175, 171, 175, 171, 175, 169, 175, 172, 174, 174, 170, 174, 170, 169, 174},
    {0, 225, 220, 225, 220, 225, 218, 225, 222, 224, 224, 219, 224, 219, 218, 224},
};

// Luminance must be the outer loop so that positions follow luminance * 16 + hue. Entry 50, for
// example, is luminance 3 and hue 2, giving Y 79, U -19, V 40; the list ends with 128 entries.
std::vector<Yuv> ted()
{
    std::vector<Yuv> all;
    for (int lum = 0; lum < 8; ++lum)
        for (int hue = 0; hue < 16; ++hue)
            all.push_back({kTedY[lum][hue], kTedU[hue], kTedV[hue]});
    return all;
}

struct PaletteCase {
    const char* name;
    VideoChip chip;
    std::vector<Yuv> colours;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the chip name for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

class FactoryColours : public testing::TestWithParam<PaletteCase> {};

// The loop runs to want.size() and the pointer carries no length, so callers must assert equal
// counts beforehand. The casts to int make failures print numbers, since the byte-sized fields
// would otherwise print as characters.
void expectColours(const ChipColor* colours, const std::vector<Yuv>& want, const char* name)
{
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(int(colours[i].index), int(i)) << name << " " << i;
        EXPECT_EQ(int(colours[i].y), want[i].y) << name << " " << i;
        EXPECT_EQ(int(colours[i].u), want[i].u) << name << " " << i;
        EXPECT_EQ(int(colours[i].v), want[i].v) << name << " " << i;
    }
}

TEST_P(FactoryColours, AreTheChipsTable)
{
    const PaletteCase& p = GetParam();
    int count = 0;
    const ChipColor* factory = ChipPalettes::factoryColours(p.chip, count);
    // A fatal assertion is needed here: with a shorter factory table the comparison below would
    // read past its end.
    ASSERT_EQ(count, int(p.colours.size()));
    expectColours(factory, p.colours, p.name);

    ChipPalettes palettes;
    ASSERT_TRUE(palettes.load(p.chip));
    const ChipPalette& palette = palettes[p.chip];
    ASSERT_EQ(int(palette.count), int(p.colours.size()));
    ASSERT_NE(palette.table, nullptr);
    expectColours(palette.colours, p.colours, p.name);
}

// The last argument turns the case name into the test name suffix, so names must be unique and
// hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Chips, FactoryColours,
                         testing::Values(PaletteCase{"TED", VideoChip::TED, ted()},
                                         PaletteCase{"VDC", VideoChip::VDC, kVdc},
                                         PaletteCase{"VIC1", VideoChip::VIC1, kVic1},
                                         PaletteCase{"VIC2", VideoChip::VIC2, kVic2}),
                         [](const testing::TestParamInfo<PaletteCase>& p) { return std::string(p.param.name); });

} // namespace
