#pragma once
// Error diffusion of an image rectangle onto a chip palette or a subset of it. The image is
// dithered in place; luma is held halved (signed) while a pixel waits for its turn, so that
// accumulated error has room on both sides.

#include <cstdint>

#include "palette/ChipPalette.h"

class CYuvImage;

// A rectangle in pixels; right and bottom are exclusive.
struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

class Ditherer {
public:
    Ditherer() = default;
    Ditherer(const Ditherer&) = delete;
    Ditherer& operator=(const Ditherer&) = delete;
    virtual ~Ditherer();

    // 0 on success; 2 (object unchanged) for a strength outside 0..1, an unbuilt palette or
    // an image without a luma plane.
    int init(CYuvImage* image, ChipPalette* palette, float strengthY, float strengthU, float strengthV);

    // Luma Y becomes min(Y + 1, 255) >> 1; a rectangle not inside the image is left alone.
    void halveLuma();
    void halveLuma(const PixelRect& rect);

    // Maps every pixel of rect to a palette colour, bottom row first, right to left, and
    // spreads the weighted error to the pixels not yet visited. histogram (16 counts, or
    // null) receives the colours used, saturating at 255; maxNew > 0 collects that many
    // distinct colours into the palette's subset bytes; list (listCount entries, or null)
    // restricts the colours. Returns the cost of the result.
    int ditherRect(const PixelRect& rect, bool leftOpen, bool topOpen, uint8_t* histogram, int maxNew,
                   int listCount, const uint8_t* list);

    // n colour indices into a field of size bytes, ascending and right-aligned, the front
    // filled with the smallest: 7, 3 into 4 bytes give 3, 3, 3, 7.
    static void sortSubset(uint8_t* destination, int size, const uint8_t* source, int n);

    CYuvImage* image = nullptr;
    ChipPalette* palette = nullptr;
    float strengthY = 0;
    float strengthU = 0;
    float strengthV = 0;
};
