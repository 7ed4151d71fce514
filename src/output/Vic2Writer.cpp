#include "output/Vic2Writer.h"

#include <algorithm>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/CellPixels.h"
#include "output/GlyphColours.h"
#include "palette/ChipPalette.h"

namespace vic2 {

ScreenPlacement placeOnScreen(int columns, int rows)
{
    return {std::max(0, 13 - (rows + 1) / 2), std::max(0, 20 - columns / 2), columns, rows};
}

std::span<const Section> sections(SaveType saveType)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout ? layout->vic2Sections : std::span<const Section>{};
}

} // namespace vic2

namespace {

using namespace vic2;
using Bytes = std::vector<uint8_t>;

class Vic2Layout {
public:
    // glyphs: the font image when the characters are glyphs coded with their own colours.
    Vic2Layout(const Vic2Source& source, int coloursPerCell, const CYuvImage* glyphs)
        : source_(source), analysis_(source.analysis),
          place_(placeOnScreen(analysis_.cols(), analysis_.rows())), multicolour_(analysis_.cellW == 4),
          shift_(coloursPerCell == 3 ? 1 : 0), coloursPerCell_(std::clamp(coloursPerCell, 0, 4))
    {
        // Rows above a smaller picture show black, unless every cell starts with the same colour:
        // then that colour is the one register they all need.
        background_ = place_.topMargin > 0 && !sharedFirstColour() ? 0 : nibble(analysis_.cell(0).colours[0]);
        if (glyphs) {
            glyphs_ = characterGlyphs(source.work, *glyphs, analysis_, source.palette, glyphCount(), multicolour_);
            background_ = glyphs_.shared[0];
        }
    }

    // Cluster numbers when the characters come from the font, else the cells' colours.
    void matrix(Bytes& out, bool clusters) const
    {
        const int f = shift_;
        eachScreenCell([&](int k) {
            if (k < 0)
                return out.push_back(0);
            const CellStats& cell = analysis_.cell(k);
            const uint8_t* c = cell.colours;
            if (clusters)
                out.push_back(uint8_t(cell.cluster));
            else if (multicolour_)
                out.push_back(uint8_t(nibble(c[1 - f]) << 4 | nibble(c[2 - f])));
            else
                out.push_back(uint8_t(nibble(c[1]) << 4 | nibble(c[0])));
        });
    }

    void matrixTail(Bytes& out) const
    {
        out.insert(out.end(), kMatrixTailBackgroundBytes, background_);
        for (uint8_t pointer = 56; pointer < 64; ++pointer)
            out.push_back(pointer);
    }

    void colourRam(Bytes& out) const
    {
        eachScreenCell([&](int k) {
            if (k < 0)
                return out.push_back(0);
            const uint8_t* c = analysis_.cell(k).colours;
            if (ownGlyphs())
                out.push_back(glyphs_.cellColour[size_t(k)]);
            else
                out.push_back(multicolour_ ? nibble(c[3 - shift_]) : nibble(c[1]));
        });
    }

    // Byte d: the background of screen row d + 1, from the leftmost cell of that row.
    void colourRamTail(Bytes& out) const
    {
        for (int d = 0; d < kTailBytes; ++d) {
            const int row = d - place_.topMargin + 1;
            if (row < 0 || row >= place_.rows)
                out.push_back(0);
            else
                out.push_back(ownGlyphs() ? background_ : nibble(analysis_.cell(0, row).colours[0]));
        }
    }

    void background(Bytes& out) const { out.push_back(background_); }

    // The two colours multicolour characters share ($D022, $D023): the cells' second and third
    // (first and second with three colours a cell); zero for hires cells.
    void sharedColours(Bytes& out) const
    {
        const uint8_t* c = analysis_.cell(0).colours;
        const bool own = ownGlyphs();
        out.push_back(!multicolour_ ? 0 : own ? glyphs_.shared[1] : nibble(c[1 - shift_]));
        out.push_back(!multicolour_ ? 0 : own ? glyphs_.shared[2] : nibble(c[2 - shift_]));
    }

    void bitmap(Bytes& out) const
    {
        eachScreenCell([&](int k) {
            if (k < 0)
                out.insert(out.end(), 8, 0xFF);
            else
                cellBytes(out, source_.work, k);
        });
    }

    // One glyph per grid cell, at most 256; padTo fills with zero bytes up to that length.
    void font(Bytes& out, const CYuvImage& image, size_t padTo) const
    {
        const size_t start = out.size();
        const int glyphs = glyphCount();
        for (int k = 0; k < glyphs; ++k) {
            if (ownGlyphs())
                out.insert(out.end(), glyphs_.glyph(k), glyphs_.glyph(k) + 8);
            else
                cellBytes(out, image, k);
        }
        if (out.size() - start < padTo)
            out.insert(out.end(), padTo - (out.size() - start), 0);
    }

private:
    int glyphCount() const { return std::min(analysis_.cellCount(), kMaxGlyphs); }
    bool ownGlyphs() const { return !glyphs_.rows.empty(); }

