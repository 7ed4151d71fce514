#pragma once
// Settings of the next import, as the main window keeps them.

#include <cstdint>

struct ImportSettings {
    double outPixel = 1.6625;   // width / height of one target pixel
    int32_t cellWidth = 4;
    int32_t cellHeight = 8;
    int32_t cropLeft = 0;
    int32_t cropRight = 0;
    int32_t cropTop = 0;
    int32_t cropBottom = 0;
    int32_t outCols = 0;        // output width in cells; 0 follows the picture
    int32_t outRows = 0;
    double lumaScale = 1.0;
    double lumaBias = 0.0;
    double chromaScale = 1.0;
    double chromaBias = 0.0;
    double hueBias = 0.0;       // degrees
    uint8_t forceGrey = 0;
    uint8_t chromaClipMin = 0;
    uint8_t chromaClipLumaMin = 0;
    uint8_t lumaMin = 0;
    uint8_t lumaMax = 255;
};
