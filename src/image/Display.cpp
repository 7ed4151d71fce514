// Placeholder until display rendering lands.
#include "image/Raster.h"
#include "image/YuvImage.h"

DisplayColour CYuvImage::DisplayPixel(int, int, int) const { return {0, 0, 0}; }
int CYuvImage::RenderToBitmap(Raster&, int, int, int) const { return 3; }
