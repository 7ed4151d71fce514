#include "output/FliFile.h"

#include <algorithm>

#include "chips/LineColours.h"
#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/ByteReader.h"
#include "output/CellPixels.h"
#include "palette/ChipPalette.h"

using namespace fli;
using Bytes = std::vector<uint8_t>;

namespace {

bool holds(std::span<const Section> sections, Section section)
{
    return std::find(sections.begin(), sections.end(), section) != sections.end();
}

size_t sectionBytes(Section section)
{
    switch (section) {
    case Section::LineBackgrounds: return kLineBackgroundBytes;
    case Section::ColourRam: return kColourRamBytes;
    case Section::Screens: return kScreens * kScreenBytes;
    case Section::Bitmap: return kBitmapBytes;
    }
    return 0;
}

// The pens of the cell at (col, line): bit pairs 00, 01, 10, 11 in multicolour, bits 0 and 1 in
// hires, as the display reads them from the bytes written.
struct LinePens {
    uint8_t pen[4];
};
LinePens pensOf(bool multicolour, int col, uint8_t background, uint8_t screen, uint8_t colourRam)
{
    if (col < linemode::kBugColumns) {
        screen = linemode::kBugScreenColour << 4 | linemode::kBugScreenColour;
        colourRam = linemode::kBugColourRam;
    }
    if (multicolour)
        return {{background, uint8_t(screen >> 4), uint8_t(screen & 15), uint8_t(colourRam & 15)}};
    return {{uint8_t(screen & 15), uint8_t(screen >> 4), 0, 0}};
}

class FliLayout {
public:
    FliLayout(const CbmSource& source, bool multicolour)
        : source_(source), grid_(source.analysis), multicolour_(multicolour)
    {
    }

    // Each line's background: the first colour of its leftmost cell.
    uint8_t background(int line) const { return multicolour_ ? nibble(grid_.cell(0, line).colours[0]) : 0; }

    // The colour RAM of a character: the last colour of the first of its rows that has four.
    uint8_t colourRam(int col, int row) const
    {
        for (int k = 0; k < kScreens; ++k) {
            const uint8_t* c = grid_.cell(col, row * 8 + k).colours;
            if (c[3] != 0xFF)
                return nibble(c[3]);
        }
        return 0;
    }

    uint8_t screen(int col, int line) const
    {
        const uint8_t* c = grid_.cell(col, line).colours;
        const auto colour = [](uint8_t v) { return v == 0xFF ? 0 : nibble(v); };
        if (multicolour_)
            return uint8_t(colour(c[1]) << 4 | colour(c[2]));
        return uint8_t(colour(c[1]) << 4 | colour(c[0]));
    }

    void lineBackgrounds(Bytes& out, uint8_t fill) const
    {
        for (size_t y = 0; y < kLineBackgroundBytes; ++y)
            out.push_back(int(y) < kLines ? background(int(y)) : fill);
    }

    void colourRamSection(Bytes& out) const
    {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                out.push_back(multicolour_ ? colourRam(c, r) : 0);
        out.insert(out.end(), kColourRamBytes - size_t(kRows * kColumns), 0);
    }

    void screens(Bytes& out) const
    {
        for (int k = 0; k < kScreens; ++k) {
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    out.push_back(screen(c, r * 8 + k));
            out.insert(out.end(), kScreenBytes - size_t(kRows * kColumns), 0);
        }
    }

    // Each pixel as the first pen that shows its colour; one no pen shows takes the first.
    void bitmap(Bytes& out, bool backgroundKept) const
    {
        const uint8_t* table = source_.palette.table;
        const int cellW = multicolour_ ? 4 : 8, bits = multicolour_ ? 2 : 1, pens = multicolour_ ? 4 : 2;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                for (int k = 0; k < 8; ++k) {
                    const int line = r * 8 + k;
                    const LinePens p = pensOf(multicolour_, c, backgroundKept ? background(line) : 0,
                                              screen(c, line), colourRam(c, r));
                    uint8_t byte = 0;
                    for (int x = c * cellW; x < (c + 1) * cellW; ++x) {
                        const uint8_t colour = chipColourAt(source_.work, source_.work.index(x, line), table);
                        int bitsOf = 0;
                        while (bitsOf < pens && p.pen[bitsOf] != colour)
                            ++bitsOf;
                        byte = uint8_t(byte << bits | (bitsOf < pens ? bitsOf : 0));
                    }
                    out.push_back(byte);
                }
    }

private:
    const CbmSource& source_;
    const CAnalysisData& grid_;
    bool multicolour_;
};

WriteRefusal refusal(const CbmSource& source, const LayoutDescriptor* layout)
{
    if (!layout || layout->fliSections.empty())
        return WriteRefusal::OtherFamily;
    const CAnalysisData& grid = source.analysis;
    const bool multicolour = holds(layout->fliSections, Section::ColourRam);
    if (grid.cellCount() <= 0 || grid.cellH != 1 || grid.cellW != (multicolour ? 4 : 8))
        return WriteRefusal::CellShape;
    if (grid.cols() != kColumns || grid.rows() != kLines)
        return WriteRefusal::ScreenShape;
    if (!source.palette.table)
        return WriteRefusal::NoColourTable;
    if (!covers(source.work, grid))
        return WriteRefusal::ImageShort;
    return WriteRefusal::None;
}

} // namespace

