// The files of line-by-line colours: what the writer puts where, and that the decoder (the one
// the import and the quality report read through) shows the work image pixel by pixel.
#include <gtest/gtest.h>

#include <random>

#include "chips/LineColours.h"
#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/FliFile.h"
#include "output/OtherCells.h"
#include "output/Vic2Decoder.h"
#include "palette/ChipPalette.h"

namespace {

using namespace linemode;

// A screen of cells with colours of their own on every row: the background of each line (one
// for all where the file keeps none), two colours a row, the colour RAM colour each character
// shares; the leftmost columns as the display shows them.
struct LineScreen {
    ChipPalettes palettes;
    CAnalysisData grid;
    CYuvImage work, font;
    std::vector<uint8_t> shown;   // the chip colour of each pixel
    bool multicolour = true;

    const ChipPalette& palette() const { return palettes[VideoChip::VIC2]; }
};

std::unique_ptr<LineScreen> screenFor(const LayoutDescriptor& layout, uint32_t seed)
{
    auto p = std::make_unique<LineScreen>();
    std::mt19937 random(seed);
    const auto colour = [&] { return uint8_t(random() % 16); };
    p->multicolour = layout.cellMode == CellMode::Multicolour;
    const int cellW = p->multicolour ? 4 : 8, w = 40 * cellW;
    EXPECT_TRUE(p->palettes.load(VideoChip::VIC2));
    EXPECT_TRUE(p->grid.Allocate(40, 200, cellW, 1));
    EXPECT_TRUE(p->work.Allocate(w, 200));
    p->work.valid = 1;
    p->grid.state = AnalysisColourLimited;
    const bool lineBackgrounds = layout.fliSections.size() == 4;
    uint8_t ram[40 * 25];
    for (uint8_t& r : ram)
        r = colour();
    p->shown.resize(size_t(w) * 200);
    for (int y = 0; y < 200; ++y) {
        const uint8_t background = lineBackgrounds ? uint8_t((y * 7) % 16) : 0;
        for (int c = 0; c < 40; ++c) {
            uint8_t* list = p->grid.cell(c, y).colours;
            if (!p->multicolour)
                list[0] = colour(), list[1] = colour(), list[2] = list[3] = 0xFF;
            else
                list[0] = background, list[1] = colour(), list[2] = colour(), list[3] = ram[(y / 8) * 40 + c];
            uint8_t bug[4];
            if (const int n = fliBugColours(layout.cellMode == CellMode::Multicolour ? LineMode::Fli : LineMode::Afli,
                                            FliBug::Use, c, 40, background, bug))
                for (int i = 0; i < 4; ++i)
                    list[i] = i < (p->multicolour ? 4 : 2) ? bug[i % n] : 0xFF;
            for (int x = c * cellW; x < (c + 1) * cellW; ++x) {
                const uint8_t k = list[random() % (p->multicolour ? 4 : 2)];
                const ChipColor& chip = p->palette().colours[k];
                const int i = p->work.index(x, y);
                p->work.yPlane[i] = chip.y, p->work.uPlane[i] = chip.u, p->work.vPlane[i] = chip.v;
                p->shown[size_t(i)] = k;
            }
        }
    }
    return p;
}

struct FileCase {
    SaveType type;
    size_t length;   // with the load address
    int address;
    size_t colourRam, screens, bitmap, backgrounds;   // offsets in the file; 0: none
};

class FliFile : public testing::TestWithParam<FileCase> {};

TEST_P(FliFile, PutsEverySectionWhereItsFormatKeepsItAndReadsBackThePicture)
{
    const FileCase& f = GetParam();
    const LayoutDescriptor& layout = layoutOf(f.type);
    SCOPED_TRACE(layout.formatName);
    const auto p = screenFor(layout, 11);
    SaveSettings settings;
    settings.saveType = f.type;
    settings.loadAddress = layout.conventionalAddress;
    settings.coloursPerCell = p->multicolour ? 4 : 2;
    const LayoutFile file = layout.write(CbmSource{p->work, p->grid, p->font, p->palette()}, settings);
    ASSERT_TRUE(file) << refusalText(file.refusal);
    const std::vector<uint8_t>& b = file.bytes;
    ASSERT_EQ(b.size(), f.length);
    EXPECT_EQ(b[0] | b[1] << 8, f.address);

    // Character (5, 2): its colour RAM, the screen of its row 3, that row's bitmap byte.
    const int cell = 2 * 40 + 5, line = 2 * 8 + 3;
    const uint8_t* list = p->grid.cell(5, line).colours;
    if (f.colourRam) {
        EXPECT_EQ(b[f.colourRam + cell], list[3]);
    }
    const int screen = p->multicolour ? list[1] << 4 | list[2] : list[1] << 4 | list[0];
    EXPECT_EQ(b[f.screens + 3 * 1024 + cell], screen);
    for (int y : {0, 17, 199})
        if (f.backgrounds) {
            EXPECT_EQ(b[f.backgrounds + size_t(y)], (y * 7) % 16) << y;
        }
    uint8_t byte = 0;
    const int cellW = p->multicolour ? 4 : 8;
    for (int x = 5 * cellW; x < 6 * cellW; ++x) {
        const uint8_t k = p->shown[size_t(line * 40 * cellW + x)];
        int pen = 0;
        while (list[pen] != k)
            ++pen;
        byte = uint8_t(p->multicolour ? byte << 2 | pen : byte << 1 | pen);
    }
    EXPECT_EQ(b[f.bitmap + size_t(cell) * 8 + 3], byte);

    // Told by its size and address, the file is the picture; so is what the report reads.
    const Vic2FileProbe probe = probeVic2File(b, "");
    ASSERT_TRUE(probe.layoutFound);
    ASSERT_TRUE(probe.screen);
    EXPECT_EQ(probe.screen->colours, p->shown);
    CYuvImage back;
    ASSERT_TRUE(filePicture(b, FileLayout{f.type, true, false}, p->palette(), p->grid, back));
    EXPECT_EQ(cellsShownOtherwise(back, p->work, p->grid), 0);

    // Another address is another file unless the name says so; a file cut short is none.
    std::vector<uint8_t> moved = b;
    moved[1] = 0x12;
    EXPECT_FALSE(probeVic2File(moved, "").layoutFound);
    EXPECT_TRUE(probeVic2File(moved, layout.extension).layoutFound);
    std::vector<uint8_t> cut(b.begin(), b.end() - 1);
    EXPECT_FALSE(readVic2File(cut) && readVic2File(cut)->colours == p->shown);
    EXPECT_FALSE(splitFli(cut, f.type, true));
}

INSTANTIATE_TEST_SUITE_P(Layouts, FliFile,
                         testing::Values(FileCase{SaveType::FliDesigner, 17218, 0x3C00, 2, 2 + 1024, 2 + 1024 + 8192, 0},
                                         FileCase{SaveType::FliGraph, 17474, 0x3B00, 2 + 256, 2 + 256 + 1024,
                                                  2 + 256 + 1024 + 8192, 2},
                                         FileCase{SaveType::Afli, 16194, 0x4000, 0, 2, 2 + 8192, 0}));

// The leftmost three columns show light grey and orange whatever their bytes hold, the fourth
// its own colours.
TEST(FliBugColumns, ShowWhatTheDisplayReadsThere)
{
    std::vector<uint8_t> file(2 + 1024 + 8192 + 8000, 0);
    const size_t screens = 2 + 1024, bitmap = screens + 8192;
    for (int c = 0; c < 4; ++c) {
        file[2 + size_t(c)] = 2;                  // colour RAM red
        file[screens + size_t(c)] = 0x56;         // green, blue
        file[bitmap + size_t(c) * 8] = 0x1B;      // bit pairs 00 01 10 11
    }
    const std::optional<FliParts> parts = splitFli(file, SaveType::FliDesigner, true);
    ASSERT_TRUE(parts);
    const std::optional<Vic2Screen> screen = decodeFli(*parts);
    ASSERT_TRUE(screen);
    for (int c = 0; c < 4; ++c) {
        const bool bug = c < kBugColumns;
        const uint8_t expected[4] = {0, bug ? kBugScreenColour : uint8_t(5), bug ? kBugScreenColour : uint8_t(6),
                                     bug ? kBugColourRam : uint8_t(2)};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(screen->at(c * 4 + x, 0), expected[x]) << c << "," << x;
    }
}

} // namespace
