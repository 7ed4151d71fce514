#pragma once
// VIC-II picture files: Doodle, Koala, Graphic 3, Graphic 2/4 and their parts alone, placed on
// the 40 x 25 cell screen. The bytes come from the colour-limited work image and the cells'
// colour lists, or, for the layouts built on characters, from the font and the cluster numbers.

#include <cstdint>
#include <span>
#include <vector>

#include "output/Layouts.h"

namespace vic2 {
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kScreenCells = kColumns * kRows;   // matrix and colour RAM bytes
constexpr int kTailBytes = 24;                     // after a 1000-byte block, up to 1 KiB
constexpr int kMatrixTailBackgroundBytes = 16;     // the matrix tail's background, then pointers 56..63
constexpr int kBitmapBytes = kScreenCells * 8;
constexpr int kBitmapPadBytes = 8192 - kBitmapBytes;   // up to 8 KiB
constexpr int kMaxGlyphs = 256;
constexpr int kFontBlockBytes = kMaxGlyphs * 8;    // a Graphic 2/4 font, padded

// Where the analysis grid sits on the screen.
struct ScreenPlacement {
    int topMargin = 0;
    int leftMargin = 0;
    int columns = 0;
    int rows = 0;

    bool inside(int c, int r) const
    {
        return c >= leftMargin && c < leftMargin + columns && r >= topMargin && r < topMargin + rows;
    }
    int cellAt(int c, int r) const { return (r - topMargin) * columns + (c - leftMargin); }
};
ScreenPlacement placeOnScreen(int columns, int rows);

// The sections of saveType (its descriptor's); empty for a save type that is not a VIC-II one. A
// font followed by more sections fills 2 KiB, so what follows stays in place whatever the number
// of glyphs.
std::span<const Section> sections(SaveType saveType);

// A load address is written only when it is one.
inline bool hasLoadAddress(int address) { return address >= 0 && address < 0x10000; }
} // namespace vic2

using Vic2Source = CbmSource;

// The bytes of a file of settings.saveType (a VIC-II layout) with settings.coloursPerCell and
// settings.loadAddress. Refused when the save type is not a VIC-II one, the cells are not 8
// pixels high and 4 or 8 wide, the palette has no table, or an image in use does not cover
// the grid.
LayoutFile writeVic2(const Vic2Source& source, const SaveSettings& settings);
