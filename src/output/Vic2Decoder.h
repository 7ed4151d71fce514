#pragma once
// Turns VIC-II picture files back into pixels: the bitmap modes (Doodle, Koala, Graphic 3) and
// the character mode of Graphic 2/4, or the parts written alone put together again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/SaveSettings.h"

class CYuvImage;
struct ChipPalette;

// One chip colour per pixel: 160 x 200 in multicolour (one pixel a bit pair), else 320 x 200.
struct Vic2Screen {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> colours;

    uint8_t at(int x, int y) const { return colours[size_t(y) * size_t(width) + size_t(x)]; }
};

// The sections of a file, null when it has none. A bitmap makes a bitmap-mode picture, a font
// (without a bitmap) a character-mode one.
struct Vic2Parts {
    const uint8_t* matrix = nullptr;         // 1000 bytes
    const uint8_t* matrixTail = nullptr;     // 24 bytes, the first the background of screen row 0
    const uint8_t* colourRam = nullptr;      // 1000 bytes
    const uint8_t* colourRamTail = nullptr;  // 24 bytes, byte d the background of screen row d + 1
    const uint8_t* bitmap = nullptr;         // 8000 bytes
    const uint8_t* font = nullptr;
    size_t glyphs = 0;                       // 8 bytes each
    int background = -1;                     // the background byte, when there is one
    const uint8_t* shared = nullptr;         // 2 bytes: the shared colours of multicolour characters
};

// The sections of a file of a VIC-II saveType (with its two-byte load address in front when
// withLoadAddress); nothing when the file is too short for them.
std::optional<Vic2Parts> splitVic2(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress);

// The picture of the parts. In multicolour character mode every character is multicolour and
// bit pairs 01 and 10 take the two shared colours, the parts' own when they hold them. Nothing
// when the parts lack a matrix, a colour RAM for multicolour or character mode, or both bitmap
// and font.
std::optional<Vic2Screen> decodeVic2(const Vic2Parts& parts, bool multicolour, uint8_t shared1 = 0,
                                     uint8_t shared2 = 0);

// The open dialog's entry of the VIC-II layouts a file is opened as, by their extensions:
// "Commodore Images (*.koa *.kla *.dd *.ddl)".
std::string vic2OpenFilter();

// The VIC-II files the program writes are told apart by their size alone (with or without a
// load address): false when length is none of them.
bool hasVic2FileSize(int64_t length);

// A file that announces no picture format, judged as a VIC-II picture: by its size a layout's,
// with its load address among those the layout's files carry (or the layout's extension on its
// name), and no other format's extension. layoutFound says it is one; screen is its picture,
// none when its colour bytes cannot come from a picture.
struct Vic2FileProbe {
    bool layoutFound = false;
    std::optional<Vic2Screen> screen;
};
Vic2FileProbe probeVic2File(const std::vector<uint8_t>& file, const std::string& extension);

// The screen of a whole VIC-II file told by its size; nothing when its size is none of them
// or its colour bytes cannot come from a picture.
std::optional<Vic2Screen> readVic2File(const std::vector<uint8_t>& file);

// The screen's pixels in the palette's colours; false when a colour is not in the palette or
// the image cannot be made.
bool vic2ScreenToImage(const Vic2Screen& screen, const ChipPalette& palette, CYuvImage& image);
