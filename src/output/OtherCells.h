#pragma once
// How much of the work image a Commodore file shows as it is: the file decoded with the chip's
// colours into the grid's picture, and that picture compared with the work image, cell by cell.

#include <cstdint>
#include <optional>
#include <vector>

#include "output/Layouts.h"

class CAnalysisData;
class CYuvImage;
struct ChipPalette;

// How a file was written: its layout, and what comes before its first section.
struct FileLayout {
    SaveType saveType = SaveType::ColourBmp;
    bool withLoadAddress = false;
    bool withHeader = false;   // the VDC header, for a layout that has one
};

// The grid's pixels as the file shows them, read with the palette's colours: the layouts whose
// descriptor says they show a picture (Doodle, Koala, Graphic 3, Graphic 2/4, VDC Graphic 6,
// 7/9, 8, the dynamic layout). False for a part alone, for bytes that are no such file and for a
// file that does not show the grid.
bool filePicture(const std::vector<uint8_t>& file, const FileLayout& layout, const ChipPalette& palette,
                 const CAnalysisData& grid, CYuvImage& shown);

// The cells of the grid with at least one pixel of other values in shown than in work.
int cellsShownOtherwise(const CYuvImage& shown, const CYuvImage& work, const CAnalysisData& grid);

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
