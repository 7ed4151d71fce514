/*
 * Builds whole picture files in memory from a function that gives the colour or grey of a pixel.
 * bmp24 and bmp8 fill in a BmpHeader and pass bmpFile a function that makes one row, while ppm and
 * pgm put a text header in front of unpadded samples. Pixel functions see y = 0 as the top row
 * whatever order the file stores.
 */
#pragma once
// Picture files as bytes, for the probe and import tests: BMP (8 and 24 bits, bottom-up or
// top-down, any header field overridden), raw PPM and PGM.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testpictures {

struct Rgb {
    uint8_t r, g, b;
};
using ColourAt = std::function<Rgb(int x, int y)>;   // y = 0 is the top row
using GreyAt = std::function<uint8_t(int x, int y)>;

// Low byte first, so 0x1234 is stored as 34 12. The vector must already reach past at + 1, because
// nothing here makes it grow.
inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// bmpFile writes the values unchecked, so a test can state a header that contradicts its pixels.
struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;         // negative: rows top first
    uint32_t headerSize = 40;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    int64_t dataOffset = -1;    // -1: right after header and palette
};

// A BMP with the given header; pixel rows are written as stored (bottom-up unless the height is
// negative), each padded to 4 bytes. 8-bit files get a 256-entry palette (colours from palette).
inline std::vector<uint8_t> bmpFile(const BmpHeader& h, const std::function<std::vector<uint8_t>(int y)>& rowBytes,
                                    const std::vector<Rgb>& palette = {})
{
    const int rows = h.height < 0 ? -h.height : h.height;
    const size_t paletteBytes = h.bitCount == 8 ? 1024 : 0;
    // 54 for 24 bits, 1078 for 8 bits. The 40 is fixed, so another headerSize changes the field
    // but not where the palette and rows lie.
    const size_t headerEnd = 14 + 40 + paletteBytes;
    std::vector<uint8_t> b(headerEnd, 0);
    b[0] = 'B';
    b[1] = 'M';
    // An overriding offset changes only this field; the rows still start at headerEnd.
    put32(b, 10, uint32_t(h.dataOffset < 0 ? int64_t(headerEnd) : h.dataOffset));
    put32(b, 14, h.headerSize);
    put32(b, 18, uint32_t(h.width));
    put32(b, 22, uint32_t(h.height));
    put16(b, 26, h.planes);
    put16(b, 28, h.bitCount);
    put32(b, 30, h.compression);
    // Entries the given palette lacks become a grey ramp, so an empty palette makes each index its
    // own grey. The fourth byte of an entry stays 0.
    for (size_t i = 0; i < paletteBytes / 4; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
        b[54 + 4 * i] = c.b;
        b[54 + 4 * i + 1] = c.g;
        b[54 + 4 * i + 2] = c.r;
    }
    for (int k = 0; k < rows; ++k) {
        // Stored row k: the bottom row first for a positive height.
        const int y = h.height < 0 ? k : rows - 1 - k;
        // With height 3 the calls ask for y = 2, 1, 0, with height -3 for 0, 1, 2.
        std::vector<uint8_t> row = rowBytes(y);
        // Three 24-bit pixels are 9 bytes and get 3 zeros to make 12.
        while (row.size() % 4)
            row.push_back(0);
        b.insert(b.end(), row.begin(), row.end());
    }
    put32(b, 2, uint32_t(b.size()));
    return b;
}

inline std::vector<uint8_t> bmp24(int w, int h, const ColourAt& at, bool topDown = false)
{
    BmpHeader header;
    header.width = w;
    header.height = topDown ? -h : h;
    return bmpFile(header, [&](int y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < w; ++x) {
            const Rgb c = at(x, y);
            row.insert(row.end(), {c.b, c.g, c.r});
        }
        return row;
    });
}

inline std::vector<uint8_t> bmp8(int w, int h, const GreyAt& at, const std::vector<Rgb>& palette = {},
                                 bool topDown = false)
{
    BmpHeader header;
    header.width = w;
    header.height = topDown ? -h : h;
    header.bitCount = 8;
    return bmpFile(
        header,
        [&](int y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < w; ++x)
                row.push_back(at(x, y));
            return row;
        },
        palette);
}

inline std::string ppmHeader(int w, int h, int maxValue = 255, const std::string& magic = "P6")
{
    // The single newline after the maximum value ends the header, so the samples must follow at
    // once.
    return magic + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + std::to_string(maxValue) + "\n";
}

inline std::vector<uint8_t> withHeader(const std::string& header, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> b(header.begin(), header.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline std::vector<uint8_t> ppmData(int w, int h, const ColourAt& at)
{
    std::vector<uint8_t> d;
    d.reserve(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red first here, unlike the blue-first order of a BMP row.
            const Rgb c = at(x, y);
            d.insert(d.end(), {c.r, c.g, c.b});
        }
    return d;
}

inline std::vector<uint8_t> pgmData(int w, int h, const GreyAt& at)
{
    std::vector<uint8_t> d;
    d.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.push_back(at(x, y));
    return d;
}

inline std::vector<uint8_t> ppm(int w, int h, const ColourAt& at) { return withHeader(ppmHeader(w, h), ppmData(w, h, at)); }

inline std::vector<uint8_t> pgm(int w, int h, const GreyAt& at)
{
    return withHeader(ppmHeader(w, h, 255, "P5"), pgmData(w, h, at));
}

inline ColourAt solid(Rgb c)
{
    // Captures by value, since the returned function outlives the parameter.
    return [c](int, int) { return c; };
}

} // namespace testpictures
