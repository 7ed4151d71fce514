#pragma once
// Where the import reports the cells of the picture it fills. The grid is made before the first
// row; then every image row comes once, as written into the planes, in the order the import
// writes them.

#include <cstdint>

struct ImportedRow {
    int y;                   // image row
    int width;
    const uint8_t* luma;
    const int8_t* u;
    const int8_t* v;
    const uint8_t* chroma;   // the chroma of each pixel, 0 when it is grey; null for a grey picture
};

class CellStatisticsSink {
public:
    // An empty grid of cols x rows cells of cellW x cellH pixels; false when it cannot be made.
    // grey: the picture has no chroma anywhere.
    virtual bool start(int cols, int rows, int cellW, int cellH, bool grey) = 0;
    virtual void takeRow(const ImportedRow& row) = 0;
    // Every row has come.
    virtual void finish() = 0;

protected:
    ~CellStatisticsSink() = default;
};
