#include "palette/ColorSpaces.h"

#include <algorithm>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "palette/NumberText.h"

namespace {

// 180 / 3.14159 and its inverse, as the program has always used them.
constexpr double kDegreesPerRadian = 57.29582790879778;
constexpr double kRadiansPerDegree = 0.01745327777777778;
constexpr float k255 = 1.0f / 255.0f;
constexpr float k127 = 1.0f / 127.0f;
constexpr float kThird = 1.0f / 3.0f;
constexpr float kSixtieth = 1.0f / 60.0f;
constexpr double kInv255 = 0.00392156862745098;

// Typed values may reach the 32-bit limits: sums are taken wide and stop there.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
bool outside(int64_t v, int64_t low, int64_t high) { return v < low || v > high; }
bool outsideByte(int64_t v) { return outside(v, 0, 255); }

} // namespace

std::string formatInt(int v) { return std::to_string(v); }

std::string formatInt(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }

std::string formatDecimal(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%1.4f", v);
    return text;
}

Flags3 yPbPrFlags(const YPbPr& c)
{
    return {outsideByte(c.y), outsideByte(int64_t(c.pb) + 128), outsideByte(int64_t(c.pr) + 128)};
}

WeightBoxes weightBoxes(float yr, float yb)
{
    const int r = roundToInt(1000.0 * yr);
    const int b = roundToInt(1000.0 * yb);
    return {r, 1000 - r - b, b};
}

Flags3 weightFlags(const WeightBoxes& w)
{
    const int64_t sum = int64_t(w.yr) + w.yg + w.yb;
    return {outside(w.yr, 1, 999), outside(w.yg, 1, 999) || sum != 1000, outside(w.yb, 1, 999)};
}

Rgb rgbwTotals(int r, int g, int b, int w)
{
    return {saturate(int64_t(r) + w), saturate(int64_t(g) + w), saturate(int64_t(b) + w)};
}

Flags4 rgbwFlags(int r, int g, int b, int w)
{
    return {outsideByte(int64_t(r) + w), outsideByte(int64_t(g) + w), outsideByte(int64_t(b) + w), outsideByte(w)};
}

StepRange whiteRange(int r, int g, int b)
{
    const int mn = std::min({r, g, b});
    const int mx = std::max({r, g, b});
    return {mn > 0 ? -mn : 0, mx < 255 ? saturate(255 - int64_t(mx)) : 0};
}

Cmyk rgbToCmyk(const Rgb& c)
{
    const int64_t k = std::min({255 - int64_t(c.r), 255 - int64_t(c.g), 255 - int64_t(c.b)});
    return {saturate(255 - int64_t(c.r) - k), saturate(255 - int64_t(c.g) - k), saturate(255 - int64_t(c.b) - k),
            saturate(k)};
}

Flags4 cmykShownFlags(const Rgb& rgb, const Cmyk& cmyk)
{
    return {outsideByte(rgb.r), outsideByte(rgb.g), outsideByte(rgb.b), outsideByte(cmyk.k)};
}

Rgb cmykToRgb(const Cmyk& v)
{
    return {saturate(255 - int64_t(v.k) - v.c), saturate(255 - int64_t(v.k) - v.m),
            saturate(255 - int64_t(v.k) - v.y)};
}

Flags4 cmykTypedFlags(const Cmyk& v)
{
    return {outsideByte(int64_t(v.c) + v.k), outsideByte(int64_t(v.m) + v.k), outsideByte(int64_t(v.y) + v.k),
            outsideByte(v.k)};
}

StepRange blackRange(const Cmyk& v)
{
    const int mn = std::min({v.c, v.m, v.y});
    const int mx = std::max({v.c, v.m, v.y});
    return {mn > 0 ? -mn : 0, mx < 255 ? saturate(255 - int64_t(mx)) : 0};
}

Yhch yPbPrToYhch(const ColorMatrix& m, const YPbPr& c)
{
    Yhch v{c.y, std::nullopt, roundToInt(2.0 * std::sqrt(double(c.pb) * c.pb + double(c.pr) * c.pr))};
    if (c.pb != 0 || c.pr != 0) {
        double h = kDegreesPerRadian * std::atan2(-double(c.pb), double(c.pr)) - m.hueOffset;
        if (h < 0.0)
            h += 360.0;
        int hue = roundToInt(h);
        if (hue >= 360)
            hue -= 360;
        v.h = hue;
    }
    return v;
}

Flags3 yhchFlags(const Yhch& v) { return {outsideByte(v.y), false, outsideByte(v.ch)}; }

