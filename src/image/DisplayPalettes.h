#pragma once
// The chip palettes a display needs for the chip previews (TED, VDC, VIC-I, VIC-II), in
// chip-list order. Not owned: the palettes live with whoever built them. A missing palette,
// or one without colours or table, shows black.

struct ChipPalette;

struct DisplayPalettes {
    const ChipPalette* chip[4] = {nullptr, nullptr, nullptr, nullptr};
};
