#include "palette/ChipPalette.h"

#include <cstring>
#include <new>

namespace {

constexpr ChipColor kVic2[16] = {
    {0, 0, 0, 0},     {1, 0, 0, 255},     {2, -20, 47, 80},  {3, 20, -47, 160},
    {4, 36, 36, 95},  {5, -36, -36, 127}, {6, 51, 0, 63},    {7, -51, 0, 192},
    {8, -36, 36, 95}, {9, -47, 20, 63},   {10, -20, 47, 127}, {11, 0, 0, 80},
    {12, 0, 0, 112},  {13, -36, -36, 192}, {14, 51, 0, 112}, {15, 0, 0, 160},
};

constexpr ChipColor kVic1[16] = {
    {0, 0, 0, 0},      {1, 0, 0, 255},     {2, -23, 55, 64},   {3, 23, -55, 191},
    {4, 42, 42, 127},  {5, -42, -42, 127}, {6, 59, 0, 64},     {7, -59, 0, 191},
    {8, -42, 42, 127}, {9, -42, 42, 191},  {10, -23, 55, 127}, {11, 23, -55, 254},
    {12, 42, 42, 191}, {13, -42, -42, 191}, {14, 59, 0, 127},  {15, -59, 0, 254},
};

constexpr ChipColor kVdc[16] = {
    {0, 0, 0, 0},        {1, 0, 0, 70},       {2, 82, -13, 20},   {3, 92, -15, 92},
    {4, -55, -69, 97},   {5, -61, -78, 179},  {6, 28, -83, 116},  {7, 32, -92, 199},
    {8, -28, 83, 49},    {9, -32, 92, 127},   {10, 55, 69, 68},   {11, 61, 78, 146},
    {12, -54, 49, 96},   {13, -92, 15, 234},  {14, 0, 0, 165},    {15, 0, 0, 255},
};

constexpr int8_t kTedU[16] = {0, 0, -19, 18, 42, -42, 55, -57, -39, -50, -56, 16, -14, 49, 55, -54};
constexpr int8_t kTedV[16] = {0, 0, 40, -42, 28, -24, -2, 3, 30, 17, -3, 40, -40, -18, 6, -11};
constexpr uint8_t kTedY[8][16] = {
    {0, 44, 43, 44, 43, 44, 42, 44, 43, 44, 44, 42, 44, 42, 42, 44},
    {0, 59, 57, 59, 57, 59, 57, 59, 58, 59, 59, 57, 59, 57, 57, 59},
    {0, 66, 64, 66, 64, 66, 63, 66, 65, 66, 66, 64, 66, 64, 63, 66},
    {0, 81, 79, 81, 79, 81, 78, 81, 79, 80, 80, 78, 80, 78, 78, 80},
    {0, 122, 119, 122, 119, 122, 118, 122, 120, 121, 121, 118, 121, 118, 118, 121},
    {0, 149, 145, 149, 145, 149, 144, 149, 147, 148, 148, 145, 148, 145, 144, 148},
    {0, 175, 171, 175, 171, 175, 169, 175, 172, 174, 174, 170, 174, 170, 169, 174},
    {0, 225, 220, 225, 220, 225, 218, 225, 222, 224, 224, 219, 224, 219, 218, 224},
};

struct TedTable {
    ChipColor colours[128];
    constexpr TedTable() : colours()
    {
        for (int lum = 0; lum < 8; ++lum)
            for (int hue = 0; hue < 16; ++hue) {
                const int i = lum * 16 + hue;
                colours[i] = ChipColor{uint8_t(i), kTedU[hue], kTedV[hue], kTedY[lum][hue]};
            }
    }
};
constexpr TedTable kTed;

} // namespace

const char* chipName(VideoChip chip)
{
    switch (chip) {
    case VideoChip::TED: return "TED";
    case VideoChip::VDC: return "VDC";
    case VideoChip::VIC1: return "VIC-I";
    case VideoChip::VIC2: return "VIC-II";
    }
    return "";
}

