#pragma once
// The colour spaces the palette editor shows beside Y, Pb, Pr: each one from the master colour
// (or the RGB derived from it) and back, with the flags that mark values out of their range.
// The rounding and the 32-bit float constants decide which integers the person sees.

#include <array>
#include <optional>
#include <string>

#include "palette/ColorMatrix.h"

using Flags3 = std::array<bool, 3>;
using Flags4 = std::array<bool, 4>;

// The range of an up-down control.
struct StepRange {
    int low, high;
    bool operator==(const StepRange&) const = default;
};

// What the S box of the hue-based spaces holds.
enum class HueMode { Saturation, Chroma };

// "%i" and "%1.4f"; an undefined value is shown as "".
std::string formatInt(int v);
std::string formatInt(const std::optional<int>& v);
std::string formatDecimal(double v);

// Y, Pb, Pr: Y outside 0..255, Pb or Pr outside -128..127.
Flags3 yPbPrFlags(const YPbPr& c);
inline bool anyFlag(const Flags3& f) { return f[0] || f[1] || f[2]; }
inline bool anyFlag(const Flags4& f) { return f[0] || f[1] || f[2] || f[3]; }

// Luma weights in thousandths, as the three boxes show them.
struct WeightBoxes {
    int yr, yg, yb;
};
WeightBoxes weightBoxes(float yr, float yb);
// Each box in 1..999; a sum other than 1000 flags Yg, the box that is derived.
Flags3 weightFlags(const WeightBoxes& w);

// RGBW: the colour is R + W, G + W, B + W.
Rgb rgbwTotals(int r, int g, int b, int w);
Flags4 rgbwFlags(int r, int g, int b, int w);
// The range of W's up-down after a typed change, from the three boxes without W.
StepRange whiteRange(int r, int g, int b);

struct Cmyk {
    int c, m, y, k;
    bool operator==(const Cmyk&) const = default;
};
Cmyk rgbToCmyk(const Rgb& rgb);
Flags4 cmykShownFlags(const Rgb& rgb, const Cmyk& cmyk);
Rgb cmykToRgb(const Cmyk& cmyk);
Flags4 cmykTypedFlags(const Cmyk& cmyk);
StepRange blackRange(const Cmyk& cmyk);

// YHCh: the hue is undefined for a grey.
struct Yhch {
    int y;
    std::optional<int> h;
    int ch;
};
Yhch yPbPrToYhch(const ColorMatrix& m, const YPbPr& c);
Flags3 yhchFlags(const Yhch& v);
YPbPr yhchToYPbPr(const ColorMatrix& m, int y, int h, int ch);

// YCbCr in integers; typed, each component gives its master component alone.
struct Ycbcr {
    int y, cb, cr;
};
Ycbcr yPbPrToYcbcr(const YPbPr& c);
Flags3 ycbcrFlags(const Ycbcr& v);
int ycbcrYToY(int y);
int cbToPb(int cb);
int crToPr(int cr);

// The decimal spaces.
struct Decimal3 {
    double a, b, c;
};
Decimal3 yPbPrToYuv(const YPbPr& c);
Flags3 yuvFlags(const Decimal3& v);
int yuvYToY(double y);   // also YDbDr's Y
int uToPb(double u);
int vToPr(double v);
Decimal3 yPbPrToYdbdr(const YPbPr& c);
Flags3 ydbdrFlags(const Decimal3& v);
int dbToPb(double db);
int drToPr(double dr);
Decimal3 yPbPrToYiq(const ColorMatrix& m, const YPbPr& c);
Flags3 yiqFlags(const Decimal3& v);
Rgb yiqToRgb(double y, double i, double q);

// The hue shared by HSI, HSL, HSV and HSY; undefined for a grey.
std::optional<int> rgbHue(const Rgb& c);
// "Grayness": the smallest component against the largest, 255 for black.
int grayness(const Rgb& c);

enum class HueSpace { HSI, HSL, HSV, HSY };
struct HueValues {
    std::optional<int> h;
    std::optional<int> s;   // undefined where the saturation divides by zero
    int third;              // I, L, V, or the master Y for HSY
};
HueValues rgbToHueSpace(HueSpace space, HueMode mode, const Rgb& c, int masterY);
Flags3 hueSpaceFlags(const HueValues& v);
Rgb hueSpaceToRgb(const ColorMatrix& m, HueSpace space, HueMode mode, int h, int s, int third);
