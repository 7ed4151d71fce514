#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/OtherCells.h"
#include "output/VdcDecoder.h"
#include "output/VdcWriter.h"
#include "palette/ChipPalette.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each cell's two colours: its own, or the same pair everywhere (Graphic 6's one colour byte,
// and character mode, where glyphs are shared and the background is one register).
enum class Lists { PerCell, AllEqual };

// A colour-limited work image whose pixels are chip colours of their cells' lists, and a font
// image that differs from it; clusters spread over the first 512 glyphs.
struct Picture {
    ChipPalettes palettes;
    CAnalysisData analysis;
    CYuvImage work;
    CYuvImage font;

    const ChipPalette& palette() const { return palettes[VideoChip::VDC]; }
    LayoutFile write(SaveType saveType, int loadAddress = -1, bool header = false) const
    {
        SaveSettings settings;
        settings.saveType = saveType;
        settings.coloursPerCell = 2;
        settings.loadAddress = loadAddress;
        settings.includeHeader = header ? 1 : 0;
        return writeVdc({work, analysis, font, palette()}, settings);
    }
    VdcGrid grid() const { return {analysis.cols(), analysis.rows(), analysis.cellW, analysis.cellH}; }
};

void paint(CYuvImage& image, const ChipPalette& palette, int x, int y, uint8_t colour)
{
    const int i = image.index(x, y);
    image.yPlane[i] = palette.colours[colour].y;
    image.uPlane[i] = palette.colours[colour].u;
    image.vPlane[i] = palette.colours[colour].v;
}

std::unique_ptr<Picture> makePicture(int cols, int rows, int cellW, int cellH, Lists lists, uint8_t first = 6,
                                     bool withFont = false)
{
    auto p = std::make_unique<Picture>();
    EXPECT_TRUE(p->palettes.load(VideoChip::VDC));
    EXPECT_TRUE(p->analysis.Allocate(cols, rows, cellW, cellH));
    p->analysis.state = AnalysisColourLimited;
    const int w = cols * cellW, h = rows * cellH;
    EXPECT_TRUE(p->work.Allocate(w, h) && p->font.Allocate(w, h));
    p->work.valid = 1;
    p->font.valid = withFont ? 1 : 0;
    const int glyphs = std::min(cols * rows, 512);
    for (int k = 0; k < cols * rows; ++k) {
        CellStats& cell = p->analysis.cell(k);
        std::fill(cell.colours, cell.colours + 4, 0xFF);
        const int key = lists == Lists::AllEqual ? 0 : k;
        cell.colours[0] = lists == Lists::AllEqual ? first : uint8_t((k * 11) % 16);
        cell.colours[1] = uint8_t((cell.colours[0] + 1 + (key * 5) % 15) % 16);
        cell.cluster = uint16_t((k * 7 + 3) % glyphs);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CellStats& cell = p->analysis.cell(x / cellW, y / cellH);
            paint(p->work, p->palette(), x, y, cell.colours[(x * 3 + y * 5 + x * y) % 2]);
            paint(p->font, p->palette(), x, y, cell.colours[(x + y * 2 + 1) % 2]);
        }
    return p;
}

// Glyphs of the cells' two colours, mostly the first, and the work image rebuilt from them: each
// cell shows its cluster's glyph. With every list the same, characters show it exactly.
void rebuildFromFont(Picture& p)
{
    const int cols = p.analysis.cols(), cellW = p.analysis.cellW, cellH = p.analysis.cellH;
    for (int k = 0; k < p.analysis.cellCount(); ++k)
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x) {
                const bool lit = (x + 2 * y + k) % 3 == 0;
                paint(p.font, p.palette(), (k % cols) * cellW + x, (k / cols) * cellH + y,
                      p.analysis.cell(k).colours[lit ? 1 : 0]);
            }
    for (int k = 0; k < p.analysis.cellCount(); ++k) {
        const int g = p.analysis.cell(k).cluster;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x) {
                const int from = p.font.index((g % cols) * cellW + x, (g / cols) * cellH + y);
                const int to = p.work.index((k % cols) * cellW + x, (k / cols) * cellH + y);
                p.work.yPlane[to] = p.font.yPlane[from];
                p.work.uPlane[to] = p.font.uPlane[from];
                p.work.vPlane[to] = p.font.vPlane[from];
            }
    }
}

