#pragma once
// The platform picture decoder: Qt's image readers (GIF, JPEG, PNG, WebP, TIFF, ...).

#include "image/PictureDecoder.h"

class QtPictureDecoder : public PictureDecoder {
public:
    bool probe(const std::vector<uint8_t>& data, int& width, int& height) override;
    DecodeStatus decode(const std::vector<uint8_t>& data, int width, int height,
                        std::vector<uint8_t>& rows, int& rowsDelivered) override;
};
