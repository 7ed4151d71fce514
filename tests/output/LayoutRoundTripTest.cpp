#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "chips/LineColours.h"
#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/Layouts.h"
#include "output/OtherCells.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"
#include "palette/ChipPalette.h"

namespace {

// Cells as a layout's defaults make them, every cell with the same colour list (so colours kept
// for the whole screen agree with each cell's) and the font image the work image itself, cell k
// its own glyph: whatever a file shows, from its bitmap or its characters, is the work image.
struct Cells {
    ChipPalettes palettes;
    VideoChip chip = VideoChip::VIC2;
    CAnalysisData analysis;
    CYuvImage work;
    CYuvImage font;
    int coloursPerCell = 2;

    const ChipPalette& palette() const { return palettes[chip]; }
};

std::unique_ptr<Cells> cellsFor(const LayoutDescriptor& layout, int cols, int rows)
{
    auto p = std::make_unique<Cells>();
    const LayoutDefaults& d = layout.defaults;
    p->chip = VideoChip(d.chip);
    const int cellW = d.cellW ? d.cellW : 8, cellH = d.cellH ? d.cellH : 8;
    p->coloursPerCell = d.colours;
    EXPECT_TRUE(p->palettes.load(p->chip));
    EXPECT_TRUE(p->analysis.Allocate(cols, rows, cellW, cellH));
    p->analysis.state = AnalysisColourLimited;
    const int w = cols * cellW, h = rows * cellH;
    EXPECT_TRUE(p->work.Allocate(w, h) && p->font.Allocate(w, h));
    p->work.valid = 1;
    p->font.valid = layout.keepsFont ? 1 : 0;
    for (int k = 0; k < cols * rows; ++k) {
        CellStats& cell = p->analysis.cell(k);
        std::fill(cell.colours, cell.colours + 4, 0xFF);
        for (int i = 0; i < p->coloursPerCell; ++i)
            cell.colours[i] = uint8_t(5 * i);   // black first: the border a centred screen shows
        cell.cluster = uint16_t(k);
        // The columns of line-by-line layouts that show no colours of their own hold what they show.
        uint8_t bug[4];
        if (const int n = fliBugColours(LineMode(d.lineMode), FliBug::Use, k % cols, cols, 0, bug); n > 0)
            for (int i = 0; i < p->coloursPerCell; ++i)
                cell.colours[i] = bug[i % n];
    }
    const ChipPalette& palette = p->palette();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const CellStats& cell = p->analysis.cell(x / cellW, y / cellH);
            const ChipColor& c = palette.colours[cell.colours[(x * 3 + y * 5 + x * y) % p->coloursPerCell]];
            for (CYuvImage* image : {&p->work, &p->font}) {
                const int i = image->index(x, y);
                image->yPlane[i] = c.y;
                image->uPlane[i] = c.u;
                image->vPlane[i] = c.v;
            }
        }
    return p;
}

// Every registered Commodore layout writes its defaults' cells, and what its decoder reads back
// is them: the picture a whole image shows, or the sections of a part alone.
TEST(LayoutRoundTrip, EveryLayoutsDecoderReadsWhatItsWriterWrote)
{
    for (const LayoutDescriptor* l : layouts()) {
        if (!l->write)
            continue;
        SCOPED_TRACE(l->formatName);
        // Fewer cells than glyphs: each cell its own character; the line-by-line layouts fill the screen.
        const bool lines = !l->fliSections.empty();
        const int cols = lines ? l->defaults.columns : 16, rows = lines ? l->defaults.rows : 12;
        const auto p = cellsFor(*l, cols, rows);
        SaveSettings settings;
        settings.saveType = l->type;
        settings.coloursPerCell = p->coloursPerCell;
        settings.loadAddress = l->dialogAddress;
        settings.includeHeader = 1;
        const LayoutFile file = l->write(CbmSource{p->work, p->analysis, p->font, p->palette()}, settings);
        ASSERT_TRUE(file) << refusalText(file.refusal);
        ASSERT_FALSE(file.bytes.empty());
        EXPECT_EQ(file.bytes[0] | file.bytes[1] << 8, l->dialogAddress);
        if (l->showsPicture) {
            CYuvImage shown;
            ASSERT_TRUE(filePicture(file.bytes, FileLayout{l->type, true, l->hasHeader}, p->palette(), p->analysis,
                                    shown));
            EXPECT_EQ(cellsShownOtherwise(shown, p->work, p->analysis), 0);
        } else if (l->family == LayoutFamily::Vic2) {
            EXPECT_TRUE(splitVic2(file.bytes, l->type, true));
        } else {
            const VdcGrid grid{cols, rows, p->analysis.cellW, p->analysis.cellH};
            EXPECT_TRUE(splitVdc(file.bytes, l->type, true, l->hasHeader, grid));
        }
    }
}

} // namespace
