#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/OtherCells.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
#include "output/Vic2Writer.h"
#include "palette/ChipPalette.h"

namespace {

using Bytes = std::vector<uint8_t>;

// How the first colour of each cell's list is chosen: one for all cells (the background
// register of multicolour bitmaps), one per screen row (Graphic 3's rows), one per cell, or
// every list the same (character mode, where glyphs are shared).
enum class Lists { SharedBackground, BackgroundPerRow, PerCell, AllEqual };

// A colour-limited work image whose pixels are chip colours of their cells' lists, and a font
// image that differs from it; clusters spread over the first 256 glyphs.
struct Picture {
    ChipPalettes palettes;
    CAnalysisData analysis;
    CYuvImage work;
    CYuvImage font;
    int coloursPerCell = 0;

    const ChipPalette& palette() const { return palettes[VideoChip::VIC2]; }
    Vic2Source source() const { return {work, analysis, font, palette()}; }
    LayoutFile write(SaveType saveType, int loadAddress = -1) const
    {
        SaveSettings settings;
        settings.saveType = saveType;
        settings.coloursPerCell = coloursPerCell;
        settings.loadAddress = loadAddress;
        return writeVic2(source(), settings);
    }
};

// Copies the palette's exact Y, U and V into the three planes at one shared index. The checks
// compare for equality, so a pixel that is not exactly a chip colour would count as wrong.
void paint(CYuvImage& image, const ChipPalette& palette, int x, int y, uint8_t colour)
{
    const int i = image.index(x, y);
    image.yPlane[i] = palette.colours[colour].y;
    image.uPlane[i] = palette.colours[colour].u;
    image.vPlane[i] = palette.colours[colour].v;
}

// The background argument counts only for SharedBackground and AllEqual; the other two kinds
// overwrite it for each cell. The checks inside are EXPECT because the fatal ASSERT macros need a
// function that returns void.
std::unique_ptr<Picture> makePicture(int cols, int rows, int cellW, int coloursPerCell, Lists lists,
                                     uint8_t background = 6, bool withFont = false)
{
    auto p = std::make_unique<Picture>();
    EXPECT_TRUE(p->palettes.load(VideoChip::VIC2));
    EXPECT_TRUE(p->analysis.Allocate(cols, rows, cellW, 8));
    p->analysis.state = AnalysisColourLimited;
    p->coloursPerCell = coloursPerCell;
    const int w = cols * cellW, h = rows * 8;
    EXPECT_TRUE(p->work.Allocate(w, h) && p->font.Allocate(w, h));
    p->work.valid = 1;
    // The font's planes are allocated and painted either way; only this flag says whether the font
    // counts. Two pictures made with and without a font therefore differ in nothing but the flag.
    p->font.valid = withFont ? 1 : 0;
    const int glyphs = std::min(cols * rows, 256);
    for (int k = 0; k < cols * rows; ++k) {
        CellStats& cell = p->analysis.cell(k);
        const int r = k / cols;
        // With AllEqual the key stays 0, so every cell gets the same list. Otherwise the cell
        // number varies the later colours even where the first one is shared.
        const int key = lists == Lists::AllEqual ? 0 : k;
        uint8_t first = background;
        // Rows step through the colours as 3, 10, 1, 8 and so on, cells as 0, 11, 6, 1. Neighbours
        // thus never share a first colour, and a background taken from the wrong row or cell shows
        // up.
        if (lists == Lists::BackgroundPerRow)
            first = uint8_t((r * 7 + 3) % 16);
        else if (lists == Lists::PerCell)
            first = uint8_t((k * 11) % 16);
        // Entries beyond coloursPerCell stay 0xFF, which is no chip colour.
        std::fill(cell.colours, cell.colours + 4, 0xFF);
        cell.colours[0] = first;
        // Offsets 3 apart modulo 15 keep the list free of repeats.
        for (int i = 1; i < coloursPerCell; ++i)
            cell.colours[i] = uint8_t((first + 1 + (key * 5 + i * 3) % 15) % 16);
        // Clusters stay below the glyph count and differ from the cell number, so a matrix that
        // merely counted cells would fail. With 256 glyphs, cells 0, 1 and 999 get clusters 3, 10
        // and 84.
        cell.cluster = uint16_t((k * 7 + 3) % glyphs);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CellStats& cell = p->analysis.cell(x / cellW, y / 8);
            // The top left pixel of a cell takes entry 0 here, as x and y are then multiples that
            // leave no remainder. In the font image below the same pixel of cell 0 takes entry 1
            // when there are two or more colours, so the two images can be told apart.
            paint(p->work, p->palette(), x, y, cell.colours[(x * 3 + y * 5 + x * y) % coloursPerCell]);
            paint(p->font, p->palette(), x, y, cell.colours[(x + y * 2 + 1) % coloursPerCell]);
        }
    return p;
}

// Glyphs of their cells' colours, mostly the first, and the work image rebuilt from them: each
// cell shows its cluster's glyph in its own colours. Multicolour glyphs use their four colours
// less and less often, the last of them one of the first eight: a picture the characters show
// exactly.
int glyphCode(const Picture& p, int x, int y, int k)
{
    if (p.analysis.cellW == 8)
        return (x + 2 * y + k) % 3 == 0 || (k % 5 == 0 && y == x) ? 1 : 0;
    const int h = (x + 4 * y + k) % 10;
    return h < 4 ? 0 : h < 7 ? 1 : h < 9 ? 2 : 3;
}

void rebuildFromFont(Picture& p)
{
    const int cols = p.analysis.cols(), cellW = p.analysis.cellW;
    for (int k = 0; k < p.analysis.cellCount(); ++k) {
        const int g = p.analysis.cell(k).cluster;
        const uint8_t* list = p.analysis.cell(k).colours;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < cellW; ++x) {
                const int px = (k % cols) * cellW + x, py = (k / cols) * 8 + y;
                paint(p.font, p.palette(), px, py, list[glyphCode(p, x, y, k)]);
                paint(p.work, p.palette(), px, py, list[glyphCode(p, x, y, g)]);
            }
    }
}

