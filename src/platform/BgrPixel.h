#pragma once
// One pixel of a delivered row: blue, green, red.

#include <QRgb>

#include <cstdint>

inline void putBgr(QRgb p, uint8_t* out)
{
    out[0] = uint8_t(qBlue(p));
    out[1] = uint8_t(qGreen(p));
    out[2] = uint8_t(qRed(p));
}
