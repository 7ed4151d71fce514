#pragma once
// How much of the work image a Commodore file shows as it is: the file decoded with the chip's
// colours and compared with the work image, cell by cell.

#include <cstdint>
#include <optional>
#include <vector>

#include "output/SaveSettings.h"

class CAnalysisData;
class CYuvImage;
struct ChipPalette;

struct OtherCells {
    int other = 0;   // cells with at least one pixel in another colour
    int cells = 0;   // cells of the grid
};

// The cells of the grid that file, written with settings, shows in other colours than the work
// image. Nothing for a layout that is no picture by itself (a part alone) and for bytes that do
// not decode.
std::optional<OtherCells> cellsShownOtherwise(const std::vector<uint8_t>& file, const SaveSettings& settings,
                                              const CYuvImage& work, const CAnalysisData& analysis,
                                              const ChipPalette& palette);

// Whether a layout keeps colours for the whole screen (a background register, one colour pair)
// that cells with colours of their own cannot show: Koala, Graphic 3, Graphic 2/4 in hires,
// Graphic 6 and Graphic 7/9.
bool sharesScreenColours(int saveType, int cellWidth);