uint8_t* buildNearestTable(ChipPalette& palette, const uint8_t* subsetList)
{
    if (palette.count == 0 || !palette.colours)
        return nullptr;
    if (!palette.table) {
        palette.table = new (std::nothrow) uint8_t[kNearestTableSize];
        if (!palette.table)
            return nullptr;
        palette.ownsTable = 1;
    }
    uint8_t candidates[128];
    int n = 0;
    if (subsetList && palette.subsetCount >= 1 && palette.subsetCount <= palette.count) {
        n = palette.subsetCount;
        std::memcpy(candidates, subsetList, size_t(n));
    } else {
        subsetList = nullptr;
        n = palette.count;
        for (int i = 0; i < n; ++i)
            candidates[i] = uint8_t(i);
    }
    // The distance is a luma part plus two chroma parts, each taken from a 16-step axis, except
    // for the grey query whose chroma counts double: tabulated per candidate, the search over
    // the 4096 positions only adds, a row of 16 U steps at a time.
    constexpr int kSteps = 16;
    constexpr int kGreyStep = 8;   // the axis step of U = 0 and V = 0
    int32_t lumaPart[kSteps][128], vPart[kSteps][128], uPart[128][kSteps];
    const ChipColor* colours = palette.colours;
    for (int i = 0; i < n; ++i) {
        const ChipColor& c = colours[candidates[i]];
        const bool chromatic = c.u != 0 || c.v != 0;
        for (int k = 0; k < kSteps; ++k) {
            const int y = k * 16, q = k * 16 - 128;
            lumaPart[k][i] = (y - c.y) * (y - c.y);
            int32_t dU = (q - c.u) * (q - c.u);
            int32_t dV = (q - c.v) * (q - c.v);
            if (chromatic && c.u != 0 && q != 0 && ((c.u < 0) != (q < 0)))
                dU *= 2;
            if (chromatic && c.v != 0 && q != 0 && ((c.v < 0) != (q < 0)))
                dV *= 2;
            uPart[i][k] = (dU * 24) >> 4;
            vPart[k][i] = (dV * 24) >> 4;
        }
    }
    for (int yk = 0; yk < kSteps; ++yk)
        for (int vk = 0; vk < kSteps; ++vk) {
            int32_t best[kSteps];
            uint8_t bestIndex[kSteps];
            for (int uk = 0; uk < kSteps; ++uk) {
                best[uk] = 999999;
                bestIndex[uk] = candidates[n - 1];
            }
            // Searched from the end with a strict less-than: a tie keeps the later list position.
            for (int i = n - 1; i >= 0; --i) {
                const int32_t base = lumaPart[yk][i] + vPart[vk][i];
                const int32_t* across = uPart[i];
                const uint8_t candidate = candidates[i];
                for (int uk = 0; uk < kSteps; ++uk) {
                    const int32_t d = base + across[uk];
                    if (d < best[uk]) {
                        best[uk] = d;
                        bestIndex[uk] = candidate;
                    }
                }
            }
            const int y = yk * 16, v = vk * 16 - 128;
            if (vk == kGreyStep) {
                int grey = 999999;
                bestIndex[kGreyStep] = candidates[n - 1];
                for (int i = n - 1; i >= 0; --i) {
                    const int d = chipDistance(y, 0, 0, colours[candidates[i]]);
                    if (d < grey) {
                        grey = d;
                        bestIndex[kGreyStep] = candidates[i];
                    }
                }
            }
            for (int uk = 0; uk < kSteps; ++uk)
                palette.table[tablePosition(y, uk * 16 - 128, v)] = bestIndex[uk];
        }
    palette.subsetCount = subsetList ? palette.subsetCount : 0;
    palette.built = 1;
    return palette.table;
}

ChipPalettes::ChipPalettes() { std::memset(storage, 0, sizeof storage); }

ChipPalettes::~ChipPalettes()
{
    for (ChipPalette& p : palettes)
        if (p.ownsTable)
            delete[] p.table;
}

const ChipColor* ChipPalettes::factoryColours(VideoChip chip, int& count)
{
    switch (chip) {
    case VideoChip::TED: count = 128; return kTed.colours;
    case VideoChip::VDC: count = 16; return kVdc;
    case VideoChip::VIC1: count = 16; return kVic1;
    case VideoChip::VIC2: count = 16; return kVic2;
    }
    count = 0;
    return nullptr;
}

bool ChipPalettes::load(VideoChip chip)
{
    loadColours(chip);
    return ready(int(chip)).table != nullptr;
}

void ChipPalettes::loadColours(VideoChip chip)
{
    int count = 0;
    const ChipColor* source = factoryColours(chip, count);
    ChipPalette& p = palettes[int(chip)];
    std::memcpy(storage[int(chip)], source, sizeof(ChipColor) * size_t(count));
    p.colours = storage[int(chip)];
    p.count = uint8_t(count);
    p.subsetCount = 0;
    p.built = 0;
}

ChipPalette& ChipPalettes::ready(int position) const
{
    ChipPalette& p = palettes[position];
    if (!p.built && p.colours)
        buildNearestTable(p, nullptr);
    return p;
}
