#pragma once
// The choices of Save As, remembered for the run.

#include <cstdint>
#include <string>

// The layouts a save writes (Layouts.h describes each).
enum class SaveType : int {
    GreyBmp = 0, ColourBmp = 1, Ppm = 2, Pgm = 3,
    Doodle = 4, Koala = 5, Graphic3 = 6, Graphic24 = 7,
    Vic2Bitmap = 8, Vic2Font = 9, Vic2Matrix = 10, Vic2ColourRam = 11,
    Graphic6 = 12, Graphic79 = 13, Graphic8 = 14, VdcDynamic = 15,
    VdcBitmap = 16, VdcFonts = 17, VdcMatrix = 18, VdcAttributes = 19,
    Vic2Characters = 20,
    FliDesigner = 21,
    FliGraph = 22,
    Afli = 23,
};

struct SaveSettings {
    std::string path;
    int coloursPerCell = 0;
    int loadAddress = 0;      // -1 or >= 0x10000: none
    SaveType saveType = SaveType::ColourBmp;
    uint8_t includeHeader = 1;
};
