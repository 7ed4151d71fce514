#include <gtest/gtest.h>

#include <map>
#include <set>

#include "output/Layouts.h"

namespace {

// A save picks its type by the extension within the chosen family, and the type names its
// descriptor: two of one family with one extension, or two of one save type, would shadow each other.
TEST(Layouts, EveryLayoutIsFoundByItsFamilyAndExtensionAndByItsSaveType)
{
    for (const LayoutDescriptor* l : layouts()) {
        if (*l->extension) {
            EXPECT_EQ(layoutByExtension(l->family, l->extension), l) << l->extension;
        }
        EXPECT_EQ(findLayout(l->type), l) << l->type;
        EXPECT_EQ(layoutByFormatName(l->formatName), l) << l->formatName;
    }
}

struct LookupCase {
    const char* name;
    const LayoutDescriptor* found;
    int saveType;   // -1: nothing found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LayoutLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(LayoutLookup, FindsTheSaveType)
{
    EXPECT_EQ(GetParam().found ? int(GetParam().found->type) : -1, GetParam().saveType);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, LayoutLookup,
    testing::Values(LookupCase{"colour BMP", layoutByExtension(LayoutFamily::Colour24, "BMP"), int(SaveType::ColourBmp)},
                    LookupCase{"grey BMP", layoutByExtension(LayoutFamily::Grey8, "bmp"), int(SaveType::GreyBmp)},
                    LookupCase{"colour PPM", layoutByExtension(LayoutFamily::Colour24, "ppm"), int(SaveType::Ppm)},
                    LookupCase{"grey PGM", layoutByExtension(LayoutFamily::Grey8, "PgM"), int(SaveType::Pgm)},
                    LookupCase{"no colour PGM", layoutByExtension(LayoutFamily::Colour24, "pgm"), -1},
                    LookupCase{"no grey PPM", layoutByExtension(LayoutFamily::Grey8, "ppm"), -1},
                    LookupCase{"no GIF", layoutByExtension(LayoutFamily::Colour24, "gif"), -1},
                    LookupCase{"no bmp prefix", layoutByExtension(LayoutFamily::Colour24, "bm"), -1},
                    LookupCase{"BMP alone is colour", layoutByExtension("bmp"), int(SaveType::ColourBmp)},
                    LookupCase{"format bmp8", layoutByFormatName("BMP8"), int(SaveType::GreyBmp)},
                    LookupCase{"format pgm", layoutByFormatName("pgm"), int(SaveType::Pgm)},
                    LookupCase{"no format gif", layoutByFormatName("gif"), -1},
                    LookupCase{"no empty format", layoutByFormatName(""), -1},
                    LookupCase{"koa is Koala", layoutByExtension("KOA"), int(SaveType::Koala)},
                    LookupCase{"kla is Koala", layoutByExtension("kla"), int(SaveType::Koala)},
                    LookupCase{"dd is Doodle", layoutByExtension("dd"), int(SaveType::Doodle)},
                    LookupCase{"ddl is Doodle", layoutByExtension(LayoutFamily::Vic2, "DDL"), int(SaveType::Doodle)},
                    LookupCase{"no empty extension", layoutByExtension(""), -1},
                    LookupCase{"no Koala in colour", layoutByExtension(LayoutFamily::Colour24, "koa"), -1},
                    LookupCase{"format vic-colour-ram", layoutByFormatName("vic-colour-ram"), int(SaveType::Vic2ColourRam)},
                    LookupCase{"format graphic24", layoutByFormatName("Graphic24"), int(SaveType::Graphic24)}));

TEST(Layouts, SaveDialogFilters)
{
    EXPECT_EQ(saveDialogFilter(LayoutFamily::Colour24), "Windows Bitmap (*.bmp);;Linux Bitmap (*.ppm)");
    EXPECT_EQ(saveDialogFilter(LayoutFamily::Grey8), "Windows Bitmap (*.bmp);;Linux Bitmap (*.pgm)");
    EXPECT_EQ(saveDialogFilter(LayoutFamily::Vic2), "All files (*);;Runnable program (*.prg)");
    EXPECT_EQ(saveDialogFilter(LayoutFamily::Vdc), "All files (*)");
}

// The last name's extension is proposed again when the choice has it, with its filter entry.
TEST(Layouts, ProposedExtensionFollowsTheLastName)
{
    struct Case {
        LayoutFamily choice;
        const char* last;
        const char* extension;
        int filterIndex;
    };
    const Case cases[] = {
        {LayoutFamily::Colour24, "", "bmp", 0},  {LayoutFamily::Colour24, "PPM", "ppm", 1},
        {LayoutFamily::Colour24, "pgm", "bmp", 0}, {LayoutFamily::Grey8, "pgm", "pgm", 1},
        {LayoutFamily::Grey8, "ppm", "bmp", 0},  {LayoutFamily::Grey8, "bmp", "bmp", 0},
        {LayoutFamily::Vic2, "bmp", "", 0},
    };
    for (const Case& c : cases) {
        const ProposedExtension p = proposedExtension(c.choice, c.last);
        EXPECT_EQ(p.extension, c.extension) << int(c.choice) << ' ' << c.last;
        EXPECT_EQ(p.filterIndex, c.filterIndex) << int(c.choice) << ' ' << c.last;
    }
}

} // namespace

namespace {

// A family's save dialog filter names its registered raster layouts, each once, in their order.
TEST(Layouts, TheFiltersComeFromTheRegisteredLayouts)
{
    for (const LayoutFamily family : {LayoutFamily::Colour24, LayoutFamily::Grey8}) {
        std::string expected;
        for (const LayoutDescriptor* l : layouts())
            if (l->family == family)
                expected += (expected.empty() ? "" : ";;") + std::string(l->filterName) + " (*." + l->extension + ")";
        EXPECT_EQ(saveDialogFilter(family), expected) << int(family);
    }
}

// Each Commodore family's radios are its layouts, one place each; a raster layout has none and is
// written by the raster writer.
TEST(Layouts, EveryLayoutBelongsToOneFamilyWithItsRadioSectionsAndWriter)
{
    std::map<LayoutFamily, std::set<int>> positions, controls;
    for (const LayoutDescriptor* l : layouts()) {
        SCOPED_TRACE(l->formatName);
        ASSERT_TRUE(l->check);
        const bool cbm = l->family == LayoutFamily::Vic2 || l->family == LayoutFamily::Vdc;
        EXPECT_EQ(l->write != nullptr, cbm);
        EXPECT_EQ(!l->vic2Sections.empty() || !l->fliSections.empty(), l->family == LayoutFamily::Vic2);
        EXPECT_FALSE(!l->vic2Sections.empty() && !l->fliSections.empty()) << "one section table a layout";
        EXPECT_EQ(!l->vdcSections.empty(), l->family == LayoutFamily::Vdc);
        const bool radio = cbm;
        EXPECT_EQ(l->radioPosition >= 0, radio);
        if (!radio)
            continue;
        EXPECT_TRUE(positions[l->family].insert(l->radioPosition).second) << "two radios in one place";
        EXPECT_TRUE(controls[l->family].insert(l->radioControl).second);
        EXPECT_TRUE(l->radioCaption && *l->radioCaption);
        EXPECT_GE(l->dialogAddress, 0);
        EXPECT_LT(l->dialogAddress, 0x10000);
        EXPECT_LT(l->conventionalAddress, 0x10000);
        EXPECT_EQ(l->hasHeader, l->vdcSections.size() > 0 && l->vdcSections.front() == vdc::Section::Header);
    }
    for (const auto& [family, taken] : positions)
        EXPECT_EQ(*taken.rbegin() + 1, int(taken.size())) << "radio places 0.." << taken.size() - 1;
}

// The defaults a layout brings for "convert" are cells its own check accepts, given the
// character set a layout of characters is built from.
TEST(Layouts, EveryLayoutsDefaultsPassItsOwnCheck)
{
    for (const LayoutDescriptor* l : layouts()) {
        for (const bool multicolour : {false, true}) {
            const LayoutDefaults& d = defaultsFor(*l, multicolour);
            LayoutInput in;
            in.chip = d.chip < 0 ? VideoChip::TED : VideoChip(d.chip);
            in.cellW = d.cellW ? d.cellW : 8;
            in.cellH = d.cellH ? d.cellH : 8;
            in.columns = d.columns ? d.columns : 40;
            in.rows = d.rows ? d.rows : 25;
            in.coloursPerCell = d.colours;
            in.hasFont = l->keepsFont;
            in.coloured = !l->keepsFont;
            EXPECT_EQ(checkLayout(*l, in), Requirement::Met) << l->formatName << (multicolour ? " multicolour" : "");
        }
    }
}

// What a VDC layout's check lets through, "Save Image As..." offers: a convert that passes the
// check before its work is never refused by the save after it.
TEST(Layouts, AVdcLayoutsCheckAgreesWithTheSaveDialogsOffer)
{
    int met = 0;
    for (const LayoutDescriptor* l : layouts()) {
        if (l->family != LayoutFamily::Vdc)
            continue;
        for (const int perCell : {1, 2, 3, 4})
            for (const int cellH : {8, 16})
                for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{90, 37}, std::pair{90, 38},
                                                   std::pair{91, 25}, std::pair{90, 75}, std::pair{90, 76}})
                    for (const bool font : {false, true}) {
                        LayoutInput in;
                        in.chip = VideoChip::VDC;
                        in.cellW = 8;
                        in.cellH = cellH;
                        in.columns = columns;
                        in.rows = rows;
                        in.coloursPerCell = perCell;
                        in.coloured = !font;
                        in.hasFont = font;
                        in.pixelW = columns * 8;
                        in.pixelH = rows * cellH;
                        if (checkLayout(*l, in) != Requirement::Met)
                            continue;
                        ++met;
                        EXPECT_TRUE(familyOffered(LayoutFamily::Vdc, in, in.pixelW, in.pixelH))
                            << l->formatName << " " << perCell << " colours, " << in.pixelW << "x" << in.pixelH;
                    }
    }
    EXPECT_GT(met, 0);
}

