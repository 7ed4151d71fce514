/*
 * Checks the lookups over the table of file kinds, by extension with or without a choice, by
 * format name and by save type. One test sends the table's rows back through the lookups, and the
 * parameterised cases then pin the save type that given names lead to. The last tests cover the
 * save dialog's filter text and the extension proposed for the next save, whose index refers to an
 * entry of that text.
 */
#include <gtest/gtest.h>

#include "output/FileKinds.h"
#include "output/SaveSettings.h"

namespace {

// A save picks its type by the extension within the chosen kind, and the type names its row:
// two rows of one choice with one extension, or two rows of one save type, would shadow each other.
TEST(FileKinds, EveryRowIsFoundByItsChoiceAndExtensionAndByItsSaveType)
{
    // The lookups are compared by address, so k has to be a reference to the row; a copy would
    // never match.
    for (const FileKind& k : fileKinds()) {
        // A row without an extension must hold an empty string, since the pointer is read
        // unchecked; formatName may be null instead.
        if (*k.extension) {
            EXPECT_EQ(fileKindByExtension(k.choice, k.extension), &k) << k.extension;
        }
        EXPECT_EQ(fileKindBySaveType(k.saveType), &k) << k.saveType;
        if (k.formatName) {
            EXPECT_EQ(fileKindByFormatName(k.formatName), &k) << k.formatName;
        }
    }
}

struct LookupCase {
    const char* name;
    // Filled while the cases are built and read later in the test body, so it must point to a row
    // that outlives the lookup.
    const FileKind* found;
    int saveType;   // -1: nothing found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FileKindLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FileKindLookup, FindsTheSaveType)
{
    EXPECT_EQ(GetParam().found ? GetParam().found->saveType : -1, GetParam().saveType);
}

// Case is ignored, but the whole name must match: "PgM" is found and "bm" is not. bmp belongs to
// both colour and grey, and without a choice colour wins. koa and kla both give SaveKoala, yet the
// first test allows a save type only one row, so the second extension cannot be a row of its own.
INSTANTIATE_TEST_SUITE_P(
    Lookups, FileKindLookup,
    testing::Values(LookupCase{"colour BMP", fileKindByExtension(SaveChoice::Colour24, "BMP"), SaveColourBmp},
                    LookupCase{"grey BMP", fileKindByExtension(SaveChoice::Grey8, "bmp"), SaveGreyBmp},
                    LookupCase{"colour PPM", fileKindByExtension(SaveChoice::Colour24, "ppm"), SavePpm},
                    LookupCase{"grey PGM", fileKindByExtension(SaveChoice::Grey8, "PgM"), SavePgm},
                    LookupCase{"no colour PGM", fileKindByExtension(SaveChoice::Colour24, "pgm"), -1},
                    LookupCase{"no grey PPM", fileKindByExtension(SaveChoice::Grey8, "ppm"), -1},
                    LookupCase{"no GIF", fileKindByExtension(SaveChoice::Colour24, "gif"), -1},
                    LookupCase{"no bmp prefix", fileKindByExtension(SaveChoice::Colour24, "bm"), -1},
                    LookupCase{"BMP alone is colour", fileKindByExtension("bmp"), SaveColourBmp},
                    LookupCase{"format bmp8", fileKindByFormatName("BMP8"), SaveGreyBmp},
                    LookupCase{"format pgm", fileKindByFormatName("pgm"), SavePgm},
                    LookupCase{"no format gif", fileKindByFormatName("gif"), -1},
                    LookupCase{"no empty format", fileKindByFormatName(""), -1},
                    LookupCase{"koa is Koala", fileKindByExtension("KOA"), SaveKoala},
                    LookupCase{"kla is Koala", fileKindByExtension("kla"), SaveKoala},
                    LookupCase{"dd is Doodle", fileKindByExtension("dd"), SaveDoodle},
                    LookupCase{"ddl is Doodle", fileKindByExtension(SaveChoice::Vic2, "DDL"), SaveDoodle},
                    LookupCase{"no empty extension", fileKindByExtension(""), -1},
                    LookupCase{"no Koala in colour", fileKindByExtension(SaveChoice::Colour24, "koa"), -1},
                    LookupCase{"format vic-colour-ram", fileKindByFormatName("vic-colour-ram"), SaveVic2ColourRam},
                    LookupCase{"format graphic24", fileKindByFormatName("Graphic24"), SaveGraphic24}));

TEST(FileKinds, SaveDialogFilters)
{
    // Entries are separated by ";;" and counted from 0, so bmp is 0 and ppm or pgm is 1, the
    // indices the next test expects.
    EXPECT_EQ(saveDialogFilter(SaveChoice::Colour24), "Windows Bitmap (*.bmp);;Linux Bitmap (*.ppm)");
    EXPECT_EQ(saveDialogFilter(SaveChoice::Grey8), "Windows Bitmap (*.bmp);;Linux Bitmap (*.pgm)");
    EXPECT_EQ(saveDialogFilter(SaveChoice::Vic2), "All files (*)");
    EXPECT_EQ(saveDialogFilter(SaveChoice::Vdc), "All files (*)");
}

// The last name's extension is proposed again when the choice has it, with its filter entry.
TEST(FileKinds, ProposedExtensionFollowsTheLastName)
{
    struct Case {
        SaveChoice choice;
        const char* last;
        const char* extension;
        int filterIndex;
    };
    // "PPM" comes back in lower case with index 1. In colour, "pgm" is not on offer and falls back
    // to bmp at index 0, while Vic2 proposes no extension even after "bmp".
    const Case cases[] = {
        {SaveChoice::Colour24, "", "bmp", 0},  {SaveChoice::Colour24, "PPM", "ppm", 1},
        {SaveChoice::Colour24, "pgm", "bmp", 0}, {SaveChoice::Grey8, "pgm", "pgm", 1},
        {SaveChoice::Grey8, "ppm", "bmp", 0},  {SaveChoice::Grey8, "bmp", "bmp", 0},
        {SaveChoice::Vic2, "bmp", "", 0},
    };
    for (const Case& c : cases) {
        const ProposedExtension p = proposedExtension(c.choice, c.last);
        EXPECT_EQ(p.extension, c.extension) << int(c.choice) << ' ' << c.last;
        EXPECT_EQ(p.filterIndex, c.filterIndex) << int(c.choice) << ' ' << c.last;
    }
}

} // namespace
