#include "output/VdcWriter.h"

#include <algorithm>

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/CellPixels.h"
#include "output/GlyphColours.h"
#include "output/Vic2Writer.h"
#include "palette/ChipPalette.h"

namespace vdc {

bool usesScreen(SaveType saveType)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout && layout->usesScreen;
}

ScreenPlacement placeOnScreen(SaveType saveType, int columns, int rows)
{
    if (!usesScreen(saveType))
        return {{0, 0, columns, rows}, columns, rows};
    return {{std::max(0, 13 - (rows + 1) / 2), std::max(0, 40 - columns / 2), columns, rows}, kColumns, kRows};
}

std::span<const Section> sections(SaveType saveType)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout ? layout->vdcSections : std::span<const Section>{};
}

bool hasHeader(SaveType saveType)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout && !layout->vdcSections.empty() && layout->hasHeader;
}

namespace {
void put16(std::vector<uint8_t>& out, unsigned value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
} // namespace

void putHeader(const Header& h, std::vector<uint8_t>& out)
{
    out.push_back(h.content);
    put16(out, h.width);
    put16(out, h.height);
    out.push_back(h.cellW);
    out.push_back(h.cellH);
    out.push_back(0);
    put16(out, h.bitmapOffset);
    put16(out, h.attributesOffset);
    out.push_back(h.zeroColour);
    out.push_back(h.oneColour);
    put16(out, 0);
}

Header readHeader(const uint8_t* b)
{
    return {b[0], read16(b + 1), read16(b + 3), b[5], b[6], read16(b + 8), read16(b + 10), b[12], b[13]};
}

} // namespace vdc

namespace {

using namespace vdc;
using Bytes = std::vector<uint8_t>;

class VdcLayout {
public:
    VdcLayout(const VdcSource& source, const LayoutDescriptor& layout, int coloursPerCell)
        : source_(source), analysis_(source.analysis), layout_(layout),
          place_(placeOnScreen(layout.type, analysis_.cols(), analysis_.rows())),
          coloursPerCell_(std::clamp(coloursPerCell, 0, 4))
    {
        if (has(Section::Fonts))
            glyphs_ = characterGlyphs(source.work, source.font, analysis_, source.palette, glyphCount(), false);
    }

    bool has(Section part) const
    {
        return std::find(layout_.vdcSections.begin(), layout_.vdcSections.end(), part) != layout_.vdcSections.end();
    }

    // What the header says follows from the sections: a bitmap, attributes, or both.
    Header header() const
    {
        const bool screen = layout_.usesScreen;
        const int height = analysis_.rows() * analysis_.cellH;
        Header h;
        h.width = uint16_t(screen ? kColumns * kScreenCellSize : analysis_.cols() * analysis_.cellW);
        h.height = uint16_t(screen ? kRows * kScreenCellSize : height);
        h.cellW = uint8_t(analysis_.cellW);
        h.cellH = uint8_t(analysis_.cellH);
        const bool bitmap = has(Section::Bitmap);
        const bool attributes = has(Section::Attributes);
        h.content = bitmap && attributes ? HeaderBitmapAndAttributes : bitmap ? HeaderBitmap : HeaderAttributes;
        h.bitmapOffset = bitmap ? kHeaderBytes : 0;
        if (attributes) {
            const int bitmapBytes = bitmap ? place_.screenRows * analysis_.cellH * place_.screenColumns : 0;
            h.attributesOffset = uint16_t(kHeaderBytes + bitmapBytes + (has(Section::BitmapPad) ? kBitmapPadBytes : 0));
        }
        if (has(Section::ColourByte)) {
            const uint8_t* c = analysis_.cell(0).colours;
            h.zeroColour = nibble(c[0]);
            h.oneColour = nibble(c[1]);
        }
        return h;
    }

    void bitmap(Bytes& out) const
    {
        const int cellH = analysis_.cellH;
        for (int y = 0; y < place_.screenRows * cellH; ++y)
            for (int c = 0; c < place_.screenColumns; ++c) {
                const int r = y / cellH;
                out.push_back(place_.inside(c, r) ? rowByte(source_.work, place_.cellAt(c, r), y % cellH) : 0xFF);
            }
    }

    void colourByte(Bytes& out) const
    {
        const uint8_t* c = analysis_.cell(0).colours;
        out.push_back(uint8_t(nibble(c[1]) << 4 | nibble(c[0])));
    }

    void matrix(Bytes& out) const
    {
        eachScreenCell([&](int k) { out.push_back(k < 0 ? 0xFF : uint8_t(analysis_.cell(k).cluster)); });
    }

    void matrixTail(Bytes& out) const
    {
        uint8_t background = place_.topMargin > 0 ? 0 : nibble(analysis_.cell(0).colours[0]);
        if (has(Section::Fonts))
            background = glyphs_.shared[0];
        out.insert(out.end(), kScreenTailBytes, background);
    }