// The decoded screen shows expected in the picture area (block j of the grid taken from block
// blockOf(j) of expected) and, with blackBorder, black elsewhere.
template <typename BlockOf>
void expectScreenShows(const Vic2Screen& screen, const Picture& p, const CYuvImage& expected, BlockOf blockOf,
                       bool blackBorder)
{
    CYuvImage decoded;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(vic2ScreenToImage(screen, p.palette(), decoded));
    const int cellW = p.analysis.cellW, cols = p.analysis.cols();
    ASSERT_EQ(decoded.width, 40 * cellW);
    ASSERT_EQ(decoded.height, 200);
    // The expected margins come from the same kind of call that the Vic2Placement test checks
    // against fixed numbers.
    const vic2::ScreenPlacement place = vic2::placeOnScreen(cols, p.analysis.rows());
    int wrong = 0;
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            const int c = x / cellW, r = y / 8;
            const int i = decoded.index(x, y);
            int ey = 0, eu = 0, ev = 0;
            if (place.inside(c, r)) {
                // cellAt turns a screen cell into a grid cell, and blockOf then chooses which
                // block of the expected image belongs there: the cell's own for the work image,
                // its cluster's for the font.
                const int block = blockOf(place.cellAt(c, r));
                const int sx = (block % cols) * cellW + x % cellW, sy = (block / cols) * 8 + y % 8;
                const int j = expected.index(sx, sy);
                ey = expected.yPlane[j], eu = expected.uPlane[j], ev = expected.vPlane[j];
            } else if (!blackBorder) {
                continue;
            }
            if (decoded.yPlane[i] != ey || decoded.uPlane[i] != eu || decoded.vPlane[i] != ev)
                ++wrong;
        }
    // Mismatches are counted and reported once, instead of one message for each of up to 64000
    // pixels.
    EXPECT_EQ(wrong, 0);
}

void expectScreenShowsWork(const Vic2Screen& screen, const Picture& p)
{
    expectScreenShows(screen, p, p.work, [](int k) { return k; }, true);
}

// Character mode shows, in each cell, the font block of the cell's cluster; the border holds
// character 0 on the rows' backgrounds.
void expectScreenShowsFont(const Vic2Screen& screen, const Picture& p)
{
    expectScreenShows(screen, p, p.font, [&](int k) { return int(p.analysis.cell(k).cluster); }, false);
}

// Character mode shows the picture the font rebuilds; the border holds character 0.
void expectScreenShowsRebuilt(const Vic2Screen& screen, const Picture& p)
{
    expectScreenShows(screen, p, p.work, [](int k) { return k; }, false);
}

struct BitmapCase {
    const char* name;
    SaveType saveType;
    int cols, rows, cellW, coloursPerCell;
    Lists lists;
    uint8_t background;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.name; }

class Vic2BitmapLayouts : public testing::TestWithParam<BitmapCase> {};

TEST_P(Vic2BitmapLayouts, DecodeToTheWorkImage)
{
    const BitmapCase c = GetParam();
    // A font is there, and the bitmap layouts must not take it.
    const auto p = makePicture(c.cols, c.rows, c.cellW, c.coloursPerCell, c.lists, c.background, true);
    const auto bytes = p->write(c.saveType, 0x1234);
    ASSERT_TRUE(bytes);
    // The last argument tells splitVic2 that two address bytes come first. Without it each part
    // would be read two bytes off, or the size would not fit.
    const auto parts = splitVic2(*bytes, c.saveType, true);
    ASSERT_TRUE(parts);
    const auto screen = decodeVic2(*parts, c.cellW == 4);
    ASSERT_TRUE(screen);
    expectScreenShowsWork(*screen, *p);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Vic2BitmapLayouts,
    testing::Values(BitmapCase{"DoodleFull", SaveType::Doodle, 40, 25, 8, 2, Lists::PerCell, 0},
                    BitmapCase{"DoodleCentred", SaveType::Doodle, 20, 10, 8, 2, Lists::PerCell, 0},
                    BitmapCase{"DoodleOneColour", SaveType::Doodle, 7, 5, 8, 1, Lists::PerCell, 0},
                    BitmapCase{"KoalaFull", SaveType::Koala, 40, 25, 4, 4, Lists::SharedBackground, 6},
                    BitmapCase{"KoalaCentredOnBlack", SaveType::Koala, 20, 10, 4, 4, Lists::SharedBackground, 0},
                    BitmapCase{"KoalaCentredOnItsBackground", SaveType::Koala, 20, 10, 4, 4, Lists::SharedBackground, 6},
                    BitmapCase{"KoalaThreeColours", SaveType::Koala, 40, 25, 4, 3, Lists::PerCell, 0},
                    BitmapCase{"KoalaNarrow", SaveType::Koala, 13, 25, 4, 4, Lists::SharedBackground, 9},
                    BitmapCase{"Graphic3RowBackgrounds", SaveType::Graphic3, 40, 25, 4, 4, Lists::BackgroundPerRow, 0},
                    BitmapCase{"Graphic3CentredRows", SaveType::Graphic3, 20, 10, 4, 4, Lists::BackgroundPerRow, 0},
                    BitmapCase{"Graphic3ThreeColours", SaveType::Graphic3, 40, 25, 4, 3, Lists::PerCell, 0}),
    [](const testing::TestParamInfo<BitmapCase>& info) { return std::string(info.param.name); });

