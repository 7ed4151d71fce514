#pragma once
// A pixel of a colour-limited picture as the Commodore files store it: the position of its chip
// colour in its cell's colour list.

#include <cstdint>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"

// A colour as a nibble of a file: an empty list entry (0xFF) gives 15.
inline uint8_t nibble(uint8_t colour) { return colour & 15; }

// The chip colour of pixel i: the nearest-colour table entry at the pixel's values, each raised
// by half a table step where that stays in range.
inline uint8_t chipColourAt(const CYuvImage& image, int i, const uint8_t* table)
{
    return roundedTableColour(table, image.yPlane[i], image.uPlane[i], image.vPlane[i]);
}

// The last of the first count list entries that is colour, or -1 when none is.
inline int listPosition(const uint8_t* list, int count, uint8_t colour)
{
    int p = count - 1;
    while (p >= 0 && list[p] != colour)
        --p;
    return p;
}

// Whether the image holds a picture with a pixel for every cell of the grid.
inline bool covers(const CYuvImage& image, const CAnalysisData& analysis)
{
    return image.valid && image.yPlane && image.width >= analysis.cols() * analysis.cellW &&
           image.height >= analysis.rows() * analysis.cellH;
}
