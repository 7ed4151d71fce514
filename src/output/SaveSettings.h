#pragma once
// The choices of Save As, remembered for the run.

#include <cstdint>
#include <string>

struct SaveSettings {
    std::string path;
    int coloursPerCell = 0;
    int loadAddress = 0;      // -1 or >= 0x10000: none
    int saveType = 1;
    uint8_t includeHeader = 1;
};

// Save types 0..19.
enum SaveType : int {
    SaveGreyBmp = 0, SaveColourBmp = 1, SavePpm = 2, SavePgm = 3,
    SaveDoodle = 4, SaveKoala = 5, SaveGraphic3 = 6, SaveGraphic24 = 7,
    SaveVic2Bitmap = 8, SaveVic2Font = 9, SaveVic2Matrix = 10, SaveVic2ColourRam = 11,
    SaveGraphic6 = 12, SaveGraphic79 = 13, SaveGraphic8 = 14, SaveVdcDynamic = 15,
    SaveVdcBitmap = 16, SaveVdcFonts = 17, SaveVdcMatrix = 18, SaveVdcAttributes = 19,
};