// Graphic 2/4 and the parts alone, put together again, show the font or the work image.
TEST(Vic2CharacterLayouts, Graphic24DecodesToTheFontByClusters)
{
    for (const int cellW : {8, 4})
        for (const auto& grid : {std::pair{40, 25}, std::pair{9, 4}}) {
            SCOPED_TRACE(testing::Message() << cellW << " " << grid.first << "x" << grid.second);
            const int perCell = cellW == 8 ? 2 : 4;
            const auto p = makePicture(grid.first, grid.second, cellW, perCell,
                                       cellW == 8 ? Lists::SharedBackground : Lists::AllEqual, 11, true);
            rebuildFromFont(*p);
            const auto bytes = p->write(SaveType::Graphic24);
            ASSERT_TRUE(bytes);
            const auto parts = splitVic2(*bytes, SaveType::Graphic24, false);
            ASSERT_TRUE(parts);
            const uint8_t* list = p->analysis.cell(0).colours;
            const auto screen = decodeVic2(*parts, cellW == 4, list[1], list[2]);
            ASSERT_TRUE(screen);
            if (cellW == 8)
                expectScreenShowsRebuilt(*screen, *p);
            else
                expectScreenShowsFont(*screen, *p);
        }
}

// The parts written alone, put together again.
TEST(Vic2CharacterLayouts, PartsAloneMakeThePictureAgain)
{
    struct Case {
        SaveType pixels;   // Font only or Bitmap only
        int cellW, coloursPerCell;
        bool withFont;
    };
    for (const Case c : {Case{SaveType::Vic2Font, 8, 2, true}, Case{SaveType::Vic2Bitmap, 4, 4, false}}) {
        SCOPED_TRACE(c.pixels);
        const uint8_t background = 14;
        const auto p = makePicture(12, 6, c.cellW, c.coloursPerCell,
                                   c.withFont ? Lists::SharedBackground : Lists::AllEqual, background, c.withFont);
        if (c.withFont)
            rebuildFromFont(*p);
        const auto pixels = p->write(c.pixels), matrix = p->write(SaveType::Vic2Matrix), ram = p->write(SaveType::Vic2ColourRam);
        ASSERT_TRUE(pixels && matrix && ram);
        Vic2Parts parts = *splitVic2(*pixels, c.pixels, false);
        parts.matrix = splitVic2(*matrix, SaveType::Vic2Matrix, false)->matrix;
        parts.colourRam = splitVic2(*ram, SaveType::Vic2ColourRam, false)->colourRam;
        parts.background = background;
        const auto screen = decodeVic2(parts, c.cellW == 4);
        ASSERT_TRUE(screen);
        if (c.withFont) {
            EXPECT_EQ(parts.glyphs, 72u);
            expectScreenShowsRebuilt(*screen, *p);
        } else {
            expectScreenShowsWork(*screen, *p);
        }
    }
}

struct SizeCase {
    SaveType saveType;
    size_t bytes;
};

TEST(Vic2FileSizes, EveryLayoutOfAFullScreen)
{
    const auto p = makePicture(40, 25, 4, 4, Lists::SharedBackground, 6, true);
    const SizeCase cases[] = {{SaveType::Doodle, 9216},    {SaveType::Koala, 10001},     {SaveType::Graphic3, 10048},
                              {SaveType::Graphic24, 4096}, {SaveType::Vic2Bitmap, 8000}, {SaveType::Vic2Font, 2048},
                              {SaveType::Vic2Matrix, 1000}, {SaveType::Vic2ColourRam, 1000}};
    for (const SizeCase& c : cases) {
        const auto bytes = p->write(c.saveType);
        ASSERT_TRUE(bytes) << c.saveType;
        EXPECT_EQ(bytes->size(), c.bytes) << c.saveType;
    }
}