// The limits themselves: 720 x 600 pixels are taken, one more either way is not; a layout of
// characters takes one or two colours a cell, not three.
TEST(Layouts, VdcLimitsAreThoseOfTheSaveDialog)
{
    const LayoutDescriptor& bitmap = layoutOf(SaveType::VdcBitmap);
    const LayoutDescriptor& fonts = layoutOf(SaveType::VdcFonts);
    LayoutInput in;
    in.chip = VideoChip::VDC;
    in.cellW = 8;
    in.cellH = 8;
    in.columns = 90;
    in.rows = 75;
    in.coloursPerCell = 2;
    in.coloured = true;
    struct Case {
        int w, h;
        Requirement expected;
    };
    for (const Case& c : {Case{720, 600, Requirement::Met}, Case{721, 600, Requirement::PictureSize},
                          Case{720, 601, Requirement::PictureSize}, Case{0, 0, Requirement::Met}}) {
        in.pixelW = c.w;
        in.pixelH = c.h;
        EXPECT_EQ(checkLayout(bitmap, in), c.expected) << c.w << "x" << c.h;
    }
    in.pixelW = in.pixelH = 0;
    in.coloured = false;
    in.hasFont = true;
    for (const auto& [perCell, expected] : {std::pair{1, Requirement::Met}, std::pair{2, Requirement::Met},
                                            std::pair{3, Requirement::TwoColours}}) {
        in.coloursPerCell = perCell;
        EXPECT_EQ(checkLayout(fonts, in), expected) << perCell;
    }
}

} // namespace

