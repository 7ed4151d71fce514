#include "output/RasterWriter.h"

#include <vector>

#include "image/YuvImage.h"
#include "output/Layouts.h"

namespace {
constexpr int kDisplayAll = 5;
constexpr int kDisplayLuma = 6;
} // namespace

std::optional<FileError> writeRaster(const CYuvImage& image, const std::string& path, SaveType saveType)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    if (!layout || (layout->family != LayoutFamily::Colour24 && layout->family != LayoutFamily::Grey8))
        return FileError{refusalText(WriteRefusal::OtherFamily)};
    if (!image.valid || image.width <= 0 || image.height <= 0)
        return FileError{"No image to save."};
    const int w = image.width;
    const int h = image.height;
    const bool bmp = saveType == SaveType::GreyBmp || saveType == SaveType::ColourBmp;
    const bool colour = layout->family == LayoutFamily::Colour24;
    const bool colourBmp = saveType == SaveType::ColourBmp;
    const int bytesPerPixel = colour ? 3 : 1;
    const int padding = !bmp ? 0 : (colourBmp ? (w & 3) : ((-w) & 3));

    FileWriter file;
    if (auto error = file.create(path))
        return error;

    if (bmp) {
        const uint32_t imageSize = uint32_t(h) * uint32_t(w * bytesPerPixel + padding);
        const uint32_t offset = colourBmp ? 54 : 1078;
        file.putU16(0x4D42);
        file.putU32(imageSize + offset);
        file.putU16(0);
        file.putU16(0);
        file.putU32(offset);
        file.putU32(40);
        file.putU32(uint32_t(w));
        file.putU32(uint32_t(h));
        file.putU16(1);
        file.putU16(colourBmp ? 24 : 8);
        file.putU32(0);
        file.putU32(imageSize);
        file.putU32(3780);
        file.putU32(3780);
        file.putU32(colourBmp ? 0 : 256);
        file.putU32(0);
        if (!colourBmp)
            for (int j = 0; j < 256; ++j) {
                const uint8_t entry[4] = {uint8_t(j), uint8_t(j), uint8_t(j), 0};
                file.write(entry, 4);
            }
    } else {
        file.putText(colour ? "P6\n" : "P5\n");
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
            if (colourBmp) {
                *p++ = b;
                *p++ = g;
                *p++ = r;
            } else if (colour) {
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
