#pragma once
// A character set coded with its own colours: the font image (block k is glyph k) shown over one
// shared background, each screen cell with one foreground of its own, the way hires characters
// are shown.

#include <cstddef>
#include <cstdint>
#include <vector>

class CAnalysisData;
class CYuvImage;
struct ChipPalette;

struct HiresGlyphs {
    uint8_t background = 0;            // the chip colour the work image uses most
    int cellH = 0;
    std::vector<uint8_t> rows;         // cellH bytes a glyph, bit 1 the foreground, leftmost pixel highest
    std::vector<uint8_t> foreground;   // one chip colour a grid cell

    const uint8_t* glyph(int k) const { return rows.data() + size_t(k) * size_t(cellH); }
};

// The first glyphs glyphs of font against the work image's background: a pixel is foreground
// when it is nearer the glyph's own most used other colour than the background. A cell's
// foreground is the colour the work image shows most where its glyph has foreground.
HiresGlyphs hiresGlyphs(const CYuvImage& work, const CYuvImage& font, const CAnalysisData& analysis,
                        const ChipPalette& palette, int glyphs);