TEST(Vic2FileSizes, OnlyAnAddressBelow64KIsWritten)
{
    const auto p = makePicture(40, 25, 4, 4, Lists::SharedBackground);
    const Bytes plain = *p->write(SaveType::Koala);
    struct AddressCase {
        int address;
        Bytes front;
    };
    const AddressCase cases[] = {{-1, {}},           {0, {0x00, 0x00}},  {0x2000, {0x00, 0x20}},
                                 {0xFFFF, {0xFF, 0xFF}}, {0x10000, {}}, {0x12000, {}}, {-2, {}}};
    for (const AddressCase& c : cases) {
        const Bytes bytes = *p->write(SaveType::Koala, c.address);
        ASSERT_EQ(bytes.size(), plain.size() + c.front.size()) << c.address;
        EXPECT_TRUE(std::equal(c.front.begin(), c.front.end(), bytes.begin())) << c.address;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), bytes.begin() + long(c.front.size()))) << c.address;
    }
}

TEST(Vic2Placement, CentresTheGridOnTheScreen)
{
    struct Case {
        int cols, rows, top, left;
    };
    // The margin is half the free space, rounded up, so an odd spare row or column goes above or
    // to the left. Ten rows leave 15 free: 8 above and 7 below. Three columns leave 37: 19 on the
    // left and 18 on the right.
    const Case cases[] = {{40, 25, 0, 0}, {20, 10, 8, 10}, {3, 3, 11, 19}, {39, 24, 1, 1}, {13, 7, 9, 14}};
    for (const Case& c : cases) {
        const vic2::ScreenPlacement place = vic2::placeOnScreen(c.cols, c.rows);
        EXPECT_EQ(place.topMargin, c.top) << c.cols << "x" << c.rows;
        EXPECT_EQ(place.leftMargin, c.left) << c.cols << "x" << c.rows;
    }
}

TEST(Vic2Bytes, CentredKoalaKeepsItsSharedBackgroundAndAnEmptyBorder)
{
    const auto p = makePicture(20, 10, 4, 4, Lists::SharedBackground, 6);
    const Bytes b = *p->write(SaveType::Koala);
    ASSERT_EQ(b.size(), 10001u);
    EXPECT_EQ(b[10000], 6);   // every cell needs it, though the picture does not reach row 0
    // Cells that do not share their first colour leave the rows above the picture black.
    EXPECT_EQ(makePicture(20, 10, 4, 4, Lists::PerCell, 6)->write(SaveType::Koala)->back(), 0);
    const int firstInside = 8 * 40 + 10;
    EXPECT_EQ(b[8000 + firstInside - 1], 0);
    const uint8_t* list = p->analysis.cell(0).colours;
    EXPECT_EQ(b[8000 + firstInside], uint8_t((list[1] & 15) << 4 | (list[2] & 15)));
    EXPECT_EQ(b[9000 + firstInside], list[3]);
    EXPECT_EQ(b[9000 + firstInside + 20], 0);
    EXPECT_TRUE(std::all_of(b.begin(), b.begin() + 8 * firstInside, [](uint8_t x) { return x == 0xFF; }));

    // A full screen takes the background from the first cell.
    EXPECT_EQ(makePicture(40, 25, 4, 4, Lists::SharedBackground, 6)->write(SaveType::Koala)->back(), 6);
}

TEST(Vic2Bytes, ColourRamTailHoldsTheBackgroundOfTheNextScreenRow)
{
    const auto p = makePicture(20, 10, 4, 4, Lists::BackgroundPerRow);
    const Bytes b = *p->write(SaveType::Graphic3);
    for (int d = 0; d < 24; ++d) {
        const int row = d - 8 + 1;
        const uint8_t expected = row >= 0 && row < 10 ? p->analysis.cell(0, row).colours[0] : 0;
        EXPECT_EQ(b[1000 + d], expected) << d;
    }
    const Bytes matrixTail(b.begin() + 2024, b.begin() + 2048);
    const Bytes expectedTail = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 56, 57, 58, 59, 60, 61, 62, 63};
    EXPECT_EQ(matrixTail, expectedTail);
}

TEST(Vic2Bytes, ThreeColoursNeverUseBitPairZero)
{
    const auto p = makePicture(40, 25, 4, 3, Lists::PerCell);
    const Bytes b = *p->write(SaveType::Vic2Bitmap);
    int zeroPairs = 0;
    for (uint8_t byte : b)
        for (int s = 0; s < 8; s += 2)
            zeroPairs += ((byte >> s) & 3) == 0;
    EXPECT_EQ(zeroPairs, 0);
}

TEST(Vic2Bytes, AColourMissingFromTheListBorrowsFromTheByte)
{
    const auto p = makePicture(3, 3, 4, 4, Lists::SharedBackground, 6);
    uint8_t* list = p->analysis.cell(0).colours;
    list[3] = 0xFF;
    const uint8_t missing = uint8_t((list[0] + list[1] + list[2]) == 0 ? 1 : 0);
    ASSERT_TRUE(std::find(list, list + 3, missing) == list + 3);
    // Pixels at positions 1, missing, 0, 0: 1, then 4 - 1, then 12, then 48.
    paint(p->work, p->palette(), 0, 0, list[1]);
    paint(p->work, p->palette(), 1, 0, missing);
    paint(p->work, p->palette(), 2, 0, list[0]);
    paint(p->work, p->palette(), 3, 0, list[0]);
    const Bytes b = *p->write(SaveType::Vic2Bitmap);
    EXPECT_EQ(b[size_t(11 * 40 + 19) * 8], 48);
}

