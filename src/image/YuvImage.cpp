/*
 * Manages the memory of the three planes and the two angle tables. Either all planes exist at
 * width x height or the image is empty with size 0 x 0. Allocate leaves valid at 0 for new planes;
 * whoever fills them sets it.
 */
#include "image/YuvImage.h"

#include <cmath>
#include <cstring>
#include <new>

#include "image/PictureDecoder.h"

CYuvImage::CYuvImage() { Reset(); }

// Defined where SystemPicture is a complete type, which the unique_ptr needs to delete it.
CYuvImage::~CYuvImage() { releasePlanes(); }

void CYuvImage::buildTables()
{
    for (int n = 255; n >= 0; --n) {
        // 256 steps make one full turn, so entry 64 is a quarter turn: cosine about 0, sine about
        // 127.
        const double angle = n * 0.024543671875;
        cosTable[n] = std::cos(angle) * 127;
        sinTable[n] = std::sin(angle) * 127;
    }
}

void CYuvImage::releasePlanes()
{
    delete[] yPlane;
    delete[] uPlane;
    delete[] vPlane;
    yPlane = nullptr;
    uPlane = nullptr;
    vPlane = nullptr;
    picture.reset();
}

void CYuvImage::Reset()
{
    releasePlanes();
    buildTables();
    width = 0;
    height = 0;
    valid = 0;
}

int8_t* CYuvImage::Allocate(int w, int h)
{
    if (w == width && h == height)
        return vPlane;
    Reset();
    // The product is taken in 64 bits to avoid overflow; h < 1 also catches two negative sides,
    // whose product is positive.
    if (int64_t(w) * h < 2 || h < 1 || w > kMaxSide || h > kMaxSide)
        return nullptr;
    const size_t n = size_t(w) * size_t(h);
    yPlane = new (std::nothrow) uint8_t[n];
    uPlane = yPlane ? new (std::nothrow) int8_t[n] : nullptr;
    vPlane = uPlane ? new (std::nothrow) int8_t[n] : nullptr;
    // Each plane is tried only if the one before succeeded, so this test covers all three.
    if (!vPlane) {
        Reset();
        return nullptr;
    }
    width = w;
    height = h;
    return vPlane;
}

void CYuvImage::CopyFrom(const CYuvImage& src)
{
    if (&src == this)
        return;
    if (!src.valid) {
        Reset();
        return;
    }
    if (src.width != width || src.height != height) {
        Reset();
        if (!Allocate(src.width, src.height))
            return;
    }
    const size_t n = size_t(width) * size_t(height);
    std::memcpy(yPlane, src.yPlane, n);
    std::memcpy(uPlane, src.uPlane, n);
    std::memcpy(vPlane, src.vPlane, n);
    valid = 1;
}
