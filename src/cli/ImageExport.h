#pragma once
// Pictures and raw planes written by the command line: a view raster or an image's display
// colours as PNG, PPM or BMP (by the name's extension), and an image's Y, U, V planes.

#include <optional>
#include <string>

class CYuvImage;
class Raster;

// True for names ending in .png, .ppm or .bmp (any case).
bool isPictureName(const std::string& path);

// Each returns the failure's text, or nothing when the file was written.
std::optional<std::string> writeRasterPicture(const Raster& raster, const std::string& path);
// The image's own colours ("(all)"). pixelAspect is the width / height of one image pixel as the
// screen shows it: above 1 each pixel is repeated across (2 shows a 160-pixel-wide picture at
// 320), below 1 down; 1 writes one picture pixel per image pixel.
std::optional<std::string> writeImagePicture(const CYuvImage& image, const std::string& path,
                                             double pixelAspect = 1);
// A line "YUV8 W H", then the W*H bytes of Y, of U and of V (U and V as two's-complement bytes).
std::optional<std::string> writeYuvDump(const CYuvImage& image, const std::string& path);
