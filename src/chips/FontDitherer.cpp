#include "chips/FontDitherer.h"

#include "image/YuvImage.h"

void FontDitherer::ditherBlock(CYuvImage& font, int left, int top, int right, int bottom)
{
    // Set up once on the font image, as the first block asks for it.
    if (!ready_ || ditherer_.image != &font) {
        ready_ = ditherer_.init(&font, &chip_, strengthY_, strengthU_, strengthV_) == 0;
        if (!ready_)
            return;
    }
    const PixelRect rect{left, top, right, bottom};
    ditherer_.halveLuma(rect);
    ditherer_.ditherRect(rect, false, false, nullptr, 0, 0, nullptr);
}