    // Calls visit with the grid cell of each screen cell, row by row, or -1 outside the picture.
    template <typename Visit>
    void eachScreenCell(Visit visit) const
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                visit(place_.inside(c, r) ? place_.cellAt(c, r) : -1);
    }

    // Eight bytes, one per pixel row: each pixel's position in the cell's colour list (-1 when
    // absent), raised by the shift, packed from the left in 8-bit arithmetic.
    void cellBytes(Bytes& out, const CYuvImage& image, int k) const
    {
        const int cellW = analysis_.cellW;
        const int x0 = (k % place_.columns) * cellW;
        const int y0 = (k / place_.columns) * analysis_.cellH;
        const int bits = multicolour_ ? 2 : 1;
        const uint8_t* list = analysis_.cell(k).colours;
        const uint8_t* table = source_.palette.table;
        for (int y = y0; y < y0 + 8; ++y) {
            uint8_t byte = 0;
            for (int x = x0; x < x0 + cellW; ++x) {
                const int p = listPosition(list, coloursPerCell_, chipColourAt(image, image.index(x, y), table));
                byte = uint8_t((byte << bits) + shift_ + p);
            }
            out.push_back(byte);
        }
    }

    const Vic2Source& source_;
    const CAnalysisData& analysis_;
    ScreenPlacement place_;
    bool multicolour_;
    int shift_;            // 1 with three colours a cell: bit pair 00 stays unused
    int coloursPerCell_;
    uint8_t background_ = 0;
    CharacterGlyphs glyphs_;   // empty unless the glyphs carry their own colours

    bool sharedFirstColour() const
    {
        const uint8_t first = analysis_.cell(0).colours[0];
        for (int k = 1; k < analysis_.cellCount(); ++k)
            if (analysis_.cell(k).colours[0] != first)
                return false;
        return true;
    }
};

// The longest layout, Graphic 3, and a load address.
constexpr size_t kLongestFile = 2 + 2 * (kScreenCells + kTailBytes) + kBitmapBytes;

} // namespace

namespace {

WriteRefusal refusal(const Vic2Source& source, const LayoutDescriptor* layout)
{
    const CAnalysisData& analysis = source.analysis;
    if (!layout || layout->vic2Sections.empty())
        return WriteRefusal::OtherFamily;
    if (analysis.cellCount() <= 0 || analysis.cellH != 8 || (analysis.cellW != 4 && analysis.cellW != 8))
        return WriteRefusal::CellShape;
    if (!source.palette.table)
        return WriteRefusal::NoColourTable;
    if (!covers(source.work, analysis))
        return WriteRefusal::ImageShort;
    const bool takesFont = layout->glyphsFromFont || (layout->fontWhenHires && analysis.cellW == 8);
    if (source.font.valid && takesFont && !covers(source.font, analysis))
        return WriteRefusal::FontShort;
    return WriteRefusal::None;
}

} // namespace

LayoutFile writeVic2(const Vic2Source& source, const SaveSettings& settings)
{
    const LayoutDescriptor* descriptor = findLayout(settings.saveType);
    if (const WriteRefusal why = refusal(source, descriptor); why != WriteRefusal::None)
        return {{}, why};
    // Only the layouts built on characters take the font; the others show the work image.
    const bool fontExists = source.font.valid != 0;
    const bool glyphsFromFont = fontExists && descriptor->glyphsFromFont;
    const bool clusters = fontExists && descriptor->matrixOfClusters;
    const CYuvImage& glyphs = glyphsFromFont ? source.font : source.work;

    // Characters carry their own colours; the hires colour RAM alone goes with their font.
    const bool colouredGlyphs =
        fontExists && (descriptor->glyphsFromFont || (descriptor->fontWhenHires && source.analysis.cellW == 8));
    const Vic2Layout layout(source, settings.coloursPerCell, colouredGlyphs ? &source.font : nullptr);
    LayoutFile file;
    Bytes& out = file.bytes;
    out.reserve(kLongestFile);
    if (hasLoadAddress(settings.loadAddress)) {
        out.push_back(uint8_t(settings.loadAddress));
        out.push_back(uint8_t(settings.loadAddress >> 8));
    }
    const std::span<const Section> parts = descriptor->vic2Sections;
    for (size_t i = 0; i < parts.size(); ++i) {
        switch (parts[i]) {
        case Section::Matrix: layout.matrix(out, clusters); break;
        case Section::MatrixTail: layout.matrixTail(out); break;
        case Section::ColourRam: layout.colourRam(out); break;
        case Section::ColourRamTail: layout.colourRamTail(out); break;
        case Section::Bitmap: layout.bitmap(out); break;
        case Section::Font: layout.font(out, glyphs, i + 1 < parts.size() ? kFontBlockBytes : 0); break;
        case Section::Background: layout.background(out); break;
        case Section::SharedColours: layout.sharedColours(out); break;
        case Section::BitmapPad: out.insert(out.end(), size_t(kBitmapPadBytes), uint8_t(0)); break;
        }
    }
    return file;
}
