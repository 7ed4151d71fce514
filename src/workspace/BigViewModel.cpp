#include "workspace/BigViewModel.h"

#include <algorithm>
#include <climits>
#include <cstdio>

BigViewModel makeBigViewModel(int imageWidth, int imageHeight, float yourPixel, float outPixel)
{
    BigViewModel m;
    if (imageWidth <= 0 || imageHeight <= 0 || !(yourPixel > 0) || !(outPixel > 0))
        return m;
    m.usable = true;
    m.imageWidth = imageWidth;
    m.imageHeight = imageHeight;
    const float a = outPixel / yourPixel;
    m.aspect = a;
    // Entry 1 shrinks no axis, entry 0 shrinks one and keeps the other at 1; 2 and 3 double them.
    const BigViewEntry narrow = a < 1 ? BigViewEntry{a, a, 1.0f} : BigViewEntry{1.0f, 1.0f, 1.0f / a};
    const BigViewEntry wide = a < 1 ? BigViewEntry{1.0f, 1.0f, 1.0f / a} : BigViewEntry{a, a, 1.0f};
    m.entries[0] = narrow;
    m.entries[1] = wide;
    if (a < 1) {
        m.entries[2] = {2.0f * a, 2.0f * a, 2.0f};
        m.entries[3] = {2.0f, 2.0f, 2.0f / a};
    } else {
        m.entries[2] = {2.0f, 2.0f, 2.0f / a};
        m.entries[3] = {2.0f * a, 2.0f * a, 2.0f};
    }
    return m;
}

// A side in pixels from an extreme factor, held within int (NaN reads as 0).
static int saturatedSize(double v)
{
    return v >= double(INT_MAX) ? INT_MAX : v > 0 ? int(v) : 0;
}

static std::string sizeText(int w, int h)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%i x %i", w, h);
    return buffer;
}

std::string BigViewModel::baseSizeText() const
{
    return usable ? sizeText(imageWidth, imageHeight) : std::string();
}

std::string BigViewModel::aspectText() const
{
    if (!usable)
        return std::string();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%1.3f", double(aspect));
    return buffer;
}

std::string BigViewModel::labelText(int entry) const
{
    if (!usable || entry < 0 || entry >= kEntryCount)
        return std::string();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%1.2f", double(entries[entry].label));
    return buffer;
}

bool BigViewModel::displaySize(int entry, int& w, int& h) const
{
    w = h = 0;
    if (!usable || entry < 0 || entry >= kEntryCount)
        return false;
    // The product stays in single precision, as the sizes were always shown; only its
    // conversion saturates.
    w = saturatedSize(float(imageWidth) * entries[entry].x);
    h = saturatedSize(float(imageHeight) * entries[entry].y);
    return true;
}

std::string BigViewModel::displaySizeText(int entry) const
{
    int w, h;
    return displaySize(entry, w, h) ? sizeText(w, h) : std::string();
}

bool BigViewModel::renderable(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && (long long)w * h <= kMaxPixels;
}

void bigViewWindowSize(int left, int top, int w, int h, int minWidth, int minHeight, int& width, int& height)
{
    // A saturated picture size must not overflow the window's.
    width = std::max(saturatedSize(double(left) + w + 14), minWidth);
    height = std::max(saturatedSize(double(top) + h + 30), minHeight);
}
