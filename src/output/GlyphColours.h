#pragma once
// A character set coded with its own colours: the font image (block k is glyph k) shown over the
// colours every cell shares, each screen cell with one colour of its own, the way the characters
// are shown: hires over one shared background, multicolour over three shared colours with a cell
// colour of 0 to 7.

#include <cstddef>
#include <cstdint>
#include <vector>

class CAnalysisData;
class CYuvImage;
struct ChipPalette;

struct CharacterGlyphs {
    uint8_t shared[3] = {0, 0, 0};     // the background, then multicolour's two: the colours used most
    int cellH = 0;
    std::vector<uint8_t> rows;         // cellH bytes a glyph, the leftmost pixel highest
    std::vector<uint8_t> cellColour;   // a grid cell's own colour (multicolour: 0 to 7)

    const uint8_t* glyph(int k) const { return rows.data() + size_t(k) * size_t(cellH); }
};

// The first glyphs glyphs of font against the shared colours: a pixel takes the nearest of them
// and the glyph's own most used other colour. A cell's colour is the one the work image shows
// most where its glyph takes its own colour.
CharacterGlyphs characterGlyphs(const CYuvImage& work, const CYuvImage& font, const CAnalysisData& analysis,
                                const ChipPalette& palette, int glyphs, bool multicolour);
