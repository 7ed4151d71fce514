#pragma once
// Two measures of how a converted picture looks beside what the blurred PSNR tells: the
// structural similarity of its luma, which counts lost edges and added noise, and the share of
// pixels that stand alone in their colour.

class CYuvImage;

// The mean structural similarity of the luma (0.299 R + 0.587 G + 0.114 B) of the two display
// pictures, every image pixel widen display pixels wide: Gaussian window of sigma 1.5 and radius
// 5 (11 x 11), constants (0.01 * 255)^2 and (0.03 * 255)^2, averaged over the display pixels
// whose window lies inside the picture (all of them when none does). 1 for equal pictures; NaN
// when the images are empty or of different sizes.
double lumaSsim(const CYuvImage& source, const CYuvImage& result, int widen);

// The share (0..1) of the image's pixels whose Y, U and V differ from those of each of their
// four neighbours inside the picture (an image has two pixels at least). NaN for an empty
// image.
double isolatedPixelShare(const CYuvImage& image);
