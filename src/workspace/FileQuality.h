#pragma once
// How good the converted picture looks: the blurred PSNR of what a Commodore file shows (or of
// the work image when there is no such file) against the source, and the cells the file shows
// in other colours than the work image holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/SaveSettings.h"

class CAnalysisData;
class CYuvImage;
class Document;
struct ChipPalette;

// The Commodore bitmap layout the quality of the work image is told for: the one Save As last
// wrote when it is a measured layout of the chip's (and, for VIC-II, of the cells' width); else
// for VIC-II Koala for cells 4 wide and Doodle for cells 8 wide, for VDC Graphic 8 when the
// grid fits its screen and the dynamic layout otherwise; none when the work image is not
// colour-limited for such a file.
std::optional<SaveType> qualityLayout(const Document& doc);

// The report's lines:
//   "Blurred PSNR (RGB):\r\n", "  sigma 1.0 = %f\r\n", "  sigma 2.0 = %f\r\n", and with a file
//   "Cells shown in other colours: %i\r\n"; then "SSIM of the luma: %f\r\n" of the displayed
//   pictures and "Isolated pixels: %f %%\r\n", the share of the picture's pixels standing alone
//   in their colour.
// file: the bytes of the file written with saveType (with a load address when withLoadAddress,
// the VDC header when withHeader and the layout has one), or null to measure the file of
// qualityLayout as Save As would write it now with coloursPerCell ("/Cell").
std::string qualityReport(const Document& doc, int coloursPerCell, const std::vector<uint8_t>* file = nullptr,
                          SaveType saveType = SaveType::ColourBmp, bool withLoadAddress = false,
                          bool withHeader = false);
