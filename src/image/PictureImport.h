#pragma once
// The format probe's result and the import's result codes.

#include <cstdint>

enum class PictureKind : int {
    NotOpened = 0, Unsupported = 1, Bmp8 = 2, Bmp24 = 4, Ppm = 5, Pgm = 6, SystemPicture = 7,
};

struct PictureInfo {
    int32_t width = 0;
    int32_t height = 0;
    PictureKind kind = PictureKind::Unsupported;
    int32_t dataOffset = 0;
};

enum class ImportResult : int {
    Ok = 0, NoMemory = 1, ReadError = 2, TooWide = 3, DecodeFailed = 4,
    TooFewCells = 5,    // the crop gives fewer than 3 cells across or down
    CellTooLarge = 6,   // a cell of more than 256 pixels
};