namespace {

// A family Save As does not offer says what the cells miss first, in convert's words.
TEST(Layouts, AFamilyNotOfferedTellsWhatItNeeds)
{
    const auto cells = [](VideoChip chip, int cellW, int cellH, int cols, int rows, int perCell, bool coloured) {
        LayoutInput in;
        in.chip = chip;
        in.cellW = cellW;
        in.cellH = cellH;
        in.columns = cols;
        in.rows = rows;
        in.coloursPerCell = perCell;
        in.coloured = coloured;
        return in;
    };
    struct Case {
        LayoutFamily family;
        LayoutInput in;
        int w, h;
        const char* needs;
    };
    const Case cases[] = {
        {LayoutFamily::Vic2, cells(VideoChip::VIC2, 4, 8, 40, 25, 4, true), 160, 200, ""},
        {LayoutFamily::Vic2, cells(VideoChip::TED, 4, 8, 40, 25, 4, true), 160, 200, "VIC-II needs --chip VIC-II"},
        {LayoutFamily::Vic2, cells(VideoChip::VIC2, 4, 8, 40, 25, 4, false), 160, 200,
         "VIC-II needs --colours N (Color) or --clusters N (a font)"},
        {LayoutFamily::Vic2, cells(VideoChip::VIC2, 4, 8, 80, 25, 4, true), 320, 200,
         "VIC-II needs --size of at most 40x25 cells"},
        {LayoutFamily::Vic2, cells(VideoChip::VIC2, 8, 8, 40, 25, 4, true), 320, 200,
         "VIC-II needs --cell 8x8 with --colours 2, or --cell 4x8 with --colours 3 or 4"},
        {LayoutFamily::Vdc, cells(VideoChip::VDC, 8, 8, 80, 25, 2, true), 640, 200, ""},
        {LayoutFamily::Vdc, cells(VideoChip::VIC2, 8, 8, 80, 25, 2, true), 640, 200, "VDC needs --chip VDC"},
        {LayoutFamily::Vdc, cells(VideoChip::VDC, 8, 8, 80, 25, 3, true), 640, 200, "VDC needs --colours of at most 2"},
        {LayoutFamily::Vdc, cells(VideoChip::VDC, 8, 8, 100, 80, 2, true), 800, 640,
         "VDC needs a work image of at most 720x600 pixels (--size times --cell)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(familyNeeds(c.family, c.in, c.w, c.h), c.needs) << c.needs;
        EXPECT_EQ(familyOffered(c.family, c.in, c.w, c.h), !*c.needs) << c.needs;
    }
}

} // namespace
