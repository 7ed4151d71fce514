#pragma once
// PNG rows for the plain pictures most photographs are (8 or 16 bits of grey or RGB, with or
// without alpha, not interlaced, no palette, no transparent colour): inflated by ISA-L and
// unfiltered here, on a thread of their own while the import resamples, in the rows libpng
// gives. Anything else is left to libpng.

#include <memory>

#include "image/PictureDecoder.h"

class PictureFile;

// Rows of the PNG in file, probed at width x height; nullptr for a PNG this reader leaves to
// libpng (another kind of picture, or anything before its data that is not plainly right).
std::unique_ptr<DecodedRows> pipelinePng(PictureFile& file, int width, int height);
