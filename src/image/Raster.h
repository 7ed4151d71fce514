#pragma once
// A display raster: what a view shows. Rows of packed pixels in one of three layouts:
// 16 bits (red 5, green 6, blue 5, low byte first), 24 bits (blue, green, red) or
// 32 bits (blue, green, red, 0 — the layout of QImage::Format_RGB32).

#include <cstddef>
#include <cstdint>
#include <vector>

class Raster {
public:
    Raster() = default;
    Raster(int width, int height, int bitsPerPixel = 32) { create(width, height, bitsPerPixel); }

    // Makes a black raster; false when the size or depth is not supported.
    bool create(int width, int height, int bitsPerPixel = 32);
    void clear() { bits_.assign(bits_.size(), 0); }

    bool empty() const { return width_ <= 0 || height_ <= 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bpp_; }
    int planes() const { return 1; }
    int rowLength() const { return rowLength_; }   // bytes per row, padded to 4 bytes
    bool supported() const { return bpp_ == 16 || bpp_ == 24 || bpp_ == 32; }

    uint8_t* bits() { return bits_.data(); }
    const uint8_t* bits() const { return bits_.data(); }
    std::vector<uint8_t>& data() { return bits_; }
    const std::vector<uint8_t>& data() const { return bits_; }

    // Pixel access in 8-bit channels, whatever the packing.
    void setPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b);
    void pixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) const;

private:
    int width_ = 0;
    int height_ = 0;
    int bpp_ = 32;
    int rowLength_ = 0;
    std::vector<uint8_t> bits_;
};
