#pragma once
// What the benchmarks share: a front end that shows nothing and takes every default, and the
// photograph they measure.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "image/ImportSettings.h"
#include "workspace/SilentUi.h"
#include "workspace/Workspace.h"

// Smooth waves of luma and chroma, standing in for a photograph.
inline void syntheticPicture(CYuvImage& image, int w, int h)
{
    image.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = image.index(x, y);
            const double fx = double(x) / w, fy = double(y) / h;
            image.yPlane[i] = uint8_t(std::clamp(int(128 + 100 * std::sin(fx * 9) * std::cos(fy * 7)), 0, 255));
            image.uPlane[i] = int8_t(int(30 * std::cos(fx * 5 + fy * 3)));
            image.vPlane[i] = int8_t(int(25 * std::sin(fy * 6 - fx * 2)));
        }
    image.valid = 1;
}

// Imports the bundled Hubble photograph into the source image as 40 x 25 cells of
// cellW x cellH, or puts the synthetic picture there when it cannot be imported; either way
// the source analysis is complete afterwards. True when the photograph came in.
inline bool importPhoto(Workspace& ws, int cellW, int cellH)
{
    ws.typeText(ctl::CellX, std::to_string(cellW));
    ws.typeText(ctl::CellY, std::to_string(cellH));
    ImportSettings settings = ws.document().importSettings();
    settings.outCols = 40;
    settings.outRows = 25;
    ws.document().setImportSettings(settings);
    ws.setControlText(ctl::File, std::string(PICTAVORN_SOURCE_DIR) + "/resources/samples/hubble.jpg");
    ws.press(ctl::Import);
    const CYuvImage& source = ws.document().sourceImage();
    if (source.valid && source.width == 40 * cellW && source.height == 25 * cellH &&
        Document::analysisComplete(ws.document().sourceAnalysis()))
        return true;
    CYuvImage picture;
    syntheticPicture(picture, 40 * cellW, 25 * cellH);
    ws.document().takeSourcePicture(picture, cellW, cellH);
    return false;
}

// A whole file's bytes; empty when it cannot be read.
inline std::string readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The image of a dump ("YUV8 W H", then the Y, U and V planes); false when it is none.
inline bool readDump(const std::string& bytes, CYuvImage& image)
{
    const size_t end = bytes.find('\n');
    std::istringstream header(bytes.substr(0, end));
    std::string magic;
    int w = 0, h = 0;
    header >> magic >> w >> h;
    const size_t n = size_t(w) * size_t(h);
    if (magic != "YUV8" || end == std::string::npos || bytes.size() - end - 1 != 3 * n || !image.Allocate(w, h))
        return false;
    const char* p = bytes.data() + end + 1;
    std::copy(p, p + n, reinterpret_cast<char*>(image.yPlane));
    std::copy(p + n, p + 2 * n, reinterpret_cast<char*>(image.uPlane));
    std::copy(p + 2 * n, p + 3 * n, reinterpret_cast<char*>(image.vPlane));
    image.valid = 1;
    return true;
}
