#pragma once
// How far the work image has moved from the source image, channel by channel.

#include <string>

class CYuvImage;

enum class ErrorInfoResult { Ok, NotValid, SizeMismatch };

// The figures of the report, each for Y, U and V.
struct ErrorInfoFigures {
    double sourceAverage[3] = {};
    int peakError[3] = {};
    double averageError[3] = {};
    double rmsError[3] = {};
    double psnr[3] = {};   // infinite for a channel without error
};

// Measures the work image against the source; figures are left alone unless the result is Ok.
ErrorInfoResult errorInfoFigures(const CYuvImage& source, const CYuvImage& work, ErrorInfoFigures& figures);
// The report's text of the figures: "Source average:", "Peak error:", "Average error:",
// "RMS error:" and "PSNR:", each with its "  Y = ", "  U = ", "  V = " lines.
std::string errorInfoText(const ErrorInfoFigures& figures);

// Builds the "Error Info" report text; text is left alone unless the result is Ok.
ErrorInfoResult errorInfoReport(const CYuvImage& source, const CYuvImage& work, std::string& text);

// PSNR of the work image over Y, U and V together (their mean square error), in dB; infinite
// when the two are equal, NaN when they cannot be compared.
double errorInfoPsnr(const CYuvImage& source, const CYuvImage& work);
