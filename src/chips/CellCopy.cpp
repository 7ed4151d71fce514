/*
 * Moves a cell between two YUV images together with the dither error that spilled over its left
 * and top edges. copyCell checks its arguments before writing, copies the pixels, then adds the
 * spilled error, scaled down by shifts, to the pixels beside the destination. clearBorder zeroes
 * that edge strip so that a later dither starts without old error. Luma is read as signed when
 * error is added, because a pixel carrying error can fall below zero.
 */
#include "chips/CellCopy.h"

#include <cstring>

namespace {

// Holds the sum at the ends of a signed byte instead of letting it wrap: 120 + 20 stays at 127
// rather than becoming -116.
inline void addSaturated(int8_t& p, int e)
{
    const int v = p + e;
    p = int8_t(v < -128 ? -128 : (v > 127 ? 127 : v));
}

bool hasPlanes(const CYuvImage& image) { return image.yPlane && image.uPlane && image.vPlane; }

} // namespace

int copyCell(CYuvImage& destination, const CYuvImage& source, const PixelRect& rect, int destX, int destY,
             int yShiftLeft, int yShiftTop, int uvShiftLeft, int uvShiftTop)
{
    if (!hasPlanes(destination) || !hasPlanes(source))
        return 0;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || rect.left < 0 || rect.top < 0 || rect.right > source.width || rect.bottom > source.height)
        return 0;
    if (destX < 0 || destY < 0 || destX + w > destination.width || destY + h > destination.height)
        return 0;
    const bool fromLeft = yShiftLeft >= 0 || uvShiftLeft >= 0;
    const bool fromTop = yShiftTop >= 0 || uvShiftTop >= 0;
    // Error is read from one column or row outside rect, so a rect at the source's edge has none
    // to give, and the call fails before anything is written.
    if ((fromLeft && rect.left == 0) || (fromTop && rect.top == 0))
        return 0;

    for (int row = 0; row < h; ++row) {
        const size_t s = size_t(source.index(rect.left, rect.top + row));
        const size_t d = size_t(destination.index(destX, destY + row));
        std::memcpy(destination.yPlane + d, source.yPlane + s, size_t(w));
        std::memcpy(destination.uPlane + d, source.uPlane + s, size_t(w));
        std::memcpy(destination.vPlane + d, source.vPlane + s, size_t(w));
    }

    int8_t* dy = reinterpret_cast<int8_t*>(destination.yPlane);
    const int8_t* sy = reinterpret_cast<const int8_t*>(source.yPlane);
    // Error gathered left of the rectangle goes to the column left of the point.
    if (fromLeft && destX > 0)
        for (int row = 0; row < h; ++row) {
            const int s = source.index(rect.left - 1, rect.top + row);
            const int d = destination.index(destX - 1, destY + row);
            // The right shift of a negative error rounds down: with a shift of 1, 5 becomes 2 and
            // -5 becomes -3.
            if (yShiftLeft >= 0)
                addSaturated(dy[d], sy[s] >> yShiftLeft);
            if (uvShiftLeft >= 0) {
                addSaturated(destination.uPlane[d], source.uPlane[s] >> uvShiftLeft);
                addSaturated(destination.vPlane[d], source.vPlane[s] >> uvShiftLeft);
            }
        }
    // Error gathered above it goes to the row above the point, with the corner when both
    // images have one.
    if (fromTop && destY > 0)
        for (int x = destX > 0 && rect.left > 0 ? -1 : 0; x < w; ++x) {
            // At x = -1 this is the corner pixel. The left column loop starts at row 0, so the
            // corner is added once, by the top shifts.
            const int s = source.index(rect.left + x, rect.top - 1);
            const int d = destination.index(destX + x, destY - 1);
            if (yShiftTop >= 0)
                addSaturated(dy[d], sy[s] >> yShiftTop);
            if (uvShiftTop >= 0) {
                addSaturated(destination.uPlane[d], source.uPlane[s] >> uvShiftTop);
                addSaturated(destination.vPlane[d], source.vPlane[s] >> uvShiftTop);
            }
        }
    return w * h;
}

void clearBorder(CYuvImage& image, const PixelRect& rect, bool top, bool left)
{
    if (!hasPlanes(image) || rect.left < 0 || rect.top < 0 || rect.right > image.width || rect.bottom > image.height ||
        rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const bool doTop = top && rect.top > 0;
    const bool doLeft = left && rect.left > 0;
    auto clear = [&](int x, int y) {
        const int i = image.index(x, y);
        image.yPlane[i] = 0;
        image.uPlane[i] = 0;
        image.vPlane[i] = 0;
    };
    // The corner is cleared when both edges are, since copyCell can read it along with the row
    // above.
    if (doTop)
        for (int x = doLeft ? rect.left - 1 : rect.left; x < rect.right; ++x)
            clear(x, rect.top - 1);
    if (doLeft)
        for (int y = rect.top; y < rect.bottom; ++y)
            clear(rect.left - 1, y);
}
