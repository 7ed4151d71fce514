/*
 * Maps an image rectangle onto palette colours in place and passes each pixel's error on to pixels
 * still waiting. The order of calls matters: init binds image, palette and strengths, halveLuma
 * brings the luma of a rectangle into 0..127, and ditherRect then reads that luma as signed bytes.
 * A waiting pixel thus holds halved luma plus error, while a finished one holds the full luma of
 * its palette colour, so a rectangle must be halved once before its dither. Cost, histogram and
 * collected subset all come out of that one pass.
 */
#include "chips/Ditherer.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "image/YuvImage.h"

namespace {

inline void addSaturated(int8_t* p, int e)
{
    // Summed in an int and clamped, since wrapping would turn a very bright value into a very dark
    // one.
    const int v = *p + e;
    *p = int8_t(v < -128 ? -128 : (v > 127 ? 127 : v));
}

inline int saturated(int v) { return v < -128 ? -128 : (v > 127 ? 127 : v); }

// Of a pixel's error e, half goes left, a quarter up-left and the rest of a quarter up; above
// points at the pixel above.
inline void spreadUp(int8_t* above, int e, bool toLeft)
{
    if (e == 0)
        return;
    // The shifts round down, and the pixel above takes what 6/8 of e leaves: for e = 5, 2 go left,
    // 1 up-left and 5 - 3 = 2 up. With the left side closed, the up-left quarter is dropped, not
    // moved.
    if (toLeft)
        addSaturated(above - 1, e >> 2);
    addSaturated(above, e - ((6 * e) >> 3));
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
    // Missing chroma planes are not refused here; ditherRect tests for them.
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
            // Both 99 and 100 become 50. The cap keeps 255 at 127, the top of a signed byte, where
            // 256 >> 1 would give 128.
            const int v = row[x] + 1;
            row[x] = uint8_t((v > 255 ? 255 : v) >> 1);
        }
    }
}

int Ditherer::ditherRect(const PixelRect& rect, bool leftOpen, bool topOpen, uint8_t* histogram, int maxNew,
                         int listCount, const uint8_t* list)
{
    // Cleared before the checks, so a refused call leaves zero counts and not those of an earlier
    // dither.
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
    // In column 0 the pixel at x - 1 is the end of the row above, or lies before the plane, so the
    // side is closed whatever the caller asked.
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
    // Colours already counted in subsetCount stay, and new ones go behind them. subsetCount itself
    // is not written here.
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
        int8_t* const yRow = yPlane + rowStart;
        int8_t* const uRow = uPlane + rowStart;
        int8_t* const vRow = vPlane + rowStart;
        // What the pixel to the right sent left is held here until that pixel's turn: nothing
        // else reaches it in between.
        int carryY = 0, carryU = 0, carryV = 0;
        for (int x = rect.right - 1; x >= rect.left; --x) {
            const int y = saturated(yRow[x] + carryY);
            const int u = saturated(uRow[x] + carryU);
            const int v = saturated(vRow[x] + carryV);

            // The table corner nearest to the value.
            int yq = 2 * y < 248 ? 2 * y + 8 : 2 * y;
            // A negative yq would pass the mask as a bright step: -10 & 0xF0 is 0xF0.
            if (yq < 0)
                yq = 0;
            // From 120 up, adding 8 would reach 128 and select nibble 8, the most negative chroma
            // step.
            const int uq = u < 120 ? u + 8 : u;
            const int vq = v < 120 ? v + 8 : v;
            // Twelve-bit index: luma, v and u nibbles from the top. For y = 50, u = -20, v = 30,
            // the values 108, -12 and 38 give 0x62F.
            int colour = table[((yq & 0xF0) << 4) | ((uq >> 4) & 0x0F) | (vq & 0xF0)];

            if (list && !allowed[colour]) {
                const int cy = yq & ~15, cu = uq & ~15, cv = vq & ~15;
                int best = 999999;
                // The distance is taken from the table corner, not from the exact value, and on a
                // tie the later list entry wins.
                for (int k = listCount - 1; k >= 0; --k) {
                    const int d = chipDistance(cy, cu, cv, colours[list[k]]);
                    if (d < best) {
                        best = d;
                        colour = list[k];
                    }
                }
            }

            // Stops at 255, since wrapping to 0 would make a used colour look unused.
            if (histogram && histogram[colour & 15] != 255)
                ++histogram[colour & 15];
            if (collected < maxNew) {
                bool known = false;
                for (int k = 0; k < collected; ++k)
                    known = known || subset[k] == colour;
                if (!known)
                    subset[collected++] = uint8_t(colour);
            }

            const ChipColor c = colours[colour];
            const int eY = y - (c.y >> 1);
            const int eU = u - c.u;
            const int eV = v - c.v;
            // The cost takes the full errors, before the strengths weaken what is passed on.
            sumY += eY;
            sumSqY += eY * eY;
            sumU += eU;
            sumV += eV;
            yRow[x] = int8_t(c.y);
            uRow[x] = c.u;
            vRow[x] = c.v;

            // The casts cut toward zero, so an error of 1 at strength 0.5 passes nothing on.
            const int ey = int(float(eY) * sy), eu = int(float(eU) * su), ev = int(float(eV) * sv);
            if (x != rect.left) {
                carryY = (4 * ey) >> 3;
                carryU = (4 * eu) >> 3;
                carryV = (4 * ev) >> 3;
            } else if (leftOpen) {
                addSaturated(yRow + x - 1, (4 * ey) >> 3);
                addSaturated(uRow + x - 1, (4 * eu) >> 3);
                addSaturated(vRow + x - 1, (4 * ev) >> 3);
            }
            if (toTop) {
                const bool toLeft = x != rect.left || leftOpen;
                spreadUp(yRow + x - width, ey, toLeft);
                spreadUp(uRow + x - width, eu, toLeft);
                spreadUp(vRow + x - width, ev, toLeft);
            }
        }
    }

    // Only a fresh collection is sorted; colours added behind an existing subset stay in the order
    // found.
    if (maxNew > 0 && palette->subsetCount <= 0 && collected > 0)
        sortSubset(subset, maxNew, subset, collected);

    const int64_t area = int64_t(rect.right - rect.left) * (rect.bottom - rect.top);
    // An error that leans one way costs more than one that cancels. With 64 pixels each 2 too
    // bright, the sum 128 gives 2 * 16384 / 64 = 512, plus 3 * 256 = 768; errors of +2 and -2 in
    // equal number cost only the 768. Chroma counts through its sums alone.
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
        // 9, 2, 5 into 4 bytes sort to 2, 5, 9, move up by one and give 2, 2, 5, 9.
        const int shift = size - n;
        std::memmove(destination + shift, destination, size_t(n));
        std::memset(destination, destination[shift], size_t(shift));
    }
}
