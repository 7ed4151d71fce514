#pragma once
// BMP (24-bit colour, 8-bit grey), PPM and PGM files of an image.

#include <optional>
#include <string>

#include "output/FileWriter.h"

class CYuvImage;

// saveType 0 grey BMP, 1 colour BMP, 2 PPM, 3 PGM. Returns the failure, if any.
std::optional<FileError> writeRaster(const CYuvImage& image, const std::string& path, int saveType);