// Block offsets within a Graphic 2/4 file without load address.
constexpr size_t kG24Font = 1024, kG24ColourRam = 1024 + 2048;

TEST(Vic2Bytes, Graphic24KeepsItsColourRamTwoKilobytesAfterTheFont)
{
    for (const auto& grid : {std::pair{40, 25}, std::pair{3, 3}, std::pair{16, 16}}) {
        SCOPED_TRACE(testing::Message() << grid.first << "x" << grid.second);
        const auto p = makePicture(grid.first, grid.second, 8, 2, Lists::PerCell, 0, true);
        rebuildFromFont(*p);
        const Bytes b = *p->write(SaveType::Graphic24, 0x1C00);
        ASSERT_EQ(b.size(), 2 + 4096u);
        const Bytes font = *p->write(SaveType::Vic2Font), ram = *p->write(SaveType::Vic2ColourRam);
        const size_t glyphs = size_t(std::min(grid.first * grid.second, 256));
        ASSERT_EQ(font.size(), glyphs * 8);
        EXPECT_TRUE(std::equal(font.begin(), font.end(), b.begin() + 2 + kG24Font));
        EXPECT_TRUE(std::all_of(b.begin() + 2 + long(kG24Font + font.size()), b.begin() + 2 + long(kG24ColourRam),
                                [](uint8_t x) { return x == 0; }));
        // Loaded at $1C00, the colour RAM sits at $2800.
        EXPECT_EQ(0x1C00 + kG24ColourRam, 0x2800u);
        EXPECT_TRUE(std::equal(ram.begin(), ram.end(), b.begin() + 2 + long(kG24ColourRam)));
    }
}

TEST(Vic2Bytes, FontOfAFullScreenIsTheFirst256Blocks)
{
    const auto p = makePicture(40, 25, 8, 2, Lists::SharedBackground, 0, true);
    rebuildFromFont(*p);
    const Bytes font = *p->write(SaveType::Vic2Font);
    ASSERT_EQ(font.size(), 2048u);
    // Glyph 255 is the block of grid cell 255 (column 15, row 6): set where it is not the shared
    // background.
    for (int y = 0; y < 8; ++y) {
        uint8_t expected = 0;
        for (int x = 0; x < 8; ++x) {
            const int i = p->font.index(15 * 8 + x, 6 * 8 + y);
            const ChipColor& zero = p->palette().colours[0];
            const bool lit = p->font.yPlane[i] != zero.y || p->font.uPlane[i] != zero.u || p->font.vPlane[i] != zero.v;
            expected = uint8_t(expected << 1 | (lit ? 1 : 0));
        }
        EXPECT_EQ(font[255 * 8 + size_t(y)], expected) << y;
    }
}

// Only the layouts built on characters take the font; the others read the work image and the
// cells' colours whether a font exists or not.
TEST(Vic2FontUse, OnlyCharacterLayoutsTakeTheFont)
{
    struct Case {
        SaveType saveType;
        bool takesFont;
    };
    const Case cases[] = {{SaveType::Doodle, false},   {SaveType::Koala, false},     {SaveType::Graphic3, false},
                          {SaveType::Graphic24, true}, {SaveType::Vic2Bitmap, false}, {SaveType::Vic2Font, true},
                          {SaveType::Vic2Matrix, true}, {SaveType::Vic2ColourRam, false}};
    const auto withFont = makePicture(40, 25, 4, 4, Lists::SharedBackground, 6, true);
    const auto without = makePicture(40, 25, 4, 4, Lists::SharedBackground, 6, false);
    for (const Case& c : cases) {
        const Bytes a = *withFont->write(c.saveType), b = *without->write(c.saveType);
        EXPECT_EQ(a != b, c.takesFont) << c.saveType;
    }
    const Bytes matrix = *withFont->write(SaveType::Vic2Matrix);
    for (int k : {0, 1, 999})
        EXPECT_EQ(matrix[size_t(k)], uint8_t(withFont->analysis.cell(k).cluster)) << k;
}

TEST(Vic2Refusals, NothingForWhatCannotBeAVic2File)
{
    const auto p = makePicture(8, 4, 4, 4, Lists::SharedBackground);
    for (const SaveType type : {SaveType::ColourBmp, SaveType::Pgm, SaveType::Graphic6, SaveType(999), SaveType(-1)})
        EXPECT_EQ(p->write(type).refusal, WriteRefusal::OtherFamily) << int(type);

    const auto tall = std::make_unique<Picture>();
    ASSERT_TRUE(tall->palettes.load(VideoChip::VIC2));
    ASSERT_TRUE(tall->analysis.Allocate(4, 4, 8, 16));
    ASSERT_TRUE(tall->work.Allocate(32, 64));
    tall->work.valid = 1;
    EXPECT_FALSE(tall->write(SaveType::Doodle));

    // A font image that does not cover the grid.
    const auto small = makePicture(8, 4, 8, 2, Lists::AllEqual, 0, true);
    ASSERT_TRUE(small->font.Allocate(16, 16));
    small->font.valid = 1;
    EXPECT_FALSE(small->write(SaveType::Vic2Font));
    EXPECT_TRUE(small->write(SaveType::Doodle));
}

