#pragma once
// For looking at what a program shows: with PICTAVORN_SCREEN_DUMPS set to a folder, a test's
// dumpScreen writes the model's 320 x 200 screen there as NAME.ppm (a colour a chip index, in
// a common rendering of the VIC-II's colours). Without it, nothing is written.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/model/C64.h"

namespace machine {

inline void dumpScreen(const C64& c64, const std::string& name)
{
    const char* folder = std::getenv("PICTAVORN_SCREEN_DUMPS");
    if (!folder || !*folder)
        return;
    static constexpr unsigned char kRgb[16][3] = {
        {0, 0, 0},       {255, 255, 255}, {136, 57, 50},   {103, 182, 189}, {139, 63, 150},  {85, 160, 73},
        {64, 49, 141},   {191, 206, 114}, {139, 84, 41},   {87, 66, 0},     {184, 105, 98},  {80, 80, 80},
        {120, 120, 120}, {148, 224, 137}, {120, 105, 196}, {159, 159, 159}};
    std::FILE* out = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (!out)
        return;
    std::fprintf(out, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            std::fwrite(kRgb[c64.vic().pixel(x, y) & 15], 1, 3, out);
    std::fclose(out);
}

} // namespace machine
