#pragma once
// The platform picture decoder: Qt's image readers (GIF, JPEG, PNG, WebP, TIFF, ...).

#include "image/PictureDecoder.h"

class QtPictureDecoder : public PictureDecoder {
public:
    bool probe(PictureFile& file, int& width, int& height) override;
    DecodeStatus decode(PictureFile& file, int width, int height, const DecodeLimits& limits,
                        std::unique_ptr<DecodedRows>& rows) override;
};
