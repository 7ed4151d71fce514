/*
 * Stores pixels as packed bytes in one zero-filled buffer, which create sizes and setPixel and
 * pixel address by row and depth. Neither accessor checks its coordinates, so x and y must lie
 * inside the raster.
 */
#include "image/Raster.h"

bool Raster::create(int width, int height, int bitsPerPixel)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 ||
        (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        width_ = height_ = rowLength_ = 0;
        bits_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    bpp_ = bitsPerPixel;
    // Rounds the row up to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, padded to 16.
    rowLength_ = ((width * (bitsPerPixel / 8)) + 3) & ~3;
    bits_.assign(size_t(rowLength_) * size_t(height), 0);
    return true;
}

void Raster::setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* p = bits_.data() + size_t(y) * size_t(rowLength_);
    switch (bpp_) {
    case 16: {
        // Red 255, green 128, blue 8 become 31, 32 and 1, packed as 0xFC01 and stored as 01 FC.
        const uint16_t v = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        p[x * 2] = uint8_t(v & 0xFF);
        p[x * 2 + 1] = uint8_t(v >> 8);
        break;
    }
    case 24:
        p[x * 3] = b;
        p[x * 3 + 1] = g;
        p[x * 3 + 2] = r;
        break;
    default:
        p[x * 4] = b;
        p[x * 4 + 1] = g;
        p[x * 4 + 2] = r;
        p[x * 4 + 3] = 0;
        break;
    }
}

void Raster::pixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) const
{
    const uint8_t* p = bits_.data() + size_t(y) * size_t(rowLength_);
    switch (bpp_) {
    case 16: {
        const uint16_t v = uint16_t(p[x * 2] | (p[x * 2 + 1] << 8));
        // The bits dropped in packing come back as zeros, so red 255 reads back as 248.
        r = uint8_t((v >> 11) << 3);
        g = uint8_t(((v >> 5) & 63) << 2);
        b = uint8_t((v & 31) << 3);
        break;
    }
    case 24:
        b = p[x * 3];
        g = p[x * 3 + 1];
        r = p[x * 3 + 2];
        break;
    default:
        b = p[x * 4];
        g = p[x * 4 + 1];
        r = p[x * 4 + 2];
        break;
    }
}
