#include "output/RasterWriter.h"

#include <vector>

#include "image/YuvImage.h"

namespace {
constexpr int kDisplayAll = 5;
constexpr int kDisplayLuma = 6;
} // namespace

std::optional<FileError> writeRaster(const CYuvImage& image, const std::string& path, int saveType)
{
    if (saveType < 0 || saveType > 3)
        return FileError{"Sorry, save type not supported."};
    if (!image.valid || image.width <= 0 || image.height <= 0)
        return FileError{"No image to save."};
    const int w = image.width;
    const int h = image.height;
    const bool bmp = saveType <= 1;
    const bool colour = saveType == 1 || saveType == 2;
    const int bytesPerPixel = colour ? 3 : 1;
    const int padding = !bmp ? 0 : (saveType == 1 ? (w & 3) : ((-w) & 3));

    FileWriter file;
    if (auto error = file.create(path))
        return error;

    if (bmp) {
        const uint32_t imageSize = uint32_t(h) * uint32_t(w * bytesPerPixel + padding);
        const uint32_t offset = saveType == 1 ? 54 : 1078;
        file.putU16(0x4D42);
        file.putU32(imageSize + offset);
        file.putU16(0);
        file.putU16(0);
        file.putU32(offset);
        file.putU32(40);
        file.putU32(uint32_t(w));
        file.putU32(uint32_t(h));
        file.putU16(1);
        file.putU16(saveType == 1 ? 24 : 8);
        file.putU32(0);
        file.putU32(imageSize);
        file.putU32(3780);
        file.putU32(3780);
        file.putU32(saveType == 1 ? 0 : 256);
        file.putU32(0);
        if (saveType == 0)
            for (int j = 0; j < 256; ++j) {
                const uint8_t entry[4] = {uint8_t(j), uint8_t(j), uint8_t(j), 0};
                file.write(entry, 4);
            }
    } else {
        file.putText(saveType == 2 ? "P6\n" : "P5\n");
        file.putText(std::to_string(w) + " " + std::to_string(h) + "\n255\n");
    }

    std::vector<uint8_t> row(size_t(w) * size_t(bytesPerPixel) + size_t(padding), 0);
    const int type = colour ? kDisplayAll : kDisplayLuma;
    for (int k = 0; k < h; ++k) {
        const int y = bmp ? h - 1 - k : k;
        uint8_t* p = row.data();
        for (int x = 0; x < w; ++x) {
            const DisplayColour c = image.DisplayPixel(x, y, type);
            const uint8_t r = uint8_t(int(c.r)), g = uint8_t(int(c.g)), b = uint8_t(int(c.b));
            if (saveType == 1) {
                *p++ = b;
                *p++ = g;
                *p++ = r;
            } else if (saveType == 2) {
                *p++ = r;
                *p++ = g;
                *p++ = b;
            } else {
                *p++ = r;
            }
        }
        file.write(row.data(), row.size());
    }
    return file.commit();
}
