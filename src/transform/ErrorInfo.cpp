#include "transform/ErrorInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "image/YuvImage.h"

namespace {

struct ChannelError {
    double sourceSum = 0;
    double absSum = 0;
    double squareSum = 0;
    int peak = 0;

    void add(int s, int w)
    {
        const int d = s - w;
        const int a = std::abs(d);
        sourceSum += s;
        absSum += a;
        squareSum += double(d) * d;
        if (a > peak)
            peak = a;
    }
};

ErrorInfoResult measure(const CYuvImage& source, const CYuvImage& work, ChannelError ch[3])
{
    if (!source.valid || !work.valid)
        return ErrorInfoResult::NotValid;
    if (source.width != work.width || source.height != work.height)
        return ErrorInfoResult::SizeMismatch;
    const size_t n = size_t(source.width) * size_t(source.height);
    for (size_t i = 0; i < n; ++i) {
        ch[0].add(source.yPlane[i], work.yPlane[i]);
        ch[1].add(source.uPlane[i], work.uPlane[i]);
        ch[2].add(source.vPlane[i], work.vPlane[i]);
    }
    return ErrorInfoResult::Ok;
}

double psnrOf(double squareSum, double count) { return 10.0 * std::log10(65025.0 / (squareSum / count)); }

} // namespace

ErrorInfoResult errorInfoFigures(const CYuvImage& source, const CYuvImage& work, ErrorInfoFigures& figures)
{
    ChannelError ch[3];
    const ErrorInfoResult result = measure(source, work, ch);
    if (result != ErrorInfoResult::Ok)
        return result;
    const double count = double(source.width) * double(source.height);
    for (int c = 0; c < 3; ++c) {
        figures.sourceAverage[c] = ch[c].sourceSum / count;
        figures.peakError[c] = int(ch[c].peak);
        figures.averageError[c] = ch[c].absSum / count;
        figures.rmsError[c] = std::sqrt(ch[c].squareSum / count);
        // An MSE of 0 gives an infinite PSNR, which prints as "inf".
        figures.psnr[c] = psnrOf(ch[c].squareSum, count);
    }
    return ErrorInfoResult::Ok;
}

std::string errorInfoText(const ErrorInfoFigures& f)
{
    std::string text;
    const char* names[3] = {"  Y = ", "  U = ", "  V = "};
    auto section = [&](const char* title, const double* values, const int* integers) {
        text += title;
        for (int c = 0; c < 3; ++c) {
            text += names[c];
            char buffer[64];
            if (integers)
                std::snprintf(buffer, sizeof buffer, "%i\r\n", integers[c]);
            else
                std::snprintf(buffer, sizeof buffer, "%f\r\n", values[c]);
            text += buffer;
        }
    };
    section("Source average:\r\n", f.sourceAverage, nullptr);
    section("Peak error:\r\n", nullptr, f.peakError);
    section("Average error:\r\n", f.averageError, nullptr);
    section("RMS error:\r\n", f.rmsError, nullptr);
    section("PSNR:\r\n", f.psnr, nullptr);
    return text;
}

ErrorInfoResult errorInfoReport(const CYuvImage& source, const CYuvImage& work, std::string& text)
{
    ErrorInfoFigures figures;
    const ErrorInfoResult result = errorInfoFigures(source, work, figures);
    if (result == ErrorInfoResult::Ok)
        text = errorInfoText(figures);
    return result;
}

double errorInfoPsnr(const CYuvImage& source, const CYuvImage& work)
{
    ChannelError ch[3];
    if (measure(source, work, ch) != ErrorInfoResult::Ok)
        return std::nan("");
    const double count = double(source.width) * double(source.height);
    return psnrOf((ch[0].squareSum + ch[1].squareSum + ch[2].squareSum) / 3.0, count);
}