TEST(Vic2Decoder, BitPairsAndBitsPickTheirRegisters)
{
    Bytes matrix(1000, 0x12), ram(1000, 3), bitmap(8000, 0);
    bitmap[0] = 0x1B;   // 00 01 10 11
    Vic2Parts parts;
    parts.matrix = matrix.data();
    parts.colourRam = ram.data();
    parts.bitmap = bitmap.data();
    parts.background = 4;
    const auto multi = decodeVic2(parts, true);
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->width, 160);
    EXPECT_EQ((Bytes{multi->at(0, 0), multi->at(1, 0), multi->at(2, 0), multi->at(3, 0)}), (Bytes{4, 1, 2, 3}));

    bitmap[0] = 0x80;
    const auto hires = decodeVic2(parts, false);
    ASSERT_TRUE(hires);
    EXPECT_EQ(hires->width, 320);
    EXPECT_EQ((Bytes{hires->at(0, 0), hires->at(1, 0), hires->at(0, 1)}), (Bytes{1, 2, 2}));

    EXPECT_FALSE(splitVic2(Bytes(10000), SaveType::Koala, false));
    EXPECT_FALSE(splitVic2(Bytes(10001), SaveType::Koala, true));
    EXPECT_TRUE(splitVic2(Bytes(10001), SaveType::Koala, false));
}

// The cells a file shows in other colours than the work image: with a shared first colour none,
// with first colours of their own every cell whose first colour is not cell 0's (the pixel at
// the top left of each cell takes the first colour; (k * 11) % 16 is 0 for every 16th cell).
TEST(Vic2OtherCells, CountTheCellsWhoseFirstColourIsLost)
{
    struct Case {
        const char* name;
        SaveType saveType;
        int cols, rows, cellW, coloursPerCell;
        Lists lists;
        int other;
    };
    for (const Case& c : {Case{"KoalaShared", SaveType::Koala, 40, 25, 4, 4, Lists::SharedBackground, 0},
                          Case{"KoalaCentredShared", SaveType::Koala, 20, 10, 4, 4, Lists::SharedBackground, 0},
                          Case{"KoalaPerCell", SaveType::Koala, 40, 25, 4, 4, Lists::PerCell, 1000 - 63},
                          Case{"KoalaThreeColours", SaveType::Koala, 40, 25, 4, 3, Lists::PerCell, 0},
                          Case{"Graphic3RowBackgrounds", SaveType::Graphic3, 40, 25, 4, 4, Lists::BackgroundPerRow, 0},
                          Case{"DoodlePerCell", SaveType::Doodle, 40, 25, 8, 2, Lists::PerCell, 0}}) {
        const auto p = makePicture(c.cols, c.rows, c.cellW, c.coloursPerCell, c.lists);
        SaveSettings settings;
        settings.saveType = c.saveType;
        settings.coloursPerCell = c.coloursPerCell;
        settings.loadAddress = 0x6000;
        const auto bytes = writeVic2(p->source(), settings);
        ASSERT_TRUE(bytes) << c.name;
        const auto count = cellsShownOtherwise(*bytes, settings, p->work, p->analysis, p->palette());
        ASSERT_TRUE(count) << c.name;
        EXPECT_EQ(count->cells, c.cols * c.rows) << c.name;
        EXPECT_EQ(count->other, c.other) << c.name;
    }
}

TEST(Vic2OtherCells, OnlyScreenWideColoursCanHideACellsOwn)
{
    EXPECT_TRUE(sharesScreenColours(layoutOf(SaveType::Koala), 4));
    EXPECT_TRUE(sharesScreenColours(layoutOf(SaveType::Graphic3), 4));
    EXPECT_TRUE(sharesScreenColours(layoutOf(SaveType::Graphic24), 8));    // hires characters: one background
    EXPECT_FALSE(sharesScreenColours(layoutOf(SaveType::Graphic24), 4));
    EXPECT_FALSE(sharesScreenColours(layoutOf(SaveType::Doodle), 8));
    EXPECT_FALSE(sharesScreenColours(layoutOf(SaveType::Vic2Bitmap), 4));  // a part alone is no picture
    EXPECT_TRUE(sharesScreenColours(layoutOf(SaveType::Graphic6), 8));
    EXPECT_TRUE(sharesScreenColours(layoutOf(SaveType::Graphic79), 8));
    EXPECT_FALSE(sharesScreenColours(layoutOf(SaveType::Graphic8), 8));
    EXPECT_FALSE(sharesScreenColours(layoutOf(SaveType::ColourBmp), 8));
}

// A part alone and bytes that do not decode give no count.
TEST(Vic2OtherCells, NothingForAPartAloneOrBytesThatDoNotDecode)
{
    const auto p = makePicture(40, 25, 4, 4, Lists::PerCell);
    SaveSettings settings;
    settings.saveType = SaveType::Vic2Bitmap;
    settings.coloursPerCell = 4;
    settings.loadAddress = -1;
    EXPECT_FALSE(cellsShownOtherwise(*writeVic2(p->source(), settings), settings, p->work, p->analysis, p->palette()));
    settings.saveType = SaveType::Koala;
    EXPECT_FALSE(cellsShownOtherwise(Bytes(100), settings, p->work, p->analysis, p->palette()));
}

