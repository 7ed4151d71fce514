#pragma once
// A picture already decoded into a display raster, handed to the import as the platform's
// pictures are: the import crops, resizes and adjusts its colours like any other.

#include "image/PictureDecoder.h"
#include "image/Raster.h"

class RasterPicture final : public PictureDecoder {
public:
    // The raster is the picture (32 bits a pixel); an empty one is no picture.
    Raster& raster() { return raster_; }
    const Raster& raster() const { return raster_; }

    // The file is not read: the picture is the raster.
    bool probe(PictureFile& file, int& width, int& height) override;
    DecodeStatus decode(PictureFile& file, int width, int height, const DecodeLimits& limits,
                        std::unique_ptr<DecodedRows>& rows) override;

private:
    Raster raster_;
};
