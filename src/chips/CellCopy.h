#pragma once
// Moving a cell between the picture and the small cell image the colour limit dithers, with
// the error the dither left beside the cell.

#include "chips/Ditherer.h"
#include "image/YuvImage.h"

// Copies rect of source to (destX, destY) of destination, then adds the error collected in
// the source column left of rect and the row above it to the destination's column and row
// beside the point, shifted right by the shifts given (a negative shift adds nothing).
// Returns the area copied, or 0 (nothing copied) for bad arguments.
int copyCell(CYuvImage& destination, const CYuvImage& source, const PixelRect& rect, int destX, int destY,
             int yShiftLeft, int yShiftTop, int uvShiftLeft, int uvShiftTop);

// Zeroes Y, U and V in the row above rect (top) and the column left of it (left).
void clearBorder(CYuvImage& image, const PixelRect& rect, bool top, bool left);