// Runnable programs: the layout's file placed where its viewer shows it from, read back.
struct ProgramCase {
    BitmapCase picture;   // the layout and the cells written
    ViewerKind viewer;
    size_t size;
    uint8_t d011, d016;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.picture.name; }

class Vic2Programs : public testing::TestWithParam<ProgramCase> {};

// The byte of the program at a C64 address.
uint8_t byteAt(const Bytes& program, int address) { return program[size_t(address - 0x0801 + 2)]; }

TEST_P(Vic2Programs, HoldTheBasicLineTheViewerAndTheSectionsWhereTheViewerShowsThem)
{
    const ProgramCase& c = GetParam();
    const BitmapCase& pic = c.picture;
    const bool characters = c.viewer == ViewerKind::HiresCharacters || c.viewer == ViewerKind::MulticolourCharacters;
    const auto p =
        makePicture(pic.cols, pic.rows, pic.cellW, pic.coloursPerCell, pic.lists, pic.background, characters);
    if (characters)
        rebuildFromFont(*p);
    const auto file = p->write(pic.saveType);
    ASSERT_TRUE(file);
    const LayoutDescriptor& layout = layoutOf(pic.saveType);
    const ProgramFile program = vic2Program(layout, *file, pic.cellW, -1);
    ASSERT_TRUE(program);
    const Bytes& b = program.bytes;
    ASSERT_EQ(b.size(), c.size);
    EXPECT_EQ(programBytes(layout), c.size);
    // Load address $0801, "10 SYS2061", the end of the BASIC program, then a jump at 2061.
    const Bytes basic = {0x01, 0x08, 0x0B, 0x08, 10, 0, 0x9E, '2', '0', '6', '1', 0, 0, 0};
    EXPECT_TRUE(std::equal(basic.begin(), basic.end(), b.begin()));
    EXPECT_EQ(byteAt(b, program::kSysAddress), 0x4C);
    const std::span<const uint8_t> code = viewerCode(c.viewer);
    EXPECT_LT(0x0801 + int(code.size()), program::kScreen);

    // The values the viewer writes: the modes, the screen at $0C00 and pixels at $2000, the border
    // and background of the picture, and the shared colours of multicolour characters.
    const auto parts = splitVic2(*file, pic.saveType, false);
    ASSERT_TRUE(parts);
    const uint8_t background = uint8_t(parts->background >= 0 ? parts->background : parts->matrixTail[0]);
    EXPECT_EQ(byteAt(b, 0x0810), c.d011);
    EXPECT_EQ(byteAt(b, 0x0811), c.d016);
    EXPECT_EQ(byteAt(b, 0x0812), 0x38);
    EXPECT_EQ(byteAt(b, 0x0813), background);
    EXPECT_EQ(byteAt(b, 0x0814), background);
    const uint8_t* list = p->analysis.cell(0).colours;
    const int shift = pic.coloursPerCell == 3 ? 1 : 0;
    EXPECT_EQ(byteAt(b, 0x0815), c.viewer == ViewerKind::MulticolourCharacters ? list[1 - shift] : 0);
    EXPECT_EQ(byteAt(b, 0x0816), c.viewer == ViewerKind::MulticolourCharacters ? list[2 - shift] : 0);

    // Each section where the viewer shows it from.
    const auto same = [&](int address, const uint8_t* section, size_t n) {
        return section && std::equal(section, section + n, b.begin() + std::ptrdiff_t(address - 0x0801 + 2));
    };
    EXPECT_TRUE(same(program::kScreen, parts->matrix, 1000));
    if (parts->colourRam) {
        EXPECT_TRUE(same(program::kColourRamSource, parts->colourRam, 1000));
    }
    EXPECT_TRUE(characters ? same(program::kPixels, parts->font, 2048) : same(program::kPixels, parts->bitmap, 8000));

    // Read back, the program shows what its layout's file shows: the work image, or the font by
    // the cells' clusters.
    const auto contents = readVic2Program(b);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->viewer, c.viewer);
    EXPECT_EQ(contents->border, background);
    const auto screen = decodeVic2(contents->parts, pic.cellW == 4);
    ASSERT_TRUE(screen);
    if (characters)
        expectScreenShowsFont(*screen, *p);
    else
        expectScreenShowsWork(*screen, *p);

    // --border N colours the border alone.
    const ProgramFile bordered = vic2Program(layout, *file, pic.cellW, 13);
    ASSERT_TRUE(bordered);
    EXPECT_EQ(byteAt(bordered.bytes, 0x0813), 13);
    EXPECT_EQ(byteAt(bordered.bytes, 0x0814), background);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Vic2Programs,
    testing::Values(
        ProgramCase{{"KoalaFull", SaveType::Koala, 40, 25, 4, 4, Lists::SharedBackground, 6},
                    ViewerKind::MulticolourBitmap, 14145, 0x3B, 0x18},
        ProgramCase{{"KoalaCentredOnItsBackground", SaveType::Koala, 20, 10, 4, 4, Lists::SharedBackground, 6},
                    ViewerKind::MulticolourBitmap, 14145, 0x3B, 0x18},
        ProgramCase{{"KoalaThreeColours", SaveType::Koala, 40, 25, 4, 3, Lists::PerCell, 0},
                    ViewerKind::MulticolourBitmap, 14145, 0x3B, 0x18},
        ProgramCase{{"DoodleFull", SaveType::Doodle, 40, 25, 8, 2, Lists::PerCell, 0},
                    ViewerKind::HiresBitmap, 14145, 0x3B, 0x08},
        ProgramCase{{"DoodleCentred", SaveType::Doodle, 20, 10, 8, 2, Lists::PerCell, 0},
                    ViewerKind::HiresBitmap, 14145, 0x3B, 0x08},
        ProgramCase{{"HiresCharacters256Glyphs", SaveType::Vic2Characters, 40, 25, 8, 2, Lists::AllEqual, 11},
                    ViewerKind::HiresCharacters, 8193, 0x1B, 0x08},
        ProgramCase{{"MulticolourCharactersCentred", SaveType::Vic2Characters, 9, 4, 4, 4, Lists::AllEqual, 11},
                    ViewerKind::MulticolourCharacters, 8193, 0x1B, 0x18},
        ProgramCase{{"MulticolourCharacters256Glyphs", SaveType::Vic2Characters, 40, 25, 4, 4, Lists::AllEqual, 11},
                    ViewerKind::MulticolourCharacters, 8193, 0x1B, 0x18}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.picture.name); });

