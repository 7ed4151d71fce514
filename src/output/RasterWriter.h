#pragma once
// BMP (24-bit colour, 8-bit grey), PPM and PGM files of an image.

#include <optional>
#include <string>

#include "output/FileWriter.h"
#include "output/SaveSettings.h"

class CYuvImage;

// A grey or colour BMP, a PPM or a PGM. Returns the failure, if any: "Sorry, save type not
// supported." for a layout that is none of them.
std::optional<FileError> writeRaster(const CYuvImage& image, const std::string& path, SaveType saveType);
