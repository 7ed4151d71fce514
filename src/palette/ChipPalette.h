#pragma once
// The four video chips, their palettes and the 4096-entry nearest-colour tables.

#include <cstdint>

enum class VideoChip : int { TED = 0, VDC = 1, VIC1 = 2, VIC2 = 3 };
constexpr int kChipCount = 4;
const char* chipName(VideoChip chip);   // "TED", "VDC", "VIC-I", "VIC-II"

struct ChipColor {
    uint8_t index;
    int8_t u;
    int8_t v;
    uint8_t y;
};

// Whether count colours show alike: the same Y, U and V (the index is where they stand).
inline bool sameColours(const ChipColor* a, const ChipColor* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (a[i].y != b[i].y || a[i].u != b[i].u || a[i].v != b[i].v)
            return false;
    return true;
}

struct ChipPalette {
    ChipColor* colours = nullptr;
    uint8_t* table = nullptr;   // 4096 colour indices
    uint8_t count = 0;
    uint8_t ownsTable = 0;
    uint8_t built = 0;
    int8_t subsetCount = 0;
    uint8_t subset[4] = {0, 0, 0, 0};
};

constexpr int kNearestTableSize = 4096;

// Table position of a value: high nibbles of Y, V and U (U and V as two's-complement bytes).
inline int tablePosition(int y, int u, int v)
{
    return (y >> 4) * 256 + ((v >> 4) & 15) * 16 + ((u >> 4) & 15);
}

// The table's colour for a value, each channel raised by half a table step where that stays in
// range, so that the nearest corner decides: how the writers read a pixel's chip colour.
inline uint8_t roundedTableColour(const uint8_t* table, int y, int u, int v)
{
    return table[tablePosition(y < 248 ? y + 8 : y, u < 120 ? u + 8 : u, v < 120 ? v + 8 : v)];
}

// Distance of a query to a palette colour: chroma weighs 1.5 times luma, opposite or
// grey-versus-chromatic chroma counts double.
inline int32_t chipDistance(int yq, int uq, int vq, const ChipColor& c)
{
    int32_t dY = (yq - c.y) * (yq - c.y);
    int32_t dU = (uq - c.u) * (uq - c.u);
    int32_t dV = (vq - c.v) * (vq - c.v);
    if (c.u != 0 || c.v != 0) {
        if (uq == 0 && vq == 0) {
            dU *= 2;
            dV *= 2;
        } else {
            if (c.u != 0 && uq != 0 && ((c.u < 0) != (uq < 0)))
                dU *= 2;
            if (c.v != 0 && vq != 0 && ((c.v < 0) != (vq < 0)))
                dV *= 2;
        }
    }
    return dY + ((dV * 24) >> 4) + ((dU * 24) >> 4);
}

// Builds the palette's table over the whole palette (subsetList null) or over the
// palette.subsetCount colours listed. Returns the table, or nullptr on failure.
uint8_t* buildNearestTable(ChipPalette& palette, const uint8_t* subsetList);

// The four program-wide palettes, in chip-list order, with their colour storage.
class ChipPalettes {
public:
    ChipPalettes();
    ChipPalettes(const ChipPalettes&) = delete;
    ChipPalettes& operator=(const ChipPalettes&) = delete;
    ~ChipPalettes();

    // A palette comes with its whole-palette table, built the first time it is asked for.
    ChipPalette& operator[](VideoChip chip) { return ready(int(chip)); }
    const ChipPalette& operator[](VideoChip chip) const { return ready(int(chip)); }
    ChipPalette& at(int position) { return ready(position); }

    // Gives the chip its colours as first loaded and builds its whole-palette table.
    bool load(VideoChip chip);
    // The same, leaving the table to the chip's first use.
    void loadColours(VideoChip chip);
    // The colours of a chip as first loaded.
    static const ChipColor* factoryColours(VideoChip chip, int& count);

private:
    ChipPalette& ready(int position) const;

    // Mutable for the tables built on first use: a palette's colours never change that way.
    mutable ChipPalette palettes[kChipCount];
    ChipColor storage[kChipCount][128];
};
