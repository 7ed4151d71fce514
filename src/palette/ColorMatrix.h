#pragma once
// The luma weights that tie RGB to a chip colour's Y, Pb and Pr, and the pair of conversions
// between them.

#include <array>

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

// The weights the editor offers by name; "Custom" follows them in its list.
struct LumaPreset {
    const char* name;
    float yr, yb;
};
constexpr int kLumaPresetCount = 3;
constexpr std::array<LumaPreset, kLumaPresetCount> kLumaPresets = {{
    {"ITU 601", kItu601Yr, kItu601Yb},
    {"ITU 709", 0.2126f, 0.0722f},
    {"SMPTE 240M", 0.212f, 0.087f},
}};
inline constexpr const char* kCustomWeightsName = "Custom";

ColorMatrix buildColorMatrix(float yr, float yb);

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct YPbPr {
    int y, pb, pr;
    bool operator==(const YPbPr&) const = default;
};

// Rounded; the chroma is scaled by 0.999 so that it stays within -127..127. The components
// are taken as 32-bit floats (integers or the unrounded colour of a re-expression).
YPbPr rgbToYPbPr(const ColorMatrix& m, float r, float g, float b);
// Truncated and not clamped: a colour may fall outside 0..255.
Rgb yPbPrToRgb(const ColorMatrix& m, int y, int pb, int pr);
// The same colour under other weights: its unrounded RGB under from, back under to. The
// result is not clamped.
YPbPr reExpress(const ColorMatrix& from, const ColorMatrix& to, int y, int pb, int pr);
