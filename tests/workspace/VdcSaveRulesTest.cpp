#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "output/SaveSettings.h"
#include "workspace/VdcSaveRules.h"

namespace {

// Which layouts the dialog offers, in radio order: Graphic 6, Graphic 7/9, Graphic 8, dynamic,
// bitmap, attributes, matrix, fonts.
struct StartCase {
    SaveType saveType;
    int loadAddress;
    bool includeHeader;
    int cellW, cellH, columns, rows;
    bool hasFont;
    int selection;
    SaveType chosenType;
    int address;
    const char* addressText;
    bool headerEnabled;
    const char* enabled;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << "type " << c.saveType << " address " << c.loadAddress << " cell " << c.cellW << 'x' << c.cellH
        << " grid " << c.columns << 'x' << c.rows << (c.hasFont ? " font" : "");
}

class VdcSaveStart : public testing::TestWithParam<StartCase> {};

TEST_P(VdcSaveStart, PreselectsWhatCanBeWrittenWithItsAddressAndHeaderBox)
{
    const StartCase& p = GetParam();
    const VdcSaveChoice c =
        startVdcSave(p.saveType, p.loadAddress, p.includeHeader, p.cellW, p.cellH, p.columns, p.rows, p.hasFont);
    EXPECT_EQ(c.selection, p.selection);
    EXPECT_EQ(c.saveType, p.chosenType);
    EXPECT_EQ(c.loadAddress, p.address);
    EXPECT_EQ(c.includeAddress, p.address >= 0);
    EXPECT_EQ(c.addressEnabled, p.address >= 0);
    EXPECT_EQ(c.addressText, p.addressText);
    EXPECT_TRUE(c.okEnabled);
    EXPECT_EQ(c.headerEnabled, p.headerEnabled);
    EXPECT_EQ(c.includeHeader, p.includeHeader);
    std::string enabled;
    for (bool e : c.enabled)
        enabled += e ? '1' : '0';
    EXPECT_EQ(enabled, p.enabled);
    EXPECT_TRUE(c.enabled[size_t(c.selection)]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VdcSaveStart,
    testing::Values(
        // The remembered layout and the radio's own address.
        StartCase{SaveType::Graphic8, 0, true, 8, 8, 40, 25, false, 2, SaveType::Graphic8, 0x4000, "$4000", true, "10111100"},
        StartCase{SaveType::VdcDynamic, 0xC000, false, 8, 8, 80, 25, false, 3, SaveType::VdcDynamic, 0, "$0000", true,
                  "10111100"},
        // A font: Graphic 7/9 and matrix and fonts keep the header box disabled.
        StartCase{SaveType::Graphic79, 0, true, 8, 8, 40, 25, true, 1, SaveType::Graphic79, 0x1000, "$1000", false, "01000111"},
        StartCase{SaveType::VdcFonts, 0, false, 8, 16, 100, 30, true, 7, SaveType::VdcFonts, 0x2000, "$2000", false,
                  "00000111"},
        StartCase{SaveType::VdcMatrix, -1, true, 8, 8, 40, 25, true, 6, SaveType::VdcMatrix, -1, "", false, "01000111"},
        // Refused: the graphic screens of other cells or a grid past 80 x 25, Graphic 8 with a font,
        // fonts without one; "Attributes only" instead, with its header box enabled.
        StartCase{SaveType::Graphic6, 0, true, 8, 16, 40, 25, false, 5, SaveType::VdcAttributes, 0x8000, "$8000", true,
                  "00011100"},
        StartCase{SaveType::Graphic8, 0, false, 8, 8, 81, 25, false, 5, SaveType::VdcAttributes, 0x8000, "$8000", true,
                  "00011100"},
        StartCase{SaveType::Graphic8, 0, false, 8, 8, 80, 26, false, 5, SaveType::VdcAttributes, 0x8000, "$8000", true,
                  "00011100"},
        StartCase{SaveType::Graphic8, 0x4000, true, 8, 8, 40, 25, true, 5, SaveType::VdcAttributes, 0x8000, "$8000", true,
                  "01000111"},
        StartCase{SaveType::VdcFonts, 0, true, 8, 8, 40, 25, false, 5, SaveType::VdcAttributes, 0x8000, "$8000", true,
                  "10111100"},
        // A VIC-II or raster save type, and addresses that are not in use.
        StartCase{SaveType::Koala, 0, true, 8, 8, 40, 25, false, 5, SaveType::VdcAttributes, 0x8000, "$8000", true, "10111100"},
        StartCase{SaveType::ColourBmp, 0x10000, true, 8, 8, 40, 25, false, 5, SaveType::VdcAttributes, -1, "", true,
                  "10111100"},
        StartCase{SaveType::VdcBitmap, -1, true, 4, 8, 40, 25, false, 4, SaveType::VdcBitmap, -1, "", true, "00011100"}));

TEST(VdcSaveRules, RadiosTakeTheirAddressOnlyWhileOneIsInUseAndSetTheHeaderBox)
{
    VdcSaveChoice c = startVdcSave(SaveType::Graphic79, 0, true, 8, 8, 40, 25, true);
    EXPECT_FALSE(pickVdcRadio(c, 0));   // Graphic 6 is disabled with a font
    EXPECT_FALSE(pickVdcRadio(c, 8));
    EXPECT_FALSE(pickVdcRadio(c, -1));
    EXPECT_EQ(c.saveType, SaveType::Graphic79);
    EXPECT_FALSE(tickVdcHeader(c, false));   // disabled: the box keeps what it was given
    EXPECT_TRUE(vdcHeaderOnOk(c));

    ASSERT_TRUE(pickVdcRadio(c, 5));
    EXPECT_EQ(c.saveType, SaveType::VdcAttributes);
    EXPECT_EQ(c.loadAddress, 0x8000);
    EXPECT_EQ(c.addressText, "$8000");
    EXPECT_TRUE(c.headerEnabled);
    EXPECT_TRUE(tickVdcHeader(c, false));
    EXPECT_FALSE(vdcHeaderOnOk(c));

    // Back to a layout without a header: OK hands back what was given, not the unticked box.
    ASSERT_TRUE(pickVdcRadio(c, 7));
    EXPECT_FALSE(c.headerEnabled);
    EXPECT_TRUE(vdcHeaderOnOk(c));

    tickVdcLoadAddress(c, false);
    EXPECT_EQ(c.loadAddress, -1);
    EXPECT_FALSE(c.addressEnabled);
    ASSERT_TRUE(pickVdcRadio(c, 6));
    EXPECT_EQ(c.saveType, SaveType::VdcMatrix);
    EXPECT_EQ(c.loadAddress, -1);
    EXPECT_EQ(c.addressText, "$2000");   // left as it was, disabled
}

struct TickCase {
    SaveType saveType;
    bool hasFont;
    int address;
    const char* text;
};

TEST(VdcSaveRules, TickingTheAddressBoxShowsTheLayoutsAddress)
{
    const TickCase cases[] = {
        {SaveType::Graphic6, false, 0x4000, "$4000"},  {SaveType::Graphic79, true, 0x1000, "$1000"},
        {SaveType::Graphic8, false, 0x4000, "$4000"},  {SaveType::VdcDynamic, false, 0x0000, "$0000"},
        {SaveType::VdcBitmap, false, 0x0000, "$0000"}, {SaveType::VdcFonts, true, 0x2000, "$2000"},
        {SaveType::VdcMatrix, true, 0x1000, "$1000"},  {SaveType::VdcAttributes, false, 0x8000, "$8000"},
    };
    for (const TickCase& t : cases) {
        VdcSaveChoice c = startVdcSave(t.saveType, -1, false, 8, 8, 40, 25, t.hasFont);
        ASSERT_EQ(c.saveType, t.saveType);
        editVdcLoadAddress(c, "x");
        tickVdcLoadAddress(c, true);
        EXPECT_EQ(c.loadAddress, t.address) << t.saveType;
        EXPECT_EQ(c.addressText, t.text) << t.saveType;
        EXPECT_TRUE(c.addressEnabled);
        EXPECT_TRUE(c.okEnabled) << t.saveType;
    }
}

TEST(VdcSaveRules, TypedAddressesOutsideSixteenBitsDisableOk)
{
    VdcSaveChoice c = startVdcSave(SaveType::Graphic8, 0, true, 8, 8, 40, 25, false);
    editVdcLoadAddress(c, "$C000");
    EXPECT_TRUE(c.okEnabled);
    EXPECT_EQ(c.loadAddress, 0xC000);
    for (const char* bad : {"-1", "-5", "$10000", "65536", "", "x"}) {
        editVdcLoadAddress(c, bad);
        EXPECT_FALSE(c.okEnabled) << bad;
        EXPECT_EQ(c.loadAddress, 0xC000) << bad;
    }
    editVdcLoadAddress(c, "$FFFF");
    EXPECT_TRUE(c.okEnabled);
    EXPECT_EQ(c.loadAddress, 0xFFFF);
    tickVdcLoadAddress(c, false);
    EXPECT_TRUE(c.okEnabled);
}

} // namespace
