#pragma once
// The rules of the Big View that are not about widgets: the pixel aspect, the four scale
// entries, the display size of an entry and the size the window grows to.

#include <string>

struct BigViewEntry {
    float label;   // shown as "%1.2f"; equals x
    float x;       // horizontal factor
    float y;       // vertical factor
};

struct BigViewModel {
    bool usable = false;   // false: empty image or a pixel value not above 0 (the view stays blank)
    int imageWidth = 0;
    int imageHeight = 0;
    float aspect = 0;      // outPixel / yourPixel: how much wider than high one pixel is drawn
    BigViewEntry entries[4] = {};

    static constexpr int kEntryCount = 4;
    static constexpr int kDefaultEntry = 1;   // the size at which no axis shrinks

    std::string baseSizeText() const;            // "%i x %i" of the image
    std::string aspectText() const;              // "%1.3f"
    std::string labelText(int entry) const;      // "%1.2f"
    // Size of the enlarged picture for an entry; false (0 x 0) when not usable or no such entry.
    bool displaySize(int entry, int& w, int& h) const;
    std::string displaySizeText(int entry) const;   // "%i x %i", "" when none

    // Whether a picture of w x h can be made at all: an extreme pixel aspect asks for more
    // pixels than a display picture should take (it is reported as a failed render instead).
    static constexpr int kMaxSide = 16384;
    static constexpr long long kMaxPixels = 32LL * 1024 * 1024;
    static bool renderable(int w, int h);
};

BigViewModel makeBigViewModel(int imageWidth, int imageHeight, float yourPixel, float outPixel);

// The window's size for a picture of w x h placed at (left, top) in the window: it grows to fit
// the picture and never shrinks below the size it had when opened.
void bigViewWindowSize(int left, int top, int w, int h, int minWidth, int minHeight, int& width, int& height);
