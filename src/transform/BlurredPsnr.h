#pragma once
// How close a converted picture looks to its source on a screen: the PSNR of the two display
// pictures in RGB after a Gaussian low-pass, which forgives the dither pattern and not the
// colour it averages to.

class CYuvImage;

// 10 log10(255^2 / MSE) over the three channels of the blurred display pictures (each image
// pixel widen display pixels wide); infinite when they agree, NaN when the images are empty
// or of different sizes.
double blurredPsnr(const CYuvImage& source, const CYuvImage& result, double sigma, int widen);

// The two sigmas the reports give.
constexpr double kReportSigmas[2] = {1.0, 2.0};
