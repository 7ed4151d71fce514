#pragma once
// The files of line-by-line colours: FLI (multicolour) and AFLI (hires) pictures of the whole
// 40 x 25 character screen, written from a work grid of one cell per character row (4 x 1 or
// 8 x 1) and read back into pixels as the machine shows them, the three leftmost columns
// included.
//
// Byte layouts, as the public descriptions of these formats give them:
//   FLI Designer (.fli, loads at $3C00): colour RAM 1024 bytes, eight screens of 1024 bytes
//     ($4000-$5FFF, screen k for pixel row k of every character), bitmap 8000 bytes at $6000;
//     no background byte: the background is black.
//   FLI Graph (.bml, loads at $3B00): 256 bytes of background, one for each raster line of the
//     picture (the first 200 used), then the FLI Designer layout.
//   AFLI editor (.afl, loads at $4000): the eight screens, then the hires bitmap at $6000.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "output/Layouts.h"
#include "output/Vic2Decoder.h"

namespace fli {
constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kLines = kRows * 8;
constexpr int kScreens = 8;
constexpr size_t kLineBackgroundBytes = 256;
constexpr size_t kColourRamBytes = 1024;
constexpr size_t kScreenBytes = 1024;
constexpr size_t kBitmapBytes = 8000;

// The bytes of the sections, without a load address.
size_t fileBytes(std::span<const Section> sections);
} // namespace fli

// The bytes of a file of settings.saveType (a layout of line-by-line colours). Refused when the
// grid is not 40 x 200 cells of 4 x 1 (FLI) or 8 x 1 (AFLI), the palette has no table or the
// work image does not cover the grid.
LayoutFile writeFli(const CbmSource& source, const SaveSettings& settings);

// The sections of a file, null when the layout has none.
struct FliParts {
    const uint8_t* lineBackgrounds = nullptr;   // 256 bytes
    const uint8_t* colourRam = nullptr;         // 1024 bytes
    const uint8_t* screens = nullptr;           // 8 x 1024 bytes
    const uint8_t* bitmap = nullptr;            // 8000 bytes
};
// Nothing when the save type has no such sections or the file is too short for them.
std::optional<FliParts> splitFli(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress);

// The picture as the display shows it: 160 x 200 with a colour RAM (multicolour), else 320 x 200.
// The three leftmost columns read their screen colours as light grey and their colour RAM as
// orange. Nothing without screens and bitmap.
std::optional<Vic2Screen> decodeFli(const FliParts& parts);
