#pragma once
// VDC picture files: the BASIC 7.80 graphic screens (Graphic 6, 7/9 and 8) on the 80 x 25 cell
// screen, the dynamic layout sized by the grid, and the bitmap, attributes, matrix or fonts
// alone. The bitmap comes from the colour-limited work image and the cells' two colours, the
// fonts from the font image and the cluster numbers.

#include <cstdint>
#include <span>
#include <vector>

#include "output/Layouts.h"
#include "output/Vic2Writer.h"

namespace vdc {
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kScreenCells = kColumns * kRows;   // matrix and attribute bytes of a screen
constexpr int kScreenCellSize = 8;               // the graphic screens take 8 x 8 cells only
constexpr int kScreenBitmapBytes = kScreenCells * kScreenCellSize;
constexpr int kScreenTailBytes = 48;             // after a matrix or attributes, up to 2 KiB
constexpr int kBitmapPadBytes = 384;             // after a Graphic 8 bitmap, up to 16 KiB
constexpr int kHeaderBytes = 16;
constexpr int kGlyphBytes = 16;
constexpr int kMaxGlyphs = 512;                  // two character sets
constexpr int kMaxCellWidth = 8;                 // one bitmap byte per cell row

// Where the analysis grid sits: centred on the 80 x 25 screen for the graphic screens, else the
// grid is the screen.
struct ScreenPlacement : vic2::ScreenPlacement {
    int screenColumns = 0;
    int screenRows = 0;
};
// The graphic screens (Graphic 6, 7/9, 8) centre the grid; other layouts use it as it is.
bool usesScreen(SaveType saveType);
ScreenPlacement placeOnScreen(SaveType saveType, int columns, int rows);

// The sections of saveType (its descriptor's); empty for a save type that is not a VDC one.
std::span<const Section> sections(SaveType saveType);
bool hasHeader(SaveType saveType);

// What the 16-byte header says.
enum HeaderContent : uint8_t { HeaderBitmap = 1, HeaderAttributes = 2, HeaderBitmapAndAttributes = 3 };
struct Header {
    uint8_t content = 0;
    uint16_t width = 0;             // in pixels
    uint16_t height = 0;
    uint8_t cellW = 0;
    uint8_t cellH = 0;
    uint16_t bitmapOffset = 0;      // from the start of the header, 0 when there is none
    uint16_t attributesOffset = 0;
    uint8_t zeroColour = 0;         // Graphic 6: the colours of 0 and 1 bits
    uint8_t oneColour = 0;
};
void putHeader(const Header& header, std::vector<uint8_t>& out);
Header readHeader(const uint8_t* bytes);   // kHeaderBytes of them
} // namespace vdc

using VdcSource = CbmSource;

// The bytes of a file of settings.saveType (a VDC layout) with settings.coloursPerCell,
// settings.loadAddress and settings.includeHeader. Refused when the save type is not a VDC one,
// the palette has no table, the work image does not cover the grid, a cell is wider than 8
// pixels, a graphic screen gets cells other than 8 x 8 or a grid above 80 x 25, or the fonts
// lack a font image covering the grid or get cells above 16 pixels.
LayoutFile writeVdc(const VdcSource& source, const SaveSettings& settings);