YPbPr yhchToYPbPr(const ColorMatrix& m, int y, int h, int ch)
{
    const double a = kRadiansPerDegree * (double(h % 360) + m.hueOffset);
    return {y, roundToInt(-double(ch) * std::sin(a) * 0.5), roundToInt(std::cos(a) * ch * 0.5)};
}

Ycbcr yPbPrToYcbcr(const YPbPr& c)
{
    // Each sum is a 32-bit float before it is truncated: white reaches 235, not 234.
    return {truncToInt(float(double(c.y) * 219.0 * k255 + 16.0)),
            truncToInt(float(double(c.pb) * 112.0 * k127 + 128.5)),
            truncToInt(float(double(c.pr) * 112.0 * k127 + 128.5))};
}

Flags3 ycbcrFlags(const Ycbcr& v) { return {outsideByte(v.y), outsideByte(v.cb), outsideByte(v.cr)}; }

int ycbcrYToY(int y) { return truncToInt((double(y) - 16.0) * 1.1666666666666665); }
int cbToPb(int cb) { return roundToInt((double(cb) - 128.0) * double(127.0f / 112.0f)); }
int crToPr(int cr) { return roundToInt((double(cr) - 128.0) * 1.1441441441441442); }

Decimal3 yPbPrToYuv(const YPbPr& c)
{
    return {c.y * kInv255, c.pb * 0.0034330708661417324, c.pr * 0.00484251968503937};
}

Flags3 yuvFlags(const Decimal3& v)
{
    return {v.a < 0.0 || v.a > 1.0, std::fabs(v.b) > 0.436, std::fabs(v.c) > 0.615};
}

int yuvYToY(double y) { return truncToInt(y * 255.0); }
int uToPb(double u) { return roundToInt(u * 291.2844036697248); }
int vToPr(double v) { return roundToInt(v * 206.5040650406504); }

Decimal3 yPbPrToYdbdr(const YPbPr& c)
{
    return {c.y * kInv255, c.pb * 0.010496062992125984, c.pr * -0.010496062992125984};
}

Flags3 ydbdrFlags(const Decimal3& v)
{
    return {v.a < 0.0 || v.a > 1.0, std::fabs(v.b) > 1.3333, std::fabs(v.c) > 1.3333};
}

int dbToPb(double db) { return roundToInt(db * 95.27381845461366); }
int drToPr(double dr) { return truncToInt(std::floor(0.5 - dr * 95.27381845461366)); }

Decimal3 yPbPrToYiq(const ColorMatrix& m, const YPbPr& c)
{
    const double rn = (c.y + double(m.rFromPr) * c.pr) * kInv255;
    const double bn = (c.y + double(m.bFromPb) * c.pb) * kInv255;
    const double yn = c.y * kInv255;
    return {yn, 0.736 * (rn - yn) - 0.269 * (bn - yn) + 0.00001, 0.414 * (bn - yn) + 0.477 * (rn - yn) + 0.00001};
}

Flags3 yiqFlags(const Decimal3& v)
{
    return {v.a < 0.0 || v.a > 1.0, std::fabs(v.b) > 0.5957, std::fabs(v.c) > 0.5226};
}

Rgb yiqToRgb(double y, double i, double q)
{
    // Typed values reach far past a float: they are held at its limits before narrowing.
    const auto narrowed = [](double v) { return double(float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)))); };
    const double yf = narrowed(y), fi = narrowed(i), fq = narrowed(q);
    return {roundToInt((yf + 0.956 * fi + 0.621 * fq) * 255.0), roundToInt((yf - 0.272 * fi - 0.647 * fq) * 255.0),
            roundToInt((yf - 1.107 * fi + 1.705 * fq) * 255.0)};
}

std::optional<int> rgbHue(const Rgb& c)
{
    const double mn = std::min({c.r, c.g, c.b});
    const double mx = std::max({c.r, c.g, c.b});
    const double delta = mx - mn;
    if (delta == 0.0)
        return std::nullopt;
    // Real divisions: an integer one would give multiples of 60 degrees only.
    double h;
    if (mx == c.r)
        h = 60.0 * (double(c.g) - c.b) / delta;
    else if (mx == c.g)
        h = 60.0 * ((double(c.b) - c.r) / delta + 2.0);
    else
        h = 60.0 * ((double(c.r) - c.g) / delta + 4.0);
    float hf = float(h);
    if (hf < 0.0f)
        hf += 360.0f;
    int hue = roundToInt(hf);
    if (hue >= 360)
        hue -= 360;
    return hue;
}

