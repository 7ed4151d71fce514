#pragma once
// Numbers typed into dialog boxes, read as prefixes the way the person means them: leading
// blanks, a sign, digits, a point and an exponent only when digits follow it. Whatever comes
// after is ignored, and a text without a number reads as 0. "inf", "nan" and hex floats are
// not numbers here: they read as 0, so that no box takes a value every range test would pass.

#include <string_view>

// The decimal number at the start of text; 0 when there is none. Too large an exponent gives
// an infinity of the right sign, which every range test refuses.
double numberFromText(std::string_view text);
// The whole number at the start of text (blanks, sign, digits); 0 when there is none. Beyond
// the range of long long it stays at the nearest end, never wraps.
long long integerFromText(std::string_view text);
