// Text screens of a fixed character set: a screen the glyphs can show is found again exactly,
// and each cell's glyph and colour are the least blurred error of every one the mode allows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chips/TextScreen.h"
#include "image/DisplayBlur.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"
#include "support/GlyphSets.h"
#include "support/TestSupport.h"

namespace {

GlyphSet testSet()
{
    GlyphSet set;
    const std::vector<uint8_t> bytes = testglyphs::blockGlyphs();
    std::copy(bytes.begin(), bytes.end(), set.bytes.begin());
    return set;
}

// The test set's first glyphs: the ordered-dither ramp, whose pixels stand alone.
constexpr int kSpeckled = 33;

// A screen of cols x rows cells, its codes and colours drawn from seed within the mode's rules,
// its glyphs from first on.
TextScreen drawnScreen(TextMode mode, int cols, int rows, uint32_t seed, int first)
{
    TextScreen s;
    s.mode = mode;
    s.cols = cols;
    s.rows = rows;
    s.glyphs = testSet();
    s.shared = {6, 1, 2, 7};
    for (int k = 0; k < s.cells(); ++k) {
        seed = seed * 1664525u + 1013904223u;
        const int glyph = first + int(seed >> 24) % (glyphsOf(mode) - first);
        int colour = int(seed >> 8) % 16;
        if (colour == s.shared[0])
            colour = 14;   // a cell in the background's colour shows no glyph to find
        int code = glyph;
        if (mode == TextMode::ExtendedBackground) {
            const int back = int(seed >> 4) % 4;
            code = glyph | back << 6;
            if (colour == s.shared[size_t(back)])
                colour = 14;
        }
        if (mode == TextMode::Multicolour && colour >= 8 && colour - 8 == s.shared[0])
            colour = 13;
        s.codes.push_back(uint8_t(code));
        s.colours.push_back(uint8_t(colour));
    }
    return s;
}

// With the blur and the point error alone any screen the glyphs show is found again; with the
// cost of specks too, any screen whose glyphs have no pixel alone.
TEST(TextScreenMatch, AScreenTheGlyphsShowIsFoundAgainPixelForPixel)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    const ChipPalette& vic = chips[VideoChip::VIC2];
    TextMatchWeights noSpecks;
    noSpecks.isolation = 0;
    struct Case {
        TextMode mode;
        TextMatchWeights weights;
        int first;
    };
    for (const Case c : {Case{TextMode::Hires, noSpecks, 0}, Case{TextMode::Multicolour, noSpecks, 0},
                         Case{TextMode::ExtendedBackground, noSpecks, 0}, Case{TextMode::Hires, {}, kSpeckled},
                         Case{TextMode::Multicolour, {}, kSpeckled},
                         Case{TextMode::ExtendedBackground, {}, kSpeckled}}) {
        const TextMode mode = c.mode;
        SCOPED_TRACE(std::string(textModeName(mode)) + (c.first ? ", specks cost" : ""));
        const TextScreen drawn = drawnScreen(mode, 10, 6, 7, c.first);
        CYuvImage target, result;
        ASSERT_TRUE(renderTextScreen(drawn, vic, target));
        TextScreen found;
        ASSERT_TRUE(matchTextScreen(target, vic, drawn.glyphs, mode, found, c.weights));
        EXPECT_EQ(found.mode, mode);
        EXPECT_EQ(found.cols, 10);
        EXPECT_EQ(found.rows, 6);
        ASSERT_TRUE(renderTextScreen(found, vic, result));
        EXPECT_EQ(testsupport::planesOf(result), testsupport::planesOf(target));
    }
}

// The blurred squared error of a cell shown as the chip shows it against the picture: the
// difference padded with zeros, blurred along both axes, summed.
double blurredCellError(const TextScreen& cell, const RgbPlanes& pens, const RgbPlanes& picture, int x0, int y0)
{
    const std::vector<double> taps = gaussianTaps(1.0);
    const int r = int(taps.size()) - 1, n = 8 + 2 * r;
    double total = 0;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<double> plane(size_t(n * n), 0.0), across(size_t(n * n), 0.0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int c = textScreenPixel(cell, x, y);
                const size_t at = size_t(y0 + y) * size_t(picture.width) + size_t(x0 + x);
                plane[size_t((y + r) * n + x + r)] = pens.plane(ch)[c] - picture.plane(ch)[at];
            }
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (int k = -r; k <= r; ++k)
                    if (x + k >= 0 && x + k < n)
                        across[size_t(y * n + x)] += taps[size_t(std::abs(k))] * plane[size_t(y * n + x + k)];
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                double s = 0;
                for (int k = -r; k <= r; ++k)
                    if (y + k >= 0 && y + k < n)
                        s += taps[size_t(std::abs(k))] * across[size_t((y + k) * n + x)];
                total += s * s;
            }
    }
    return total;
}

TEST(TextScreenMatch, EachCellTakesTheGlyphAndColourOfLeastBlurredError)
{
    ChipPalettes chips;
    ASSERT_TRUE(chips.load(VideoChip::VIC2));
    const ChipPalette& vic = chips[VideoChip::VIC2];
    RgbPlanes pens, picture;
    ASSERT_TRUE(chipColoursRgb(vic.colours, 16, pens));
    CYuvImage noise;
    ASSERT_TRUE(testsupport::fillNoise(noise, 16, 16, 11, -60, 60));
    ASSERT_TRUE(displayRgb(noise, 1, picture));
    TextMatchWeights blurOnly;
    blurOnly.point = 0;
    blurOnly.isolation = 0;
    for (const TextMode mode : {TextMode::Hires, TextMode::Multicolour, TextMode::ExtendedBackground}) {
        SCOPED_TRACE(textModeName(mode));
        TextScreen found;
        ASSERT_TRUE(matchTextScreen(noise, vic, testSet(), mode, found, blurOnly));
        for (int k = 0; k < found.cells(); ++k) {
            SCOPED_TRACE(k);
            const int x0 = (k % found.cols) * 8, y0 = (k / found.cols) * 8;
            TextScreen cell = found;
            cell.cols = cell.rows = 1;
            cell.codes = {found.codes[size_t(k)]};
            cell.colours = {found.colours[size_t(k)]};
            const double chosen = blurredCellError(cell, pens, picture, x0, y0);
            double least = std::numeric_limits<double>::infinity();
            for (int code = 0; code < 256; ++code) {
                for (int colour = 0; colour < 16; ++colour) {
                    cell.codes[0] = uint8_t(code);
                    cell.colours[0] = uint8_t(colour);
                    least = std::min(least, blurredCellError(cell, pens, picture, x0, y0));
                }
            }
            EXPECT_LE(chosen, least * (1 + 1e-4) + 1e-3);
        }
    }
}

} // namespace