int grayness(const Rgb& c)
{
    const double mn = std::min({c.r, c.g, c.b});
    const double mx = std::max({c.r, c.g, c.b});
    return mx == 0.0 ? 255 : truncToInt(mn * 255.5 / mx);
}

HueValues rgbToHueSpace(HueSpace space, HueMode mode, const Rgb& c, int masterY)
{
    const int64_t mn = std::min({c.r, c.g, c.b});
    const int64_t mx = std::max({c.r, c.g, c.b});
    const int64_t delta = mx - mn;
    HueValues v{rgbHue(c), std::nullopt, 0};
    switch (space) {
    case HueSpace::HSV:
        v.third = saturate(mx);
        if (mx != 0)
            v.s = truncToInt(double(delta) * 255.0 / double(mx));
        break;
    case HueSpace::HSL: {
        v.third = saturate((mn + mx) / 2);
        const int64_t t = 255 - std::llabs(mn + mx - 255);
        if (t != 0)
            v.s = truncToInt(double(delta) * 255.0 / double(t));
        break;
    }
    case HueSpace::HSI: {
        const float avg = float((double(c.r) + c.g + c.b) * kThird);
        v.third = roundToInt(avg);
        if (v.third != 0)
            v.s = roundToInt((1.0 - double(mn) / avg) * 255.0);
        break;
    }
    case HueSpace::HSY:
        v.third = masterY;
        if (masterY != 0)
            v.s = roundToInt((1.0 - double(mn) / masterY) * 255.0);
        break;
    }
    if (mode == HueMode::Chroma)
        v.s = saturate(delta);
    return v;
}

Flags3 hueSpaceFlags(const HueValues& v) { return {false, v.s && outsideByte(*v.s), outsideByte(v.third)}; }

Rgb hueSpaceToRgb(const ColorMatrix& m, HueSpace space, HueMode mode, int h, int s, int third)
{
    h %= 360;
    const double t = third;
    float c = 0.0f;
    if (mode == HueMode::Chroma) {
        c = float(s);
    } else {
        switch (space) {
        case HueSpace::HSV:
            c = float(t * s * k255);
            break;
        case HueSpace::HSL:
            c = float((255.0 - std::fabs(2.0 * t - 255.0)) * s * k255);
            break;
        case HueSpace::HSI: {
            const double lowest = t * (1.0 - double(s) * k255);
            const double centre = h < 120 ? 60.0 : h < 240 ? 180.0 : 300.0;
            c = float(3.0 * (t - lowest) / (2.0 - std::fabs(h - centre) * 0.016666666666666666));
            break;
        }
        case HueSpace::HSY: {
            const float lowest = float(t * (1.0 - double(s) * k255));
            const double x = h / 60.0;
            double w;
            if (h < 60)
                w = m.yr + m.yg * x;
            else if (h < 120)
                w = m.yg + m.yr * (2.0 - x);
            else if (h < 180)
                w = m.yg + m.yb * (x - 2.0);
            else if (h < 240)
                w = m.yb + m.yg * (4.0 - x);
            else if (h < 300)
                w = m.yb + m.yr * (x - 4.0);
            else
                w = m.yr + m.yb * (6.0 - x);
            c = float((t - lowest) / w);
            break;
        }
        }
    }
    const bool grey = space == HueSpace::HSI ? s <= 0 : c <= 0.0f;
    if (grey)
        return {third, third, third};
    const double x = double(h) * kSixtieth;
    const float cx = float(c * (1.0 - std::fabs(std::fmod(x, 2.0) - 1.0)));
    float r = 0, g = 0, b = 0;
    switch ((truncToInt(x) + 6) % 6) {
    case 0: r = c, g = cx; break;
    case 1: r = cx, g = c; break;
    case 2: g = c, b = cx; break;
    case 3: g = cx, b = c; break;
    case 4: r = cx, b = c; break;
    default: r = c, b = cx; break;
    }
    const double top = std::max({r, g, b});
    float offset = 0;
    switch (space) {
    case HueSpace::HSV: offset = float(t + 0.5 - top); break;
    case HueSpace::HSL: offset = float(t - top / 2.0 + 0.5); break;
    case HueSpace::HSI: offset = float((3.0 * t - (double(r) + g + b)) * kThird); break;
    case HueSpace::HSY: offset = float(t - (m.yr * double(r) + m.yg * double(g) + m.yb * double(b)) + 0.25); break;
    }
    return {truncToInt(double(r) + offset), truncToInt(double(g) + offset), truncToInt(double(b) + offset)};
}