    // Character mode (attributes beside fonts) keeps the background in a register and takes the
    // character set from bit 7.
    void attributes(Bytes& out) const
    {
        const bool characters = has(Section::Fonts);
        eachScreenCell([&](int k) {
            if (k < 0)
                return out.push_back(0);
            const CellStats& cell = analysis_.cell(k);
            const uint8_t* c = cell.colours;
            if (characters)
                out.push_back(uint8_t(glyphs_.cellColour[size_t(k)] | (cell.cluster > 255 ? 0x80 : 0)));
            else
                out.push_back(uint8_t(c[0] << 4 | nibble(c[1])));
        });
    }

    // One 16-byte glyph per grid cell, at most 512.
    void fonts(Bytes& out) const
    {
        const int glyphs = glyphCount();
        const int cellH = analysis_.cellH;
        for (int k = 0; k < glyphs; ++k) {
            out.insert(out.end(), glyphs_.glyph(k), glyphs_.glyph(k) + cellH);
            out.insert(out.end(), size_t(kGlyphBytes - cellH), 0);
        }
    }

private:
    int glyphCount() const { return std::min(analysis_.cellCount(), kMaxGlyphs); }

    // Calls visit with the grid cell of each screen cell, row by row, or -1 outside the picture.
    template <typename Visit>
    void eachScreenCell(Visit visit) const
    {
        for (int r = 0; r < place_.screenRows; ++r)
            for (int c = 0; c < place_.screenColumns; ++c)
                visit(place_.inside(c, r) ? place_.cellAt(c, r) : -1);
    }

    // Pixel row y of cell k: each pixel's position in the cell's colour list (-1 when absent),
    // packed from the left in 8-bit arithmetic.
    uint8_t rowByte(const CYuvImage& image, int k, int y) const
    {
        const int cellW = analysis_.cellW;
        const int x0 = (k % place_.columns) * cellW;
        const int row = (k / place_.columns) * analysis_.cellH + y;
        const uint8_t* list = analysis_.cell(k).colours;
        uint8_t byte = 0;
        for (int x = x0; x < x0 + cellW; ++x)
            byte = uint8_t((byte << 1) + listPosition(list, coloursPerCell_, chipColourAt(image, image.index(x, row), source_.palette.table)));
        return byte;
    }

    const VdcSource& source_;
    const CAnalysisData& analysis_;
    const LayoutDescriptor& layout_;
    ScreenPlacement place_;
    int coloursPerCell_;
    CharacterGlyphs glyphs_;   // the fonts, when the layout has them
};

bool takesFonts(const LayoutDescriptor& layout)
{
    const std::span<const Section> parts = layout.vdcSections;
    return std::find(parts.begin(), parts.end(), Section::Fonts) != parts.end();
}

WriteRefusal refusal(const VdcSource& source, const LayoutDescriptor* layout)
{
    const CAnalysisData& analysis = source.analysis;
    if (!layout || layout->vdcSections.empty())
        return WriteRefusal::OtherFamily;
    if (analysis.cellCount() <= 0 || analysis.cellW < 1 || analysis.cellW > kMaxCellWidth || analysis.cellH < 1)
        return WriteRefusal::CellShape;
    if (!source.palette.table)
        return WriteRefusal::NoColourTable;
    if (!covers(source.work, analysis))
        return WriteRefusal::ImageShort;
    if (layout->usesScreen && (analysis.cellW != kScreenCellSize || analysis.cellH != kScreenCellSize ||
                               analysis.cols() > kColumns || analysis.rows() > kRows))
        return WriteRefusal::ScreenShape;
    if (takesFonts(*layout) && analysis.cellH > kGlyphBytes)
        return WriteRefusal::CellShape;
    if (takesFonts(*layout) && !covers(source.font, analysis))
        return WriteRefusal::FontShort;
    return WriteRefusal::None;
}

} // namespace

LayoutFile writeVdc(const VdcSource& source, const SaveSettings& settings)
{
    const LayoutDescriptor* descriptor = findLayout(settings.saveType);
    if (const WriteRefusal why = refusal(source, descriptor); why != WriteRefusal::None)
        return {{}, why};

    const VdcLayout layout(source, *descriptor, settings.coloursPerCell);
    LayoutFile file;
    Bytes& out = file.bytes;
    out.reserve(2 + kHeaderBytes + kScreenBitmapBytes + kBitmapPadBytes + kScreenCells);
    if (vic2::hasLoadAddress(settings.loadAddress))
        put16(out, unsigned(settings.loadAddress));
    for (const Section part : descriptor->vdcSections) {
        switch (part) {
        case Section::Header:
            if (settings.includeHeader)
                putHeader(layout.header(), out);
            break;
        case Section::Bitmap: layout.bitmap(out); break;
        case Section::BitmapPad: out.insert(out.end(), kBitmapPadBytes, 0); break;
        case Section::ColourByte: layout.colourByte(out); break;
        case Section::Matrix: layout.matrix(out); break;
        case Section::MatrixTail: layout.matrixTail(out); break;
        case Section::Attributes: layout.attributes(out); break;
        case Section::AttributesTail: out.insert(out.end(), kScreenTailBytes, 0); break;
        case Section::Fonts: layout.fonts(out); break;
        }
    }
    return file;
}
