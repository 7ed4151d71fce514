#include "chips/LineColours.h"

#include <algorithm>
#include <limits>

using namespace linemode;

int lineModeCellWidth(LineMode mode) { return mode == LineMode::Fli ? 4 : mode == LineMode::Afli ? 8 : 0; }
int lineModeColours(LineMode mode) { return mode == LineMode::Fli ? 4 : mode == LineMode::Afli ? 2 : 0; }

int fliBugColours(LineMode mode, FliBug bug, int col, int cols, int background, uint8_t list[4])
{
    if (mode == LineMode::Standard)
        return 0;
    const bool left = col < kBugColumns;
    const bool right = bug == FliBug::BlankBoth && col >= cols - kBugColumns;
    if (!left && !right)
        return 0;
    std::fill(list, list + 4, uint8_t(0xFF));
    // Hires rows take both colours from the screen byte the display reads there.
    if (mode == LineMode::Afli) {
        list[0] = kBugScreenColour;
        return 1;
    }
    const uint8_t shared = uint8_t(background >= 0 && background < kColours ? background : 0);
    list[0] = shared;
    if (bug != FliBug::Use || !left)
        return 1;
    list[1] = list[2] = kBugScreenColour;
    list[3] = kBugColourRam;
    return 4;
}

std::vector<uint8_t> chooseColourRam(const std::vector<float>& cost, int cols, int rows, int background,
                                     const bool usable[kColours])
{
    const int blocks = (rows + kCharacterRows - 1) / kCharacterRows;
    const int width = cols * 4;
    std::vector<uint8_t> chosen(size_t(cols) * size_t(blocks), 0);
    int colours[kColours];
    int count = 0;
    for (int k = 0; k < kColours; ++k)
        if (usable[k])
            colours[count++] = k;
    if (count == 0 || cost.size() < size_t(width) * size_t(rows) * kColours)
        return chosen;
    for (int b = 0; b < blocks; ++b)
        for (int c = 0; c < cols; ++c) {
            float best = std::numeric_limits<float>::infinity();
            int pick = colours[0];
            for (int i = 0; i < count; ++i) {
                const int k = colours[i];
                float total = 0;
                for (int y = b * kCharacterRows; y < std::min(rows, (b + 1) * kCharacterRows) && total < best; ++y) {
                    const float* px[4];
                    float fixed[4];
                    for (int x = 0; x < 4; ++x) {
                        px[x] = &cost[(size_t(y) * size_t(width) + size_t(c * 4 + x)) * kColours];
                        fixed[x] = background >= 0 ? std::min(px[x][background], px[x][k]) : px[x][k];
                    }
                    // The row's best pair beside the background and the colour RAM colour.
                    float row = std::numeric_limits<float>::infinity();
                    for (int a = 0; a < count; ++a)
                        for (int e = a; e < count; ++e) {
                            const int ca = colours[a], ce = colours[e];
                            float sum = 0;
                            for (int x = 0; x < 4; ++x)
                                sum += std::min(fixed[x], std::min(px[x][ca], px[x][ce]));
                            row = std::min(row, sum);
                        }
                    total += row;
                }
                if (total < best) {
                    best = total;
                    pick = k;
                }
            }
            chosen[size_t(b) * size_t(cols) + size_t(c)] = uint8_t(pick);
        }
    return chosen;
}

void fliCellList(const uint8_t* chosen, int count, int background, int colourRam, uint8_t list[4])
{
    uint8_t others[4];
    int k = 0;
    for (int i = 0; i < count && i < 4; ++i)
        if (chosen[i] != 0xFF && chosen[i] != background && chosen[i] != colourRam && k < 2)
            others[k++] = chosen[i];
    const uint8_t ram = uint8_t(colourRam);
    const uint8_t shared = uint8_t(background >= 0 ? background : colourRam);
    list[0] = shared;
    list[1] = k > 0 ? others[0] : ram;
    list[2] = k > 1 ? others[1] : list[1];
    list[3] = ram;
}
