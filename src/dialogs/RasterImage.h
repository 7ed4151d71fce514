#pragma once
// A view raster as a Qt image (the raster's 32-bit layout is QImage::Format_RGB32).

#include <QImage>

class Raster;

// A deep copy of the raster; a null image for an empty one.
QImage rasterToImage(const Raster& raster);
