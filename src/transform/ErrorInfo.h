#pragma once
// How far the work image has moved from the source image, channel by channel.

#include <string>

class CYuvImage;

enum class ErrorInfoResult { Ok, NotValid, SizeMismatch };

// Builds the "Error Info" report text; text is left alone unless the result is Ok.
ErrorInfoResult errorInfoReport(const CYuvImage& source, const CYuvImage& work, std::string& text);

// PSNR of the work image over Y, U and V together (their mean square error), in dB; infinite
// when the two are equal, NaN when they cannot be compared.
double errorInfoPsnr(const CYuvImage& source, const CYuvImage& work);
