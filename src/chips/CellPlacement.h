#pragma once
// The ways a colour limit places a cell's chosen colours on its pixels: error diffusion,
// a regular (ordered) pattern of two of them, or each pixel the nearest.

#include <cstdint>

#include "chips/Ditherer.h"
#include "palette/ChipPalette.h"

class CYuvImage;

enum class DitherMode : int {
    Diffusion = 0,   // the error of each pixel spreads to the pixels not yet visited
    Ordered,         // a Bayer 8 x 8 threshold between the two colours that mix nearest
    None,            // each pixel the nearest colour
};

// How near p comes to a mix of a and b (colours of three channels with operator-, operator*
// by a float and dot): the squared distance to the nearest mix, plus noise times that mix's own
// spread t (1 - t) |ab|^2; share receives t, the share of b.
template <class Colour>
float nearestMix(Colour p, Colour a, Colour b, float noise, float& share)
{
    const Colour ab = b - a, ap = p - a;
    const float len = dot(ab, ab);
    float t = len > 0 ? dot(ap, ab) / len : 0.0f;
    t = t < 0 ? 0.0f : t > 1 ? 1.0f : t;
    const Colour d = ap - ab * t;
    share = t;
    return dot(d, d) + noise * t * (1 - t) * len;
}

// The threshold of pixel (x, y) in the Bayer 8 x 8 pattern, in (0, 1): (rank + 0.5) / 64.
float bayerThreshold(int x, int y);

// Maps each pixel of rect (luma at full scale) to one of the k colours of list, ordered or
// nearest as mode says (Diffusion places as None). histogram (16 counts, or null) receives the
// colours used, saturating at 255. A list without colours leaves the pixels alone.
void placeWithinList(CYuvImage& image, const PixelRect& rect, const ChipColor* colours, const uint8_t* list, int k,
                     DitherMode mode, uint8_t* histogram);
