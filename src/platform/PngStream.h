#pragma once
// PNG files decoded a row at a time, top row first, so that no picture is held whole.

#include <memory>

#include "image/PictureDecoder.h"

class PictureFile;

// Rows of the PNG in file, probed at width x height; nullptr for a PNG that cannot stream
// (interlaced, or not what was probed), which is left to Qt's reader.
std::unique_ptr<DecodedRows> streamPng(PictureFile& file, int width, int height);
