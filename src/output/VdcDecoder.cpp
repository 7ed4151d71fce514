#include "output/VdcDecoder.h"

#include "output/ByteReader.h"

using namespace vdc;

VdcGrid vdcScreenOf(SaveType saveType, const VdcGrid& grid)
{
    return usesScreen(saveType) ? VdcGrid{kColumns, kRows, kScreenCellSize, kScreenCellSize} : grid;
}

std::optional<VdcParts> splitVdc(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress,
                                 bool withHeader, const VdcGrid& grid)
{
    const std::span<const Section> order = sections(saveType);
    const VdcGrid screen = vdcScreenOf(saveType, grid);
    if (order.empty() || screen.columns <= 0 || screen.rows <= 0 || screen.cellH <= 0)
        return std::nullopt;
    const size_t cells = size_t(screen.columns) * size_t(screen.rows);
    ByteReader in(file, withLoadAddress ? 2 : 0);
    VdcParts parts;
    for (const Section part : order) {
        switch (part) {
        case Section::Header:
            if (withHeader)
                if (const uint8_t* h = in.take(kHeaderBytes))
                    parts.header = readHeader(h);
            break;
        case Section::Bitmap: parts.bitmap = in.take(cells * size_t(screen.cellH)); break;
        case Section::BitmapPad: in.take(kBitmapPadBytes); break;
        case Section::ColourByte:
            if (const uint8_t* b = in.take(1))
                parts.colourByte = *b;
            break;
        case Section::Matrix: parts.matrix = in.take(cells); break;
        case Section::MatrixTail: parts.matrixTail = in.take(kScreenTailBytes); break;
        case Section::Attributes: parts.attributes = in.take(cells); break;
        case Section::AttributesTail: in.take(kScreenTailBytes); break;
        case Section::Fonts:
            parts.glyphs = in.left() / kGlyphBytes;
            parts.fonts = in.take(parts.glyphs * kGlyphBytes);
            break;
        }
    }
    if (in.failed())
        return std::nullopt;
    return parts;
}

std::optional<VdcScreen> decodeVdc(const VdcParts& parts, const VdcGrid& screen)
{
    const bool bitmapMode = parts.bitmap != nullptr;
    if (bitmapMode ? !parts.attributes && parts.colourByte < 0 : !parts.fonts || !parts.matrix || !parts.attributes)
        return std::nullopt;
    if (screen.columns <= 0 || screen.rows <= 0 || screen.cellW < 1 || screen.cellW > kMaxCellWidth ||
        screen.cellH < 1 || (!bitmapMode && screen.cellH > kGlyphBytes))
        return std::nullopt;

    const uint8_t background = uint8_t((parts.matrixTail ? parts.matrixTail[0] : parts.background) & 15);
    const int cellW = screen.cellW, cellH = screen.cellH;
    VdcScreen out;
    out.width = screen.columns * cellW;
    out.height = screen.rows * cellH;
    out.colours.assign(size_t(out.width) * size_t(out.height), 0);
    for (int r = 0; r < screen.rows; ++r)
        for (int c = 0; c < screen.columns; ++c) {
            const size_t cell = size_t(r) * size_t(screen.columns) + size_t(c);
            uint8_t pens[2];
            const uint8_t* glyph = nullptr;
            if (bitmapMode) {
                const uint8_t both = parts.attributes ? parts.attributes[cell] : uint8_t(parts.colourByte);
                pens[0] = parts.attributes ? both >> 4 : both & 15;
                pens[1] = parts.attributes ? both & 15 : both >> 4;
            } else {
                const uint8_t a = parts.attributes[cell];
                pens[0] = background;
                pens[1] = a & 15;
                const size_t g = size_t(parts.matrix[cell]) + (a & 0x80 ? 256 : 0);
                if (g < parts.glyphs)
                    glyph = parts.fonts + g * kGlyphBytes;
            }
            for (int y = 0; y < cellH; ++y) {
                uint8_t byte = 0;
                if (bitmapMode)
                    byte = parts.bitmap[(size_t(r) * size_t(cellH) + size_t(y)) * size_t(screen.columns) + size_t(c)];
                else if (glyph)
                    byte = glyph[y];
                uint8_t* row = &out.colours[size_t(r * cellH + y) * size_t(out.width) + size_t(c * cellW)];
                for (int x = 0; x < cellW; ++x)
                    row[x] = pens[(byte >> (cellW - 1 - x)) & 1];
            }
        }
    return out;
}
