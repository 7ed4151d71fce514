#pragma once
// A picture as the screen shows it, in RGB, and its Gaussian low-pass: what the eye sees of a
// dithered picture at a normal distance.

#include <vector>

class CYuvImage;
struct ChipColor;

// Three planes of display RGB, 0..255 as a picture file stores them, row-major.
struct RgbPlanes {
    int width = 0;
    int height = 0;
    std::vector<float> r, g, b;

    float* plane(int c) { return c == 0 ? r.data() : c == 1 ? g.data() : b.data(); }
    const float* plane(int c) const { return c == 0 ? r.data() : c == 1 ? g.data() : b.data(); }
};

// The image's plain colour view, every pixel widen display pixels wide (2 for the double-width
// pixels of multicolour). False when the image is empty or widen is below 1.
bool displayRgb(const CYuvImage& image, int widen, RgbPlanes& out);

// The display colours of the first count chip colours, one pixel each in a row; false when
// count is below 1 or there is no memory.
bool chipColoursRgb(const ChipColor* colours, int count, RgbPlanes& out);

// Index i of a line of n pixels mirrored about its ends (... b a | a b ... y z | z y ...), for
// any i.
inline int mirroredIndex(int i, int n)
{
    const int period = 2 * n;
    i %= period;
    if (i < 0)
        i += period;
    return i < n ? i : period - 1 - i;
}

// The taps 0..radius of a normalised Gaussian of sigma, radius floor(4 sigma + 1/2); tap k
// stands for both offsets k and -k.
std::vector<double> gaussianTaps(double sigma);
// The same cut at radius.
std::vector<double> gaussianTaps(double sigma, int radius);

// Blurs every plane with the Gaussian of sigma along both axes; outside the picture it is
// mirrored about its edge pixels (... b a | a b ...).
void gaussianBlur(RgbPlanes& planes, double sigma);
// The same for one plane (0 red, 1 green, 2 blue): the planes may be blurred at once.
void gaussianBlur(RgbPlanes& planes, double sigma, int plane);

// How many display pixels wide one image pixel of a cell grid is: 2 in cells 4 wide (the
// multicolour pixels of the VIC-II), else 1.
inline int displayWidenOfCells(int cellWidth) { return cellWidth == 4 ? 2 : 1; }
