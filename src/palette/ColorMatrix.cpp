#include "palette/ColorMatrix.h"

#include <cmath>

#include "palette/NumberText.h"

namespace {

// Degrees per radian as the program has always used it: 180 / 3.14159, not 180 / pi.
constexpr double kDegreesPerRadian = 57.29582790879778;

}  // namespace

ColorMatrix buildColorMatrix(float yr, float yb)
{
    ColorMatrix m{};
    m.yr = yr;
    m.yb = yb;
    m.yg = float(1.0 - (double(yr) + double(yb)));
    m.pbR = float(0.5 * m.yr / (double(m.yb) - 1.0));
    m.pbG = float(0.5 * m.yg / (double(m.yb) - 1.0));
    m.pbB = 0.5f;
    m.prR = 0.5f;
    m.prG = float(0.5 * m.yg / (double(m.yr) - 1.0));
    m.prB = float(0.5 * m.yb / (double(m.yr) - 1.0));
    double hue = kDegreesPerRadian * std::atan2((1.0 - m.prG) * m.pbG, -(1.0 - m.pbG) * m.prG) + 360.0 - 300.0;
    if (hue < 0.0)
        hue += 360.0;
    else if (hue >= 360.0)
        hue -= 360.0;
    m.hueOffset = float(hue);
    m.rFromPr = float(2.0 * (1.0 - m.yr));
    m.gFromPb = float(2.0 * m.yb * (double(m.yb) - 1.0) / m.yg);
    m.gFromPr = float(2.0 * m.yr * (double(m.yr) - 1.0) / m.yg);
    m.bFromPb = float(2.0 * (1.0 - m.yb));
    return m;
}

YPbPr rgbToYPbPr(const ColorMatrix& m, float r, float g, float b)
{
    const double rf = r, gf = g, bf = b;
    YPbPr c;
    c.y = roundToInt(m.yr * rf + m.yg * gf + m.yb * bf);
    c.pb = roundToInt(0.999 * (m.pbR * rf + m.pbG * gf + 0.5 * bf));
    c.pr = roundToInt(0.999 * (0.5 * rf + m.prG * gf + m.prB * bf));
    return c;
}

Rgb yPbPrToRgb(const ColorMatrix& m, int y, int pb, int pr)
{
    const double yf = float(y);
    Rgb c;
    c.r = truncToInt(yf + double(m.rFromPr) * pr);
    c.g = truncToInt(yf + double(m.gFromPb) * pb + double(m.gFromPr) * pr);
    c.b = truncToInt(yf + double(m.bFromPb) * pb);
    return c;
}

YPbPr reExpress(const ColorMatrix& from, const ColorMatrix& to, int y, int pb, int pr)
{
    const double yf = float(y);
    const float r = float(yf + double(from.rFromPr) * pr);
    const float g = float(yf + double(from.gFromPb) * pb + double(from.gFromPr) * pr);
    const float b = float(yf + double(from.bFromPb) * pb);
    return rgbToYPbPr(to, r, g, b);
}
