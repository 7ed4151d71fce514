#include "dialogs/RasterImage.h"

#include "image/Raster.h"

QImage rasterToImage(const Raster& raster)
{
    if (raster.empty() || !raster.supported())
        return QImage();
    QImage::Format format = QImage::Format_RGB32;
    if (raster.bitsPerPixel() == 24)
        format = QImage::Format_BGR888;
    else if (raster.bitsPerPixel() == 16)
        format = QImage::Format_RGB16;
    const QImage view(raster.bits(), raster.width(), raster.height(), raster.rowLength(), format);
    // The fourth byte of a 32-bit pixel is 0, which Format_RGB32 ignores.
    return view.copy();
}
