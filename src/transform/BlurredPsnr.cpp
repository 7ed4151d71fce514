#include "transform/BlurredPsnr.h"

#include <cmath>

#include "image/DisplayBlur.h"
#include "image/YuvImage.h"

double blurredPsnr(const CYuvImage& source, const CYuvImage& result, double sigma, int widen)
{
    if (!source.valid || !result.valid || source.width != result.width || source.height != result.height)
        return std::nan("");
    RgbPlanes a, b;
    if (!displayRgb(source, widen, a) || !displayRgb(result, widen, b))
        return std::nan("");
    gaussianBlur(a, sigma);
    gaussianBlur(b, sigma);
    double sum = 0;
    for (int c = 0; c < 3; ++c) {
        const float* p = a.plane(c);
        const float* q = b.plane(c);
        for (size_t i = 0; i < a.r.size(); ++i) {
            const double d = double(p[i]) - double(q[i]);
            sum += d * d;
        }
    }
    const double mse = sum / (3.0 * double(a.r.size()));
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}
