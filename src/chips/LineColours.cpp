#include "chips/LineColours.h"

#include <algorithm>
#include <limits>

using namespace linemode;

int lineModeCellWidth(LineMode mode) { return mode == LineMode::Fli ? 4 : mode == LineMode::Afli ? 8 : 0; }
int lineModeColours(LineMode mode) { return mode == LineMode::Fli ? 4 : mode == LineMode::Afli ? 2 : 0; }

SharedRows sharedScreenRows(LineMode mode, int rows)
{
    const int lowest = std::min(rows, kScreenRows) - 1;
    if (mode == LineMode::Standard || lowest <= kLastFetchedRow)
        return {};
    return {kLastFetchedRow, lowest};
}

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

namespace {

// The usable colours, in order; their count.
int usableColours(const bool usable[kColours], int colours[kColours])
{
    int count = 0;
    for (int k = 0; k < kColours; ++k)
        if (usable[k])
            colours[count++] = k;
    return count;
}

// The cost of a 4 x 1 row's best pair of colours of its own beside the ones it keeps anyway
// (fixed: each pixel's cost in the nearer of them).
float bestPairCost(const float* const px[4], const float fixed[4], const int* colours, int count)
{
    float row = std::numeric_limits<float>::infinity();
    for (int a = 0; a < count; ++a)
        for (int e = a; e < count; ++e) {
            const int ca = colours[a], ce = colours[e];
            float sum = 0;
            for (int x = 0; x < 4; ++x)
                sum += std::min(fixed[x], std::min(px[x][ca], px[x][ce]));
            row = std::min(row, sum);
        }
    return row;
}

} // namespace

std::vector<uint8_t> chooseColourRam(const std::vector<float>& cost, int cols, int rows, int background,
                                     const bool usable[kColours])
{
    return chooseColourRam(cost, cols, rows, std::vector<int>(size_t(std::max(rows, 0)), background), usable);
}

std::vector<uint8_t> chooseColourRam(const std::vector<float>& cost, int cols, int rows,
                                     const std::vector<int>& backgrounds, const bool usable[kColours])
{
    const int blocks = (rows + kCharacterRows - 1) / kCharacterRows;
    const int width = cols * 4;
    std::vector<uint8_t> chosen(size_t(cols) * size_t(blocks), 0);
    int colours[kColours];
    const int count = usableColours(usable, colours);
    if (count == 0 || cost.size() < size_t(width) * size_t(rows) * kColours || backgrounds.size() < size_t(rows))
        return chosen;
    for (int b = 0; b < blocks; ++b)
        for (int c = 0; c < cols; ++c) {
            float best = std::numeric_limits<float>::infinity();
            int pick = colours[0];
            for (int i = 0; i < count; ++i) {
                const int k = colours[i];
                float total = 0;
                for (int y = b * kCharacterRows; y < std::min(rows, (b + 1) * kCharacterRows) && total < best; ++y) {
                    const int background = backgrounds[size_t(y)];
                    const float* px[4];
                    float fixed[4];
                    for (int x = 0; x < 4; ++x) {
                        px[x] = &cost[(size_t(y) * size_t(width) + size_t(c * 4 + x)) * kColours];
                        fixed[x] = background >= 0 ? std::min(px[x][background], px[x][k]) : px[x][k];
                    }
                    // The row's best pair beside the background and the colour RAM colour.
                    total += bestPairCost(px, fixed, colours, count);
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

std::vector<int> chooseLineBackgrounds(const std::vector<float>& cost, int cols, int rows,
                                       const std::vector<uint8_t>& colourRam, FliBug bug,
                                       const bool usable[kColours])
{
    const int width = cols * 4;
    int colours[kColours];
    const int count = usableColours(usable, colours);
    std::vector<int> chosen(size_t(std::max(rows, 0)), count > 0 ? colours[0] : 0);
    const int blocks = (rows + kCharacterRows - 1) / kCharacterRows;
    if (count == 0 || cost.size() < size_t(width) * size_t(rows) * kColours ||
        colourRam.size() < size_t(cols) * size_t(blocks))
        return chosen;
    for (int y = 0; y < rows; ++y) {
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i < count; ++i) {
            const int background = colours[i];
            float total = 0;
            for (int c = 0; c < cols && total < best; ++c) {
                const float* px[4];
                for (int x = 0; x < 4; ++x)
                    px[x] = &cost[(size_t(y) * size_t(width) + size_t(c * 4 + x)) * kColours];
                // The columns the display cannot colour show only what it gives them.
                uint8_t list[4];
                if (const int k = fliBugColours(LineMode::Fli, bug, c, cols, background, list); k > 0) {
                    for (int x = 0; x < 4; ++x) {
                        float pixel = px[x][list[0]];
                        for (int j = 1; j < k; ++j)
                            pixel = std::min(pixel, px[x][list[j]]);
                        total += pixel;
                    }
                    continue;
                }
                const int ram = colourRam[size_t(y / kCharacterRows) * size_t(cols) + size_t(c)];
                float fixed[4];
                for (int x = 0; x < 4; ++x)
                    fixed[x] = std::min(px[x][background], px[x][ram]);
                total += bestPairCost(px, fixed, colours, count);
            }
            if (total < best) {
                best = total;
                chosen[size_t(y)] = background;
            }
        }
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
