#pragma once
// Import helpers for the tests: settings for a cell size, and a picture imported from bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image/CellStatisticsSink.h"
#include "image/ImportSettings.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"

namespace testsupport {

// Import settings for cells of w x h pixels at one output pixel per picture pixel.
inline ImportSettings cells(int w, int h)
{
    ImportSettings s;
    s.outPixel = 1.0;
    s.cellWidth = w;
    s.cellHeight = h;
    return s;
}

// Probes and imports a picture given as bytes, through a file in a temporary folder.
inline ImportResult importBytes(CYuvImage& image, CellStatisticsSink&& statistics, const std::vector<uint8_t>& bytes,
                                const ImportSettings& settings, PictureDecoder* decoder = nullptr,
                                PictureInfo* probed = nullptr)
{
    TempDir dir;
    const std::string path = dir.file("picture");
    writeFile(path, bytes);
    PictureFile file;
    const PictureInfo info = image.ProbePicture(file, path.c_str(), decoder, nullptr);
    if (probed)
        *probed = info;
    if (info.kind == PictureKind::Unsupported || info.kind == PictureKind::NotOpened || info.dataOffset == 0) {
        ADD_FAILURE() << "the probe refused the picture";
        return ImportResult::DecodeFailed;
    }
    return image.ImportPicture(file, std::move(statistics), info, settings);
}

} // namespace testsupport
