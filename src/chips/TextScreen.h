#pragma once
// A text screen of a fixed character set: every cell one of the set's glyphs with one colour of
// its own, over colours the whole screen shares, as the VIC-II shows it:
//   hires text         the glyph's set bits in the cell's colour (0-15), the rest background;
//   multicolour text   a cell colour below 8 shows the glyph in hires; 8-15 reads the glyph as
//                      four double-width pixels of background, the two shared colours and the
//                      cell colour less 8;
//   extended background  glyphs 0-63; a screen code's top two bits choose one of four
//                      backgrounds, its set bits the cell's colour.
// The matcher chooses glyph and colour of every cell together, and the shared colours, so that
// the screen seen at a distance (blurred) and close up comes nearest to the picture.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CYuvImage;
struct ChipPalette;

constexpr int kGlyphs = 256;
constexpr int kGlyphBytes = 8;
constexpr int kGlyphSetBytes = kGlyphs * kGlyphBytes;

struct GlyphSet {
    std::array<uint8_t, kGlyphSetBytes> bytes{};   // glyph k's rows at 8 k, leftmost pixel highest
    std::string name;                              // what the person calls it (the file's name)
};

enum class TextMode { Hires, Multicolour, ExtendedBackground };

struct TextScreen {
    TextMode mode = TextMode::Hires;
    int cols = 40;
    int rows = 25;
    GlyphSet glyphs;
    std::vector<uint8_t> codes;     // screen codes, row by row
    std::vector<uint8_t> colours;   // colour RAM, 0-15
    // $D021 background, then $D022, $D023 (multicolour's shared) and $D024 (the fourth background).
    std::array<uint8_t, 4> shared{};
    uint8_t border = 0;

    int cells() const { return cols * rows; }
};

// How many glyphs a mode can show, and its name in options and files.
int glyphsOf(TextMode mode);
const char* textModeName(TextMode mode);
bool textModeOfName(const std::string& name, TextMode& mode);

// How a cell's error is weighed beside the squared error of the picture blurred with a Gaussian
// of sigma 1 pixel, as the eye sees it from a distance: each pixel's own squared difference, as a
// share of the blur's weight of one pixel (edges and fine structure the blur would mix away),
// and each pixel that stands alone in its colour within the cell (specks). On photos these give
// a luma SSIM 0.005-0.05 higher and a sixth to a third fewer isolated pixels than the blur alone,
// for 0.25 dB of blurred PSNR at most.
struct TextMatchWeights {
    float point = 0.5f;
    float isolation = 150.0f;
};

// The error form of a cell of w x h pixels, each widen display pixels wide: row-major
// (w h) x (w h), e' A e the squared error e of the cell's pixels makes blurred with a Gaussian of
// sigma 1 display pixel, plus point times the blur's own weight of a pixel for each pixel's own.
std::vector<float> cellErrorForm(int w, int h, int widen, float point);

// The screen that shows target best: target is cols * 8 x rows * 8 pixels. Colours a chip's
// table would read back as others are never used. False when target is of another size, no
// colour can be used, or the palette is not built.
bool matchTextScreen(const CYuvImage& target, const ChipPalette& palette, const GlyphSet& glyphs, TextMode mode,
                     TextScreen& screen, const TextMatchWeights& weights = TextMatchWeights());

// The same in hires text over the background given rather than searched.
bool matchHiresWithBackground(const CYuvImage& target, const ChipPalette& palette, const GlyphSet& glyphs,
                              int background, TextScreen& screen,
                              const TextMatchWeights& weights = TextMatchWeights());

// The screen as the chip shows it, in the palette's colours: cols * 8 x rows * 8 pixels.
bool renderTextScreen(const TextScreen& screen, const ChipPalette& palette, CYuvImage& out);

// The colour index of pixel (x, y) of the screen as the chip shows it.
int textScreenPixel(const TextScreen& screen, int x, int y);