// The decoded screen shows expected in the picture area (block j of the grid taken from block
// blockOf(j) of expected) and, with blackBorder, black elsewhere.
template <typename BlockOf>
void expectScreenShows(const VdcScreen& screen, const Picture& p, SaveType saveType, const CYuvImage& expected,
                       BlockOf blockOf, bool blackBorder)
{
    CYuvImage decoded;
    ASSERT_TRUE(vic2ScreenToImage(screen, p.palette(), decoded));
    const VdcGrid s = vdcScreenOf(saveType, p.grid());
    ASSERT_EQ(decoded.width, s.columns * s.cellW);
    ASSERT_EQ(decoded.height, s.rows * s.cellH);
    const int cellW = p.analysis.cellW, cellH = p.analysis.cellH, cols = p.analysis.cols();
    const vdc::ScreenPlacement place = vdc::placeOnScreen(saveType, cols, p.analysis.rows());
    int wrong = 0;
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            const int c = x / cellW, r = y / cellH;
            const int i = decoded.index(x, y);
            const ChipColor& black = p.palette().colours[0];
            int ey = black.y, eu = black.u, ev = black.v;
            if (place.inside(c, r)) {
                const int block = blockOf(place.cellAt(c, r));
                const int sx = (block % cols) * cellW + x % cellW, sy = (block / cols) * cellH + y % cellH;
                const int j = expected.index(sx, sy);
                ey = expected.yPlane[j], eu = expected.uPlane[j], ev = expected.vPlane[j];
            } else if (!blackBorder) {
                continue;
            }
            if (decoded.yPlane[i] != ey || decoded.uPlane[i] != eu || decoded.vPlane[i] != ev)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// The border's set bits are black through attribute 0, but Graphic 6 shows them in its one pair.
void expectShowsWork(const VdcScreen& screen, const Picture& p, SaveType saveType)
{
    expectScreenShows(screen, p, saveType, p.work, [](int k) { return k; }, saveType != SaveType::Graphic6);
}

// Character mode shows, in each cell, the font block of the cell's cluster.
void expectShowsFont(const VdcScreen& screen, const Picture& p, SaveType saveType)
{
    expectScreenShows(screen, p, saveType, p.font, [&](int k) { return int(p.analysis.cell(k).cluster); }, false);
}

struct LayoutCase {
    const char* name;
    SaveType saveType;
    int cols, rows, cellW, cellH;
    Lists lists;
    uint8_t first;
    bool header;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class VdcLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(VdcLayouts, DecodeToThePicture)
{
    const LayoutCase c = GetParam();
    const bool characters = c.saveType == SaveType::Graphic79;
    // A font is there, and the bitmap layouts must not take it.
    const auto p = makePicture(c.cols, c.rows, c.cellW, c.cellH, c.lists, c.first, true);
    if (characters)
        rebuildFromFont(*p);
    const auto bytes = p->write(c.saveType, 0x1234, c.header);
    ASSERT_TRUE(bytes);
    const auto parts = splitVdc(*bytes, c.saveType, true, c.header, p->grid());
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->header.has_value(), c.header);
    const auto screen = decodeVdc(*parts, vdcScreenOf(c.saveType, p->grid()));
    ASSERT_TRUE(screen);
    if (characters)
        expectShowsFont(*screen, *p, c.saveType);
    else
        expectShowsWork(*screen, *p, c.saveType);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VdcLayouts,
    testing::Values(LayoutCase{"Graphic6Full", SaveType::Graphic6, 80, 25, 8, 8, Lists::AllEqual, 6, true},
                    LayoutCase{"Graphic6Centred", SaveType::Graphic6, 40, 25, 8, 8, Lists::AllEqual, 0, false},
                    LayoutCase{"Graphic8Full", SaveType::Graphic8, 80, 25, 8, 8, Lists::PerCell, 0, true},
                    LayoutCase{"Graphic8Centred", SaveType::Graphic8, 33, 7, 8, 8, Lists::PerCell, 0, false},
                    LayoutCase{"Graphic79Full", SaveType::Graphic79, 80, 25, 8, 8, Lists::AllEqual, 9, false},
                    LayoutCase{"Graphic79CentredOnBlack", SaveType::Graphic79, 40, 12, 8, 8, Lists::AllEqual, 0, false},
                    LayoutCase{"DynamicSquare", SaveType::VdcDynamic, 30, 20, 8, 8, Lists::PerCell, 0, true},
                    LayoutCase{"DynamicOddCells", SaveType::VdcDynamic, 13, 9, 5, 11, Lists::PerCell, 0, false},
                    LayoutCase{"DynamicWide", SaveType::VdcDynamic, 100, 3, 8, 16, Lists::PerCell, 0, true}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The parts written alone, put together again, make the dynamic picture and the character screen.
TEST(VdcPartsAlone, BitmapAndAttributesMakeTheWorkImage)
{
    const auto p = makePicture(17, 6, 6, 10, Lists::PerCell);
    const Bytes bitmap = *p->write(SaveType::VdcBitmap, -1, true), attributes = *p->write(SaveType::VdcAttributes, -1, true);
    VdcParts parts = *splitVdc(bitmap, SaveType::VdcBitmap, false, true, p->grid());
    parts.attributes = splitVdc(attributes, SaveType::VdcAttributes, false, true, p->grid())->attributes;
    const auto screen = decodeVdc(parts, p->grid());
    ASSERT_TRUE(screen);
    expectShowsWork(*screen, *p, SaveType::VdcDynamic);

    // Dynamic is the two bodies one after the other.
    Bytes joined(bitmap.begin() + 16, bitmap.end());
    joined.insert(joined.end(), attributes.begin() + 16, attributes.end());
    const Bytes dynamic = *p->write(SaveType::VdcDynamic);
    EXPECT_EQ(dynamic, joined);
}

TEST(VdcPartsAlone, FontsMatrixAndAttributesMakeTheCharacterScreen)
{
    // Background 5 keeps attribute bit 7 clear; 72 cells keep the clusters in the first set.
    const uint8_t background = 5;
    const auto p = makePicture(12, 6, 8, 12, Lists::AllEqual, background, true);
    rebuildFromFont(*p);
    const Bytes fonts = *p->write(SaveType::VdcFonts), matrix = *p->write(SaveType::VdcMatrix),
                attributes = *p->write(SaveType::VdcAttributes);
    EXPECT_EQ(fonts.size(), 72u * 16);
    EXPECT_EQ(matrix.size(), 72u);
    VdcParts parts = *splitVdc(fonts, SaveType::VdcFonts, false, false, p->grid());
    parts.matrix = splitVdc(matrix, SaveType::VdcMatrix, false, false, p->grid())->matrix;
    parts.attributes = splitVdc(attributes, SaveType::VdcAttributes, false, false, p->grid())->attributes;
    parts.background = background;
    EXPECT_EQ(parts.glyphs, 72u);
    const auto screen = decodeVdc(parts, p->grid());
    ASSERT_TRUE(screen);
    expectShowsFont(*screen, *p, SaveType::VdcFonts);
    // Rows past the cell height are zero.
    for (size_t g = 0; g < 72; ++g)
        EXPECT_TRUE(std::all_of(fonts.begin() + long(g * 16 + 12), fonts.begin() + long(g * 16 + 16),
                                [](uint8_t b) { return b == 0; }));
}

struct SizeCase {
    SaveType saveType;
    bool header;
    size_t bytes;
};

TEST(VdcFileSizes, EveryLayoutOfAFullScreen)
{
    const auto p = makePicture(80, 25, 8, 8, Lists::PerCell, 0, true);
    const SizeCase cases[] = {
        {SaveType::Graphic6, false, 16001},    {SaveType::Graphic6, true, 16017},    {SaveType::Graphic79, false, 4096 + 512 * 16},
        {SaveType::Graphic79, true, 4096 + 512 * 16}, {SaveType::Graphic8, false, 18384}, {SaveType::Graphic8, true, 18400},
        {SaveType::VdcDynamic, true, 18016},   {SaveType::VdcBitmap, false, 16000},  {SaveType::VdcFonts, true, 512 * 16},
        {SaveType::VdcMatrix, true, 2000},     {SaveType::VdcAttributes, false, 2000}, {SaveType::VdcAttributes, true, 2016}};
    for (const SizeCase& c : cases) {
        const auto bytes = p->write(c.saveType, -1, c.header);
        ASSERT_TRUE(bytes) << c.saveType;
        EXPECT_EQ(bytes->size(), c.bytes) << c.saveType << " " << c.header;
    }
}

TEST(VdcFileSizes, OnlyAnAddressBelow64KIsWritten)
{
    const auto p = makePicture(20, 10, 8, 8, Lists::PerCell);
    const Bytes plain = *p->write(SaveType::Graphic8, -1, true);
    struct AddressCase {
        int address;
        Bytes front;
    };
    const AddressCase cases[] = {{-1, {}}, {0, {0x00, 0x00}}, {0x4000, {0x00, 0x40}}, {0xFFFF, {0xFF, 0xFF}},
                                 {0x10000, {}}, {-2, {}}};
    for (const AddressCase& c : cases) {
        const Bytes bytes = *p->write(SaveType::Graphic8, c.address, true);
        ASSERT_EQ(bytes.size(), plain.size() + c.front.size()) << c.address;
        EXPECT_TRUE(std::equal(c.front.begin(), c.front.end(), bytes.begin())) << c.address;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), bytes.begin() + long(c.front.size()))) << c.address;
    }
}

