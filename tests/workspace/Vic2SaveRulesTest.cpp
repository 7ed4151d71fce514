#include <gtest/gtest.h>

#include "output/SaveSettings.h"
#include "workspace/SaveDialogModel.h"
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
// bitmap, matrix, colour RAM, font, FLI, FLI Graph, AFLI, characters.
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
        // The remembered layout and the radio's own address: where the layout's files
        // conventionally load (Koala $6000, Doodle $5C00), else where its caption puts them.
        StartCase{SaveType::Koala, 0, 4, true, false, 1, SaveType::Koala, 0x6000, "$6000", "011011100000"},
        StartCase{SaveType::Vic2Font, 0xC000, 4, true, true, 7, SaveType::Vic2Font, 0x2000, "$2000", "011111110001"},
        StartCase{SaveType::Doodle, 0x1C00, 8, true, false, 0, SaveType::Doodle, 0x5C00, "$5C00", "100011000000"},
        StartCase{SaveType::Vic2Characters, 0, 8, true, true, 11, SaveType::Vic2Characters, 0x2000, "$2000",
                  "100111110001"},
        // Refused: Koala of hires cells, whose whole picture is Doodle; Doodle without colours,
        // which leaves no whole picture: "Matrix only" instead.
        StartCase{SaveType::Koala, 0x2000, 8, true, false, 0, SaveType::Doodle, 0x5C00, "$5C00", "100011000000"},
        StartCase{SaveType::Doodle, 0x1C00, 8, false, true, 5, SaveType::Vic2Matrix, 0x1C00, "$1C00", "000101110001"},
        // A raster save type proposes the whole picture of the cells; addresses that are not in
        // use leave the box unticked.
        StartCase{SaveType::ColourBmp, 0, 4, true, false, 1, SaveType::Koala, 0x6000, "$6000", "011011100000"},
        StartCase{SaveType::Koala, -1, 4, true, false, 1, SaveType::Koala, -1, "", "011011100000"},
        StartCase{SaveType::Koala, 0x10000, 4, true, false, 1, SaveType::Koala, -1, "", "011011100000"},
        // A cell for each pixel row of a character: only the line-by-line layouts, the first of
        // them standing in for a refused one.
        StartCase{SaveType::Koala, 0, 4, true, false, 8, SaveType::FliDesigner, 0x3C00, "$3C00", "000000001100", 1},
        StartCase{SaveType::FliGraph, 0, 4, true, false, 9, SaveType::FliGraph, 0x3B00, "$3B00", "000000001100", 1},
        StartCase{SaveType::Afli, 0, 8, true, false, 10, SaveType::Afli, 0x4000, "$4000", "000000000010", 1}));

TEST(Vic2SaveRules, RadiosTakeTheirAddressOnlyWhileOneIsInUse)
{
    Vic2SaveChoice c = startVic2Save(SaveType::Koala, 0, 4, true, false);
    EXPECT_FALSE(pickVic2Radio(c, 0));   // Doodle is disabled for multicolour cells
    EXPECT_EQ(c.saveType, SaveType::Koala);
    EXPECT_FALSE(pickVic2Radio(c, 11));   // the characters need a font
    EXPECT_FALSE(pickVic2Radio(c, 12));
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

// The checked radio's numbers are where its sections land at the address typed, the others'
// where they land at their own; a disabled radio tells what it needs in the words of convert.
TEST(Vic2SaveDialog, CaptionsFollowTheAddressAndDisabledRadiosTellWhatTheyNeed)
{
    Vic2SaveDialog dialog(startVic2Save(SaveType::Koala, 0, 4, true, false));
    const auto shown = [&dialog](int id) { return *dialog.find(id); };
    EXPECT_EQ(shown(1148).text, "Koala Image\r\n($6000 multi-color bitmap, $7f40 matrix, $8328 Color RAM)");
    EXPECT_EQ(shown(1149).text, "Graphic 3 Image (C128)\r\n($1800 Color RAM, $1c00 matrix, $2000 multi-color bitmap)");
    EXPECT_EQ(shown(1147).text, "Doodle Image\r\n ($5c00 matrix, $6000 high-res bitmap)");
    dialog.typeText(kLoadAddressControl, "$2000");
    EXPECT_EQ(shown(1148).text, "Koala Image\r\n($2000 multi-color bitmap, $3f40 matrix, $4328 Color RAM)");
    dialog.typeText(kLoadAddressControl, "$F000");   // the numbers wrap round the 64K
    EXPECT_EQ(shown(1148).text, "Koala Image\r\n($f000 multi-color bitmap, $0f40 matrix, $1328 Color RAM)");
    dialog.tick(kIncludeLoadAddressControl, false);
    EXPECT_EQ(shown(1148).text, "Koala Image\r\n($6000 multi-color bitmap, $7f40 matrix, $8328 Color RAM)");
    dialog.press(1149);
    dialog.tick(kIncludeLoadAddressControl, true);
    dialog.typeText(kLoadAddressControl, "$4000");
    EXPECT_EQ(shown(1149).text, "Graphic 3 Image (C128)\r\n($4000 Color RAM, $4400 matrix, $4800 multi-color bitmap)");
    EXPECT_EQ(shown(1148).text, "Koala Image\r\n($6000 multi-color bitmap, $7f40 matrix, $8328 Color RAM)");

    const std::pair<int, const char*> tips[] = {
        {1147, "--format doodle needs --cell 8x8 with --colours 2"},
        {1148, ""},
        {1154, "--format graphic24 needs --clusters N (a font)"},
        {1153, "--format vic-font needs --clusters N (a font)"},
        {1170, "--format vic-chars needs --clusters N (a font)"},
        {1151, ""},
    };
    for (const auto& [id, tip] : tips) {
        EXPECT_EQ(shown(id).tooltip, tip) << id;
        EXPECT_EQ(shown(id).enabled, !*tip) << id;
    }
}

// "Save Image As..." tells on a disabled kind what it needs; an enabled one says nothing.
TEST(SaveKindDialog, ADisabledKindTellsWhatItNeeds)
{
    SaveKindDialog dialog(false, true, SaveKindNone);
    dialog.setNeeds(int(LayoutFamily::Vic2), "VIC-II needs --chip VIC-II");
    dialog.setNeeds(int(LayoutFamily::Vdc), "");
    EXPECT_FALSE(dialog.find(kSaveKindRadios[int(LayoutFamily::Vic2)])->enabled);
    EXPECT_EQ(dialog.find(kSaveKindRadios[int(LayoutFamily::Vic2)])->tooltip, "VIC-II needs --chip VIC-II");
    EXPECT_EQ(dialog.find(kSaveKindRadios[int(LayoutFamily::Vdc)])->tooltip, "");
    EXPECT_EQ(dialog.find(kSaveKindRadios[int(LayoutFamily::Colour24)])->tooltip, "");
}

} // namespace