size_t fli::fileBytes(std::span<const Section> sections)
{
    size_t n = 0;
    for (const Section s : sections)
        n += sectionBytes(s);
    return n;
}

LayoutFile writeFli(const CbmSource& source, const SaveSettings& settings)
{
    const LayoutDescriptor* descriptor = findLayout(settings.saveType);
    if (const WriteRefusal why = refusal(source, descriptor); why != WriteRefusal::None)
        return {{}, why};
    const std::span<const Section> parts = descriptor->fliSections;
    const bool multicolour = holds(parts, Section::ColourRam);
    // Without a table of backgrounds the display shows black behind bit pair 00.
    const bool backgroundKept = holds(parts, Section::LineBackgrounds);
    const FliLayout layout(source, multicolour);
    LayoutFile file;
    Bytes& out = file.bytes;
    out.reserve(2 + fileBytes(parts));
    if (settings.loadAddress >= 0 && settings.loadAddress < 0x10000) {
        out.push_back(uint8_t(settings.loadAddress));
        out.push_back(uint8_t(settings.loadAddress >> 8));
    }
    for (const Section s : parts) {
        switch (s) {
        case Section::LineBackgrounds: layout.lineBackgrounds(out, layout.background(kLines - 1)); break;
        case Section::ColourRam: layout.colourRamSection(out); break;
        case Section::Screens: layout.screens(out); break;
        case Section::Bitmap: layout.bitmap(out, backgroundKept); break;
        }
    }
    return file;
}

std::optional<FliParts> splitFli(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    if (!layout || layout->fliSections.empty())
        return std::nullopt;
    ByteReader in(file, withLoadAddress ? 2 : 0);
    FliParts parts;
    for (const Section s : layout->fliSections) {
        const uint8_t* bytes = in.take(sectionBytes(s));
        switch (s) {
        case Section::LineBackgrounds: parts.lineBackgrounds = bytes; break;
        case Section::ColourRam: parts.colourRam = bytes; break;
        case Section::Screens: parts.screens = bytes; break;
        case Section::Bitmap: parts.bitmap = bytes; break;
        }
    }
    if (in.failed())
        return std::nullopt;
    return parts;
}

std::optional<Vic2Screen> decodeFli(const FliParts& parts)
{
    if (!parts.screens || !parts.bitmap)
        return std::nullopt;
    const bool multicolour = parts.colourRam != nullptr;
    const int bits = multicolour ? 2 : 1, perByte = 8 / bits;
    Vic2Screen screen;
    screen.width = kColumns * perByte;
    screen.height = kLines;
    screen.colours.assign(size_t(screen.width) * size_t(screen.height), 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int cell = r * kColumns + c;
            const uint8_t ram = multicolour ? parts.colourRam[cell] : 0;
            for (int k = 0; k < 8; ++k) {
                const int line = r * 8 + k;
                const uint8_t background = parts.lineBackgrounds ? parts.lineBackgrounds[line] & 15 : 0;
                const LinePens p = pensOf(multicolour, c, background, parts.screens[size_t(k) * kScreenBytes + size_t(cell)], ram);
                uint8_t byte = parts.bitmap[size_t(cell) * 8 + size_t(k)];
                uint8_t* row = &screen.colours[size_t(line) * size_t(screen.width) + size_t(c * perByte)];
                for (int x = 0; x < perByte; ++x, byte = uint8_t(byte << bits))
                    row[x] = p.pen[byte >> (8 - bits)];
            }
        }
    return screen;
}
