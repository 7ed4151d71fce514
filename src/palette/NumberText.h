#pragma once
// Numbers typed into edit boxes, read as prefixes: text without a number reads as 0. Only
// decimal forms are numbers: "inf", "nan" and hexadecimal floats read as 0, so that every
// value read compares in order with the ranges it is checked against.

#include <string_view>

// Optional blanks and sign, then digits. Beyond 32 bits the value stops at the limit.
int readIntPrefix(std::string_view text);
// The same beyond 32 bits: the value stops at the ends of long long, never wraps.
long long readLongPrefix(std::string_view text);
// Optional blanks and sign, digits with an optional point (a digit before or after it), and an
// exponent only when digits follow its "e". A value beyond double's range is infinite, one
// below it 0. The same in every locale.
double readDecimalPrefix(std::string_view text);

// Conversions to integer that stop at the 32-bit limits rather than wrap (NaN gives 0).
int truncToInt(double x);           // toward zero
int roundToInt(double x);           // floor(x + 0.5)
