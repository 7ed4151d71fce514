// The palettes that come with the program: where they are looked for, and that every one of
// them reads as sixteen colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "palette/BundledPalettes.h"
#include "palette/VicePalette.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The folder beside the program is made first and must be found while it is alone. Then the
// installed one is added and must win although the other still exists.
TEST(BundledPalettes, TheInstalledFolderComesBeforeTheOneBesideTheProgram)
{
    testsupport::TempDir dir;
    const fs::path bin = fs::path(dir.path()) / "bin";
    fs::create_directories(bin / "palettes");
    testsupport::writeFile((bin / "palettes" / "beside.vpl").string(), std::string("00 00 00\n"));
    // Both sides are compared in canonical form, since a temporary folder's path may contain
    // symbolic links.
    EXPECT_EQ(bundledPaletteFolderOf(bin.string()), fs::weakly_canonical(bin / "palettes").string());
    EXPECT_EQ(paletteNamesIn(bundledPaletteFolderOf(bin.string())), std::vector<std::string>{"beside"});

    const fs::path installed = fs::path(dir.path()) / "share" / "pictavorn" / "palettes";
    fs::create_directories(installed);
    // b is written before a, and notes.md is no palette, so the result shows that names are sorted
    // and other endings left out.
    for (const char* name : {"b.vpl", "a.vpl", "notes.md"})
        testsupport::writeFile((installed / name).string(), std::string("00 00 00\n"));
    EXPECT_EQ(bundledPaletteFolderOf(bin.string()), fs::weakly_canonical(installed).string());
    EXPECT_EQ(paletteNamesIn(bundledPaletteFolderOf(bin.string())), (std::vector<std::string>{"a", "b"}));

    // This folder does not exist, though its parent does contain share. The answer must still be
    // empty.
    EXPECT_EQ(bundledPaletteFolderOf((fs::path(dir.path()) / "elsewhere").string()), "");
    EXPECT_EQ(bundledPaletteFolderOf(""), "");
    EXPECT_TRUE(paletteNamesIn("").empty());
}

TEST(BundledPalettes, ANameHasNoSlashAndNoVplEnding)
{
    EXPECT_TRUE(isPaletteName("colodore"));
    EXPECT_TRUE(isPaletteName("pepto"));
    // Each rule refuses on its own: this one has only the ending, the next only a slash.
    EXPECT_FALSE(isPaletteName("colodore.vpl"));
    EXPECT_FALSE(isPaletteName("./colodore"));
    EXPECT_FALSE(isPaletteName("palettes/pepto.vpl"));
}

TEST(BundledPalettes, EveryBundledFileReadsAsSixteenColours)
{
    const std::string folder = testsupport::sourcePath("resources/palettes");
    const std::vector<std::string> names = paletteNamesIn(folder);
    // The list is exact, so adding a palette file to the folder means adding its name here.
    EXPECT_EQ(names, (std::vector<std::string>{"colodore", "pepto"}));
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = testsupport::readFile(folder + "/" + name + ".vpl");
        // readVicePalette fills this array through palette.colours. It starts as zeros, so black
        // alone would pass unread; coloursSet proves that all sixteen were set.
        ChipColor colours[16] = {};
        ChipPalette palette;
        palette.colours = colours;
        palette.count = 16;
        const VplReadResult r =
            readVicePalette(std::string(bytes.begin(), bytes.end()), buildColorMatrix(kItu601Yr, kItu601Yb), palette);
        EXPECT_TRUE(r.problems.empty()) << name;
        EXPECT_EQ(r.coloursSet, 16) << name;
        // Black and white stay black and white in every measurement.
        EXPECT_EQ(colours[0].y, 0) << name;
        EXPECT_EQ(colours[1].y, 255) << name;
    }
}

} // namespace
