#pragma once
// A character set the tests draw themselves, in the manner of the machines' own graphics
// characters: a ramp of ordered-dither densities, the sixteen quarter blocks, bars from every
// side, diagonal halves, a disc, and patterns of 2 x 2 blocks to fill the 256.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace testglyphs {

inline std::vector<std::uint8_t> blockGlyphs()
{
    static constexpr int bayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    std::vector<std::uint8_t> set;
    const auto add = [&](const std::function<bool(int, int)>& on) {
        if (set.size() >= 2048)
            return;
        for (int y = 0; y < 8; ++y) {
            std::uint8_t row = 0;
            for (int x = 0; x < 8; ++x)
                if (on(x, y))
                    row = static_cast<std::uint8_t>(row | 0x80 >> x);
            set.push_back(row);
        }
    };
    for (int k = 0; k <= 64; k += 2)
        add([k](int x, int y) { return bayer[y][x] < k; });
    for (int q = 0; q < 16; ++q)
        add([q](int x, int y) { return (q >> ((y / 4) * 2 + x / 4) & 1) != 0; });
    for (int n = 1; n < 8; ++n) {
        add([n](int, int y) { return y < n; });
        add([n](int, int y) { return y >= 8 - n; });
        add([n](int x, int) { return x < n; });
        add([n](int x, int) { return x >= 8 - n; });
    }
    add([](int x, int y) { return x > y; });
    add([](int x, int y) { return x < y; });
    add([](int x, int y) { return x + y < 7; });
    add([](int x, int y) { return x + y > 7; });
    add([](int x, int y) { return (x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) < 12; });
    std::uint32_t seed = 12345;
    while (set.size() < 2048) {
        seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
        const std::uint32_t pattern = (seed >> 8) & 0xffffu;
        add([pattern](int x, int y) { return (pattern >> ((y / 2) * 4 + x / 2) & 1) != 0; });
    }
    return set;
}

} // namespace testglyphs
