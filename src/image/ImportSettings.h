#pragma once
// Settings of the next import, as the main window keeps them.

#include <cstdint>

// How a picture meets an output size of other proportions: stretched to it, cut to its
// proportions evenly on both sides, or shrunk into it with black bars (letterboxed).
enum class PictureFit : int32_t { Stretch = 0, Crop = 1, Pad = 2 };
// The "Fit" items and --fit words, by PictureFit.
inline constexpr const char* kPictureFitNames[] = {"stretch", "crop", "pad"};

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
    PictureFit fit = PictureFit::Crop;   // with an output size in cells both ways
};
