#include <gtest/gtest.h>

#include "output/SaveSettings.h"
#include "workspace/Vic2SaveRules.h"

namespace {

struct AddressCase {
    const char* text;
    int address;   // -1: refused
};

TEST(Vic2SaveRules, LoadAddressIsReadByItsPrefixAndRefusedOutsideSixteenBits)
{
    const AddressCase cases[] = {
        {"$1C00", 0x1C00}, {"  $ 1c00 ", 0x1C00}, {"0x1c00", 0x1C00}, {"07000", 07000}, {"7168", 7168},
        {"$FFFF", 0xFFFF}, {"65535", 0xFFFF},     {"0", 0},           {"12ab", 12},     {"$C000 ", 0xC000},
        {"$10000", -1},    {"65536", -1},         {"-5", -1},         {"$-5", -1},      {"+5", -1},
        {"", -1},          {"$", -1},             {"zz", -1},         {"99999999999999999999", -1},
    };
    for (const AddressCase& c : cases) {
        const std::optional<int> a = parseLoadAddress(c.text);
        EXPECT_EQ(a.value_or(-1), c.address) << '"' << c.text << '"';
    }
    EXPECT_EQ(formatLoadAddress(0x1C00), "$1C00");
    EXPECT_EQ(formatLoadAddress(0), "$0000");
}

// Which layouts the dialog offers, in radio order: Doodle, Koala, Graphic 3, Graphic 2/4,
// bitmap, matrix, colour RAM, font, FLI, FLI Graph, AFLI.
struct StartCase {
    SaveType saveType;
    int loadAddress, cellWidth;
    bool coloured, hasFont;
    int selection;
    SaveType chosenType;
    int address;
    const char* addressText;
    const char* enabled;
    int cellHeight = 8;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << "type " << c.saveType << " address " << c.loadAddress << " cell " << c.cellWidth
        << (c.coloured ? " coloured" : "") << (c.hasFont ? " font" : "") << " high " << c.cellHeight;
}

class Vic2SaveStart : public testing::TestWithParam<StartCase> {};

TEST_P(Vic2SaveStart, PreselectsWhatCanBeWrittenWithItsAddress)
{
    const StartCase& p = GetParam();
    const Vic2SaveChoice c = startVic2Save(p.saveType, p.loadAddress, p.cellWidth, p.coloured, p.hasFont, p.cellHeight);
    EXPECT_EQ(c.selection, p.selection);
    EXPECT_EQ(c.saveType, p.chosenType);
    EXPECT_EQ(c.loadAddress, p.address);
    EXPECT_EQ(c.includeAddress, p.address >= 0);
    EXPECT_EQ(c.addressEnabled, p.address >= 0);
    EXPECT_EQ(c.addressText, p.addressText);
    EXPECT_TRUE(c.okEnabled);
    std::string enabled;
    for (bool e : c.enabled)
        enabled += e ? '1' : '0';
    EXPECT_EQ(enabled, p.enabled);
    EXPECT_TRUE(c.enabled[c.selection]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Vic2SaveStart,
    testing::Values(
        // The remembered layout and the radio's own address.
        StartCase{SaveType::Koala, 0, 4, true, false, 1, SaveType::Koala, 0x2000, "$2000", "01101110000"},
        StartCase{SaveType::Vic2Font, 0xC000, 4, true, true, 7, SaveType::Vic2Font, 0x2000, "$2000", "01111111000"},
        StartCase{SaveType::Doodle, 0x1C00, 8, true, false, 0, SaveType::Doodle, 0x1C00, "$1C00", "10001100000"},
        // Refused: Koala of hires cells, Doodle without colours; "Matrix only" instead.
        StartCase{SaveType::Koala, 0x2000, 8, true, false, 5, SaveType::Vic2Matrix, 0x1C00, "$1C00", "10001100000"},
        StartCase{SaveType::Doodle, 0x1C00, 8, false, true, 5, SaveType::Vic2Matrix, 0x1C00, "$1C00", "00010111000"},
        // A raster save type, and addresses that are not in use: the box stays unticked.
        StartCase{SaveType::ColourBmp, 0, 4, true, false, 5, SaveType::Vic2Matrix, 0x1C00, "$1C00", "01101110000"},
        StartCase{SaveType::Koala, -1, 4, true, false, 1, SaveType::Koala, -1, "", "01101110000"},
        StartCase{SaveType::Koala, 0x10000, 4, true, false, 1, SaveType::Koala, -1, "", "01101110000"},
        // A cell for each pixel row of a character: only the line-by-line layouts, the first of
        // them standing in for a refused one.
        StartCase{SaveType::Koala, 0, 4, true, false, 8, SaveType::FliDesigner, 0x3C00, "$3C00", "00000000110", 1},
        StartCase{SaveType::FliGraph, 0, 4, true, false, 9, SaveType::FliGraph, 0x3B00, "$3B00", "00000000110", 1},
        StartCase{SaveType::Afli, 0, 8, true, false, 10, SaveType::Afli, 0x4000, "$4000", "00000000001", 1}));

TEST(Vic2SaveRules, RadiosTakeTheirAddressOnlyWhileOneIsInUse)
{
    Vic2SaveChoice c = startVic2Save(SaveType::Koala, 0, 4, true, false);
    EXPECT_FALSE(pickVic2Radio(c, 0));   // Doodle is disabled for multicolour cells
    EXPECT_EQ(c.saveType, SaveType::Koala);
    EXPECT_FALSE(pickVic2Radio(c, 8));
    ASSERT_TRUE(pickVic2Radio(c, 6));
    EXPECT_EQ(c.saveType, SaveType::Vic2ColourRam);
    EXPECT_EQ(c.loadAddress, 0xD800);
    EXPECT_EQ(c.addressText, "$D800");

    tickVic2LoadAddress(c, false);
    EXPECT_EQ(c.loadAddress, -1);
    EXPECT_FALSE(c.addressEnabled);
    ASSERT_TRUE(pickVic2Radio(c, 2));
    EXPECT_EQ(c.loadAddress, -1);
    EXPECT_EQ(c.addressText, "$D800");   // left as it was, disabled

    tickVic2LoadAddress(c, true);
    EXPECT_EQ(c.loadAddress, 0x1800);
    EXPECT_EQ(c.addressText, "$1800");
    EXPECT_TRUE(c.addressEnabled);
}

TEST(Vic2SaveRules, TypedAddressesOutsideSixteenBitsDisableOk)
{
    Vic2SaveChoice c = startVic2Save(SaveType::Koala, 0, 4, true, false);
    editVic2LoadAddress(c, "$C000");
    EXPECT_TRUE(c.okEnabled);
    EXPECT_EQ(c.loadAddress, 0xC000);
    for (const char* bad : {"-5", "$10000", "", "x"}) {
        editVic2LoadAddress(c, bad);
        EXPECT_FALSE(c.okEnabled) << bad;
        EXPECT_EQ(c.loadAddress, 0xC000) << bad;
    }
    tickVic2LoadAddress(c, false);   // unticking leaves nothing to refuse
    EXPECT_TRUE(c.okEnabled);
}

} // namespace