// Only the C64's whole pictures have a viewer; the C128's layouts, the parts alone and a
// background a raster line are refused, each naming why.
TEST(Vic2Programs, TheC128LayoutsAndThePartsAloneAreRefused)
{
    for (const LayoutDescriptor* l : layouts()) {
        SCOPED_TRACE(l->formatName);
        const SaveType t = l->type;
        const bool c64 = t == SaveType::Koala || t == SaveType::Doodle || t == SaveType::Vic2Characters ||
                         t == SaveType::FliDesigner || t == SaveType::Afli;
        const bool c128 = t == SaveType::Graphic3 || t == SaveType::Graphic24 || l->family == LayoutFamily::Vdc;
        const bool lineBackgrounds = t == SaveType::FliGraph;
        const ProgramRefusal why = programPossible(*l);
        EXPECT_EQ(why, c64               ? ProgramRefusal::None
                       : c128            ? ProgramRefusal::NeedsC128
                       : lineBackgrounds ? ProgramRefusal::LineBackgrounds
                                         : ProgramRefusal::NoViewer);
        EXPECT_EQ(programBytes(*l) > 0, c64);
        if (why == ProgramRefusal::None)
            continue;
        const std::string text = programRefusalText(why, *l);
        EXPECT_EQ(text.find(l->formatName), 0u) << text;
        EXPECT_NE(text.find(c128 ? "needs a C128" : lineBackgrounds ? "every raster line" : "no whole picture"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("koala, doodle, vic-chars, fli or afli"), std::string::npos) << text;
    }
}

// Multicolour characters show their own colours from the low three bits of colour RAM: a cell
// whose colour is 8 or more cannot be shown and is refused; a file without its sections too.
TEST(Vic2Programs, ColoursAboveSevenOfMulticolourCharactersAndShortFilesAreRefused)
{
    const LayoutDescriptor& chars = layoutOf(SaveType::Vic2Characters);
    const auto p = makePicture(40, 25, 4, 4, Lists::AllEqual, 0, true);
    auto file = p->write(SaveType::Vic2Characters);
    ASSERT_TRUE(file);
    ASSERT_GE(p->analysis.cell(0).colours[3], 8);
    // The writer gives multicolour cells their own colour among the first eight.
    EXPECT_TRUE(vic2Program(chars, *file, 4, -1));
    const size_t colourRam = 2048 + 1024;
    (*file)[colourRam] = 9;
    EXPECT_EQ(vic2Program(chars, *file, 4, -1).refusal, ProgramRefusal::ColourRamAbove7);
    EXPECT_TRUE(vic2Program(chars, *file, 8, -1));   // hires characters take every colour
    EXPECT_EQ(vic2Program(chars, Bytes(file->begin(), file->end() - 3), 4, -1).refusal, ProgramRefusal::FileShort);
    EXPECT_EQ(vic2Program(layoutOf(SaveType::Koala), Bytes(10000), 4, -1).refusal, ProgramRefusal::FileShort);
    EXPECT_EQ(vic2Program(layoutOf(SaveType::Graphic3), Bytes(10048), 4, -1).refusal, ProgramRefusal::NeedsC128);
    EXPECT_FALSE(readVic2Program(Bytes(14145)));
}

// Each viewer starts with the BASIC line and stays below the screen matrix it shows.
TEST(Vic2Programs, EveryViewerIsAssembledAndSmall)
{
    for (const ViewerKind kind : {ViewerKind::MulticolourBitmap, ViewerKind::HiresBitmap, ViewerKind::HiresCharacters,
                                  ViewerKind::MulticolourCharacters}) {
        const std::span<const uint8_t> code = viewerCode(kind);
        ASSERT_GT(code.size(), 0x10u);
        EXPECT_LT(code.size(), 256u);
        EXPECT_EQ(code[4], 0x9E);   // SYS
        EXPECT_EQ(code[12], 0x4C);  // the jump at 2061
    }
    EXPECT_TRUE(viewerCode(ViewerKind::None).empty());
}

} // namespace