TEST(VdcHeader, FieldsOfEveryLayoutWithOne)
{
    struct Case {
        SaveType saveType;
        vdc::Header expected;
    };
    // 30 x 20 cells of 8 x 8: 240 x 160 pixels.
    const auto p = makePicture(30, 20, 8, 8, Lists::PerCell);
    const uint8_t* c0 = p->analysis.cell(0).colours;
    const Case cases[] = {
        {SaveType::Graphic6, {1, 640, 200, 8, 8, 16, 0, c0[0], c0[1]}},
        {SaveType::Graphic8, {3, 640, 200, 8, 8, 16, 0x4010, 0, 0}},
        {SaveType::VdcDynamic, {3, 240, 160, 8, 8, 16, 4816, 0, 0}},
        {SaveType::VdcBitmap, {1, 240, 160, 8, 8, 16, 0, 0, 0}},
        {SaveType::VdcAttributes, {2, 240, 160, 8, 8, 0, 16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveType);
        const Bytes b = *p->write(c.saveType, -1, true);
        ASSERT_GE(b.size(), 16u);
        const vdc::Header h = vdc::readHeader(b.data());
        EXPECT_EQ(h.content, c.expected.content);
        EXPECT_EQ(h.width, c.expected.width);
        EXPECT_EQ(h.height, c.expected.height);
        EXPECT_EQ(h.cellW, c.expected.cellW);
        EXPECT_EQ(h.cellH, c.expected.cellH);
        EXPECT_EQ(h.bitmapOffset, c.expected.bitmapOffset);
        EXPECT_EQ(h.attributesOffset, c.expected.attributesOffset);
        EXPECT_EQ(h.zeroColour, c.expected.zeroColour);
        EXPECT_EQ(h.oneColour, c.expected.oneColour);
        EXPECT_EQ(b[7], 0);
        EXPECT_EQ(b[14], 0);
        EXPECT_EQ(b[15], 0);
    }
    // The layouts without a header ignore the setting.
    for (const SaveType type : {SaveType::Graphic79, SaveType::VdcFonts, SaveType::VdcMatrix}) {
        const auto f = makePicture(10, 4, 8, 8, Lists::AllEqual, 0, true);
        EXPECT_EQ(*f->write(type, -1, true), *f->write(type, -1, false)) << type;
    }
}

TEST(VdcBytes, Graphic8OfAFullScreenWithHeader)
{
    const auto p = makePicture(80, 25, 8, 8, Lists::PerCell);
    const Bytes b = *p->write(SaveType::Graphic8, -1, true);
    ASSERT_EQ(b.size(), 18400u);
    EXPECT_EQ((Bytes{b[10], b[11]}), (Bytes{0x10, 0x40}));
    EXPECT_TRUE(std::all_of(b.begin() + 16 + 16000, b.begin() + 0x4010, [](uint8_t x) { return x == 0; }));
    const uint8_t* list = p->analysis.cell(1999).colours;
    EXPECT_EQ(b.back(), uint8_t(list[0] << 4 | (list[1] & 15)));
}

TEST(VdcBytes, DynamicOfThirtyByTwentyCells)
{
    const auto p = makePicture(30, 20, 8, 8, Lists::PerCell);
    const Bytes b = *p->write(SaveType::VdcDynamic, -1, true);
    ASSERT_EQ(b.size(), 16u + 4800 + 600);
    EXPECT_EQ(vdc::readHeader(b.data()).attributesOffset, 4816);
    const uint8_t* list = p->analysis.cell(0).colours;
    EXPECT_EQ(b[4816], uint8_t(list[0] << 4 | (list[1] & 15)));
}

TEST(VdcBytes, Graphic6OfFortyColumnsIsCentred)
{
    const auto p = makePicture(40, 25, 8, 8, Lists::AllEqual, 2);
    const Bytes b = *p->write(SaveType::Graphic6);
    ASSERT_EQ(b.size(), 16001u);
    for (int y = 0; y < 200; ++y) {
        const auto row = b.begin() + long(y) * 80;
        ASSERT_TRUE(std::all_of(row, row + 20, [](uint8_t x) { return x == 0xFF; })) << y;
        ASSERT_TRUE(std::all_of(row + 60, row + 80, [](uint8_t x) { return x == 0xFF; })) << y;
    }
    const uint8_t* list = p->analysis.cell(0).colours;
    EXPECT_EQ(b.back(), uint8_t(list[1] << 4 | list[0]));
}

TEST(VdcBytes, ClusterAbove255TakesTheSecondCharacterSet)
{
    const auto p = makePicture(80, 25, 8, 8, Lists::AllEqual, 0, true);
    p->analysis.cell(5).cluster = 300;
    p->analysis.cell(6).cluster = 255;
    const Bytes b = *p->write(SaveType::Graphic79, 0x1000);
    // Matrix at $1000, attributes at $1800, fonts at $2000.
    const size_t matrix = 2, attributes = 2 + 0x800;
    EXPECT_EQ(b[matrix + 5], 44);
    EXPECT_EQ(b[attributes + 5], 0x80 | p->analysis.cell(5).colours[1]);
    EXPECT_EQ(b[matrix + 6], 255);
    EXPECT_EQ(b[attributes + 6], p->analysis.cell(6).colours[1]);
    EXPECT_EQ(b.size(), 2 + 0x1000 + 512u * 16);
}

TEST(VdcBytes, Graphic79BorderAndTails)
{
    const auto p = makePicture(40, 12, 8, 8, Lists::AllEqual, 7, true);
    const Bytes b = *p->write(SaveType::Graphic79);
    // 40 x 12 sits at column 20, row 7; the background register is the picture's, which the
    // characters are coded against.
    EXPECT_EQ(b[7 * 80 + 19], 0xFF);
    EXPECT_EQ(b[7 * 80 + 20], uint8_t(p->analysis.cell(0).cluster));
    rebuildFromFont(*p);
    const Bytes rebuilt = *p->write(SaveType::Graphic79);
    EXPECT_TRUE(std::all_of(rebuilt.begin() + 2000, rebuilt.begin() + 2048, [](uint8_t x) { return x == 7; }));
    EXPECT_EQ(b[2048 + 7 * 80 + 19], 0);
    EXPECT_TRUE(std::all_of(b.begin() + 4048, b.begin() + 4096, [](uint8_t x) { return x == 0; }));
    EXPECT_EQ(b.size(), 4096u + 480 * 16);
    // On a full screen the register takes the first cell's background.
    const auto full = makePicture(80, 25, 8, 8, Lists::AllEqual, 7, true);
    rebuildFromFont(*full);
    const Bytes f = *full->write(SaveType::Graphic79);
    EXPECT_TRUE(std::all_of(f.begin() + 2000, f.begin() + 2048, [](uint8_t x) { return x == 7; }));
}

TEST(VdcBytes, AColourMissingFromTheListBorrowsFromTheByte)
{
    const auto p = makePicture(3, 3, 4, 8, Lists::PerCell);
    const uint8_t* list = p->analysis.cell(0).colours;
    uint8_t missing = 0;
    while (missing == list[0] || missing == list[1])
        ++missing;
    // Pixels at positions 1, missing, 0, 0 of a 4-pixel row: 1, then 2 - 1, then 2, then 4.
    paint(p->work, p->palette(), 0, 0, list[1]);
    paint(p->work, p->palette(), 1, 0, missing);
    paint(p->work, p->palette(), 2, 0, list[0]);
    paint(p->work, p->palette(), 3, 0, list[0]);
    EXPECT_EQ((*p->write(SaveType::VdcBitmap))[0], 4);
}

TEST(VdcRefusals, NothingForWhatCannotBeAVdcFile)
{
    const auto p = makePicture(8, 4, 8, 8, Lists::PerCell, 0, true);
    for (const SaveType type : {SaveType::ColourBmp, SaveType::Koala, SaveType::Vic2ColourRam, SaveType(999), SaveType(-1)})
        EXPECT_EQ(p->write(type).refusal, WriteRefusal::OtherFamily) << int(type);

    // The graphic screens take 8 x 8 cells and at most 80 x 25 of them.
    const auto wide = makePicture(81, 3, 8, 8, Lists::PerCell, 0, true);
    const auto tall = makePicture(4, 3, 8, 16, Lists::PerCell, 0, true);
    for (const SaveType type : {SaveType::Graphic6, SaveType::Graphic79, SaveType::Graphic8}) {
        EXPECT_EQ(wide->write(type).refusal, WriteRefusal::ScreenShape) << int(type);
        EXPECT_EQ(tall->write(type).refusal, WriteRefusal::ScreenShape) << int(type);
    }
    EXPECT_TRUE(wide->write(SaveType::VdcDynamic));
    EXPECT_TRUE(tall->write(SaveType::VdcFonts));

    // Glyphs hold 16 rows; fonts need a font image covering the grid.
    const auto deep = makePicture(3, 3, 8, 17, Lists::PerCell, 0, true);
    EXPECT_FALSE(deep->write(SaveType::VdcFonts));
    EXPECT_TRUE(deep->write(SaveType::VdcBitmap));
    const auto noFont = makePicture(8, 4, 8, 8, Lists::AllEqual, 0, false);
    EXPECT_FALSE(noFont->write(SaveType::Graphic79));
    EXPECT_FALSE(noFont->write(SaveType::VdcFonts));
    EXPECT_TRUE(noFont->write(SaveType::VdcMatrix));
}

TEST(VdcDecoder, ShortFilesAndMissingPartsAreRefused)
{
    const VdcGrid grid{30, 20, 8, 8};
    EXPECT_FALSE(splitVdc(Bytes(5415), SaveType::VdcDynamic, false, true, grid));
    EXPECT_TRUE(splitVdc(Bytes(5416), SaveType::VdcDynamic, false, true, grid));
    EXPECT_FALSE(splitVdc(Bytes(16001), SaveType::Graphic6, true, false, grid));
    EXPECT_TRUE(splitVdc(Bytes(16001), SaveType::Graphic6, false, false, grid));
    EXPECT_FALSE(splitVdc(Bytes(100), SaveType::Koala, false, false, grid));

    Bytes bitmap(8, 0xA0);
    VdcParts parts;
    parts.bitmap = bitmap.data();
    EXPECT_FALSE(decodeVdc(parts, {1, 1, 4, 8}));   // no colours for the bits
    parts.colourByte = 0x12;
    const auto screen = decodeVdc(parts, {1, 1, 4, 8});
    ASSERT_TRUE(screen);
    // Low four bits of 0xA0 are 0000: a 4-pixel cell takes the byte's low bits.
    EXPECT_EQ((Bytes{screen->at(0, 0), screen->at(3, 0)}), (Bytes{2, 2}));
    bitmap[0] = 0x0A;
    const auto again = decodeVdc(parts, {1, 1, 4, 8});
    EXPECT_EQ((Bytes{again->at(0, 0), again->at(1, 0), again->at(2, 0), again->at(3, 0)}), (Bytes{1, 2, 1, 2}));
}

// Graphic 6 shows every cell in cell 0's two colours: a cell with a list of its own shows
// otherwise unless its list is cell 0's, [0, 1], which is every 48th cell here. Graphic 8 gives
// every cell its own pair.
TEST(VdcOtherCells, Graphic6CountsTheCellsWithAnotherPair)
{
    struct Case {
        const char* name;
        SaveType saveType;
        Lists lists;
        bool header;
        int other;
    };
    for (const Case& c : {Case{"Graphic6PerCell", SaveType::Graphic6, Lists::PerCell, true, 2000 - 42},
                          Case{"Graphic6AllEqual", SaveType::Graphic6, Lists::AllEqual, false, 0},
                          Case{"Graphic8PerCell", SaveType::Graphic8, Lists::PerCell, true, 0}}) {
        const auto p = makePicture(80, 25, 8, 8, c.lists, 0);
        SaveSettings settings;
        settings.saveType = c.saveType;
        settings.coloursPerCell = 2;
        settings.loadAddress = 0x4000;
        settings.includeHeader = c.header ? 1 : 0;
        const auto bytes = writeVdc({p->work, p->analysis, p->font, p->palette()}, settings);
        ASSERT_TRUE(bytes) << c.name;
        const auto count = cellsShownOtherwise(*bytes, settings, p->work, p->analysis, p->palette());
        ASSERT_TRUE(count) << c.name;
        EXPECT_EQ(count->cells, 2000) << c.name;
        EXPECT_EQ(count->other, c.other) << c.name;
    }
}

// Where Graphic 8 puts a grid on the 80 x 25 screen, read from the attributes of its file: the
// margins by hand, the odd cell to the left and above (80 - 33 = 47 columns: 24 left, 23 right).
TEST(VdcPlacement, Graphic8CentresTheGridWithTheOddCellBefore)
{
    struct Case {
        int cols, rows, left, top;
    };
    for (const Case& c : {Case{33, 25, 24, 0}, Case{80, 25, 0, 0}, Case{79, 24, 1, 1}, Case{3, 3, 39, 11},
                          Case{40, 13, 20, 6}, Case{4, 4, 38, 11}, Case{33, 7, 24, 9}, Case{77, 20, 2, 3}}) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        const auto p = makePicture(c.cols, c.rows, 8, 8, Lists::PerCell);
        const auto bytes = p->write(SaveType::Graphic8);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 18384u);
        const uint8_t* attributes = bytes->data() + 16384;
        int wrong = 0;
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                const int gc = col - c.left, gr = r - c.top;
                const bool inside = gc >= 0 && gc < c.cols && gr >= 0 && gr < c.rows;
                // Every cell's pair differs, so no cell of the grid has attribute 0.
                const uint8_t* list = inside ? p->analysis.cell(gc, gr).colours : nullptr;
                const uint8_t expected = inside ? uint8_t(list[0] << 4 | (list[1] & 15)) : 0;
                if (attributes[r * 80 + col] != expected && ++wrong < 4)
                    ADD_FAILURE() << "screen cell " << col << "," << r;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
