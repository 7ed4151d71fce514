#pragma once
// The picture as a PAL television shows it: luma low-passed across each line, chroma smeared
// over a few pixels across and averaged with the line above (the delay line), at the machine's
// pixel aspect.

class CYuvImage;
class Raster;

// The "Filter" position of the PAL view, after the 42 views of the colours.
constexpr int kDisplayPal = 42;
// Width / height of one hires pixel on a PAL screen.
constexpr double kPalPixelAspect = 0.936;

// Hires pixels a target pixel of the out pixel ratio is wide: 2 for the double-width pixels of
// multicolour, 1 for hires and tall pixels.
inline int hiresPerPixel(double outPixel) { return outPixel >= 1.5 && outPixel < 64 ? int(outPixel + 0.5) : 1; }

// The PAL picture of image, each image pixel widen hires pixels wide (2 for multicolour), resampled
// by area to outWidth columns (height unchanged): luma [1/8, 3/4, 1/8] per hires pixel, chroma
// [1/8, 1/4, 1/4, 1/4, 1/8] per hires pixel and averaged with the line above. False when the
// image is empty, widen or outWidth below 1, or out cannot be made; out is left empty then.
bool palScreen(const CYuvImage& image, int widen, int outWidth, CYuvImage& out);

// Renders the PAL picture of the image's w x h area into bitmap, as RenderToBitmap renders
// "(all)"; its results.
int renderPalView(const CYuvImage& image, Raster& bitmap, int w, int h, int widen);
