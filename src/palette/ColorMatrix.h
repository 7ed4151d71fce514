#pragma once
// The luma weights that tie RGB to a chip colour's Y, Pb and Pr, and the pair of conversions
// between them.

struct ColorMatrix {
    float yr, yb, yg;
    float pbR, pbG, pbB;
    float prR, prG, prB;
    float hueOffset;   // degrees that put pure red near hue 359
    float rFromPr, gFromPb, gFromPr, bFromPb;
};

// The "ITU 601" luma weights of red and blue.
constexpr float kItu601Yr = 0.299f;
constexpr float kItu601Yb = 0.114f;

ColorMatrix buildColorMatrix(float yr, float yb);

struct Rgb {
    int r, g, b;
};

struct YPbPr {
    int y, pb, pr;
};

// Rounded; the chroma is scaled by 0.999 so that it stays within -127..127.
YPbPr rgbToYPbPr(const ColorMatrix& m, int r, int g, int b);
// Truncated and not clamped: a colour may fall outside 0..255.
Rgb yPbPrToRgb(const ColorMatrix& m, int y, int pb, int pr);
