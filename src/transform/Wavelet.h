#pragma once
// Haar-style wavelet steps of an image: pair means (low pass), pair differences (high pass),
// both packed side by side or one above the other, and the packed halves put back together.

#include "image/YuvImage.h"

// In the order of the "Type" list.
enum class WaveletType : int {
    XLow = 0, YLow, XYLow, XHigh, YHigh, XYHigh, XHighLow, YHighLow, XMake, YMake,
};
constexpr int kWaveletTypeCount = 10;

enum class WaveletResult : int {
    Ok = 0,
    OddSize,       // the image cannot be paired in the direction(s) the step works in
    OutOfMemory,
    UnknownType,
    NoImage,
};

// One step of `in` into `out` (made anew, `in` untouched). out may not be in.
WaveletResult applyWavelet(WaveletType type, const CYuvImage& in, CYuvImage& out);
