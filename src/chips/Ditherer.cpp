#include "chips/Ditherer.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "image/YuvImage.h"

namespace {

inline void addSaturated(int8_t* p, int e)
{
    const int v = *p + e;
    *p = int8_t(v < -128 ? -128 : (v > 127 ? 127 : v));
}

// Error e of the pixel at p goes to its left, upper-left and upper neighbours: half, a
// quarter and the rest of a quarter.
inline void spreadError(int8_t* p, int width, int e, bool toLeft, bool toTop)
{
    if (e == 0)
        return;
    if (toLeft) {
        addSaturated(p - 1, (4 * e) >> 3);
        if (toTop)
            addSaturated(p - 1 - width, e >> 2);
    }
    if (toTop)
        addSaturated(p - width, e - ((6 * e) >> 3));
}

bool strengthValid(float s) { return s >= 0.0f && s <= 1.0f; }   // false for NaN too

bool insideImage(const CYuvImage& image, const PixelRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height;
}

} // namespace

Ditherer::~Ditherer() = default;

int Ditherer::init(CYuvImage* newImage, ChipPalette* newPalette, float sy, float su, float sv)
{
    if (!strengthValid(sy) || !strengthValid(su) || !strengthValid(sv))
        return 2;
    if (!newPalette || !newPalette->built || !newPalette->table || !newPalette->colours)
        return 2;
    if (!newImage || !newImage->yPlane)
        return 2;
    image = newImage;
    palette = newPalette;
    strengthY = sy;
    strengthU = su;
    strengthV = sv;
    return 0;
}

void Ditherer::halveLuma()
{
    if (image)
        halveLuma(PixelRect{0, 0, image->width, image->height});
}

void Ditherer::halveLuma(const PixelRect& rect)
{
    if (!image || !image->yPlane || !insideImage(*image, rect))
        return;
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = image->yPlane + size_t(y) * size_t(image->width);
        for (int x = rect.left; x < rect.right; ++x) {
            const int v = row[x] + 1;
            row[x] = uint8_t((v > 255 ? 255 : v) >> 1);
        }
    }
}

int Ditherer::ditherRect(const PixelRect& rect, bool leftOpen, bool topOpen, uint8_t* histogram, int maxNew,
                         int listCount, const uint8_t* list)
{
    if (histogram)
        std::memset(histogram, 0, 16);
    if (!image || !image->yPlane || !image->uPlane || !image->vPlane || !palette || !palette->table ||
        !palette->colours)
        return 0;
    if (rect.right <= rect.left || rect.bottom <= rect.top || !insideImage(*image, rect))
        return 0;
    if (maxNew > 4)
        maxNew = 4;   // the subset field holds four colours
    if (listCount <= 0)
        list = nullptr;
    if (rect.left == 0)
        leftOpen = false;
    if (rect.top == 0)
        topOpen = false;

    bool allowed[256];
    if (list) {
        std::memset(allowed, 0, sizeof allowed);
        for (int i = 0; i < listCount; ++i)
            allowed[list[i]] = true;
    }

    const ChipColor* colours = palette->colours;
    const uint8_t* table = palette->table;
    uint8_t* subset = palette->subset;
    int collected = (maxNew > 0 && palette->subsetCount > 0) ? palette->subsetCount : 0;
    if (collected > 4)
        collected = 4;

    const int width = image->width;
    int8_t* yPlane = reinterpret_cast<int8_t*>(image->yPlane);
    int8_t* uPlane = image->uPlane;
    int8_t* vPlane = image->vPlane;
    const float sy = strengthY, su = strengthU, sv = strengthV;

    int64_t sumY = 0, sumU = 0, sumV = 0, sumSqY = 0;
    for (int row = rect.bottom - 1; row >= rect.top; --row) {
        const bool toTop = row != rect.top || topOpen;
        const size_t rowStart = size_t(row) * size_t(width);
        for (int x = rect.right - 1; x >= rect.left; --x) {
            const bool toLeft = x != rect.left || leftOpen;
            const size_t i = rowStart + size_t(x);
            const int y = yPlane[i];
            const int u = uPlane[i];
            const int v = vPlane[i];

            // The table corner nearest to the value.
            int yq = 2 * y < 248 ? 2 * y + 8 : 2 * y;
            if (yq < 0)
                yq = 0;
            const int uq = u < 120 ? u + 8 : u;
            const int vq = v < 120 ? v + 8 : v;
            int colour = table[((yq & 0xF0) << 4) | ((uq >> 4) & 0x0F) | (vq & 0xF0)];

            if (list && !allowed[colour]) {
                const int cy = yq & ~15, cu = uq & ~15, cv = vq & ~15;
                int best = 999999;
                for (int k = listCount - 1; k >= 0; --k) {
                    const int d = chipDistance(cy, cu, cv, colours[list[k]]);
                    if (d < best) {
                        best = d;
                        colour = list[k];
                    }
                }
            }

            if (histogram && histogram[colour & 15] != 255)
                ++histogram[colour & 15];
            if (collected < maxNew) {
                bool known = false;
                for (int k = 0; k < collected; ++k)
                    known = known || subset[k] == colour;
                if (!known)
                    subset[collected++] = uint8_t(colour);
            }

            const ChipColor& c = colours[colour];
            const int eY = y - (c.y >> 1);
            sumY += eY;
            sumSqY += eY * eY;
            image->yPlane[i] = c.y;
            spreadError(yPlane + i, width, int(float(eY) * sy), toLeft, toTop);

            const int eU = u - c.u;
            sumU += eU;
            uPlane[i] = c.u;
            spreadError(uPlane + i, width, int(float(eU) * su), toLeft, toTop);

            const int eV = v - c.v;
            sumV += eV;
            vPlane[i] = c.v;
            spreadError(vPlane + i, width, int(float(eV) * sv), toLeft, toTop);
        }
    }

    if (maxNew > 0 && palette->subsetCount <= 0 && collected > 0)
        sortSubset(subset, maxNew, subset, collected);

    const int64_t area = int64_t(rect.right - rect.left) * (rect.bottom - rect.top);
    const int64_t cost = (2 * (sumV * sumV + sumU * sumU + sumY * sumY)) / area + 3 * sumSqY;
    return cost > INT_MAX ? INT_MAX : int(cost);
}

void Ditherer::sortSubset(uint8_t* destination, int size, const uint8_t* source, int n)
{
    if (n < 1 || size < 1)
        return;
    if (n > size)
        n = size;
    if (destination != source)
        std::memmove(destination, source, size_t(n));
    // Move the largest of the unsorted front to its end; the last of equal values is taken.
    for (int end = n - 1; end > 0; --end) {
        int largest = 0;
        for (int k = 1; k <= end; ++k)
            if (destination[k] >= destination[largest])
                largest = k;
        const uint8_t value = destination[largest];
        for (int k = largest; k < end; ++k)
            destination[k] = destination[k + 1];
        destination[end] = value;
    }
    if (n < size) {
        const int shift = size - n;
        std::memmove(destination + shift, destination, size_t(n));
        std::memset(destination, destination[shift], size_t(shift));
    }
}
