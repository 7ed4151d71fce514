#pragma once
// Turns VDC picture files back into pixels: the bitmap layouts with their attributes or colour
// byte, and the character screen of Graphic 7/9, or the parts written alone put together again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "output/Vic2Decoder.h"
#include "output/VdcWriter.h"

// One chip colour per pixel.
using VdcScreen = Vic2Screen;

// The screen a file covers: 80 x 25 cells of 8 x 8 for the graphic screens, else the grid.
struct VdcGrid {
    int columns = 0;
    int rows = 0;
    int cellW = 0;
    int cellH = 0;
};

// The sections of a file, null when it has none. A bitmap makes a bitmap-mode picture, fonts
// (without a bitmap) a character-mode one.
struct VdcParts {
    std::optional<vdc::Header> header;
    const uint8_t* bitmap = nullptr;       // cellH bytes a cell, row by row of pixels
    const uint8_t* matrix = nullptr;       // one byte a cell
    const uint8_t* matrixTail = nullptr;   // 48 bytes of the background
    const uint8_t* attributes = nullptr;   // one byte a cell
    const uint8_t* fonts = nullptr;
    size_t glyphs = 0;                     // 16 bytes each
    int colourByte = -1;                   // Graphic 6: colour of 1 bits high, of 0 bits low
    int background = 0;                    // of character mode when there is no matrix tail
};

// The screen of saveType: the graphic screens are 80 x 25 cells of 8 x 8 whatever grid says.
VdcGrid vdcScreenOf(SaveType saveType, const VdcGrid& grid);

// The sections of a file of a VDC saveType with its load address and header in front when
// asked; nothing when the file is too short for them.
std::optional<VdcParts> splitVdc(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress,
                                 bool withHeader, const VdcGrid& grid);

// The picture of the parts on screen. In bitmap mode a 1 bit takes the low nibble of its cell's
// attribute and a 0 bit the high one, or the colour byte's nibbles without attributes; in
// character mode the attribute's bit 7 picks the second set of 256 glyphs, a 1 bit takes its low
// nibble and a 0 bit the background. Nothing when the parts lack a bitmap with attributes or a
// colour byte, or fonts with a matrix and attributes.
std::optional<VdcScreen> decodeVdc(const VdcParts& parts, const VdcGrid& screen);
