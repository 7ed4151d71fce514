// The three measures of the quality report for any picture: a converted picture (imported by
// `pictavorn convert ... --dump`, so that another converter's output is read as ours is)
// against the imported source, each pixel WIDEN display pixels wide.
// picture_measures SOURCE.yuv RESULT.yuv WIDEN prints "blurred-PSNR-sigma1 SSIM isolated-percent".
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "image/YuvImage.h"
#include "transform/BlurredPsnr.h"
#include "transform/PictureMeasures.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: picture_measures SOURCE.yuv RESULT.yuv WIDEN\n");
        return 2;
    }
    CYuvImage source, result;
    if (!readDump(readAll(argv[1]), source) || !readDump(readAll(argv[2]), result)) {
        std::fprintf(stderr, "picture_measures: a dump could not be read\n");
        return 1;
    }
    const int widen = std::atoi(argv[3]);
    std::printf("%.2f %.4f %.2f\n", blurredPsnr(source, result, 1.0, widen), lumaSsim(source, result, widen),
                100 * isolatedPixelShare(result));
    return 0;
}
