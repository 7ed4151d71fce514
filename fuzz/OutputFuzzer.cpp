// The writers of every layout with settings, grids, colour lists, pixels and fonts the input
// makes, and what reads their files back: the decoders, the other-colours warning and the
// quality report, on the file written and on the input's own bytes taken for one.
//
// The first bytes are the settings; the rest paint the pixels and fill the colour lists,
// cycled as far as the grid needs them, and are the hostile file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/Layouts.h"
#include "output/OtherCells.h"
#include "output/RasterWriter.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"
#include "palette/ChipPalette.h"
#include "workspace/Document.h"
#include "workspace/FileQuality.h"

namespace {

// Grids up to this many cells: beyond, the writers only repeat their loops.
constexpr int kMaxCells = 256;

constexpr VideoChip kChips[] = {VideoChip::TED, VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2};

struct State {
    ChipPalettes palettes;   // with their nearest-colour tables, as a save finds them
    Document doc;
    CAnalysisData analysis;
    CYuvImage picture, font;
    std::string folderPath, rasterPath;   // a folder of its own for the raster files
    State()
    {
        for (const VideoChip chip : kChips)
            if (!palettes.load(chip))
                std::abort();
        char folder[] = "/tmp/pictavorn-fuzz-output-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        folderPath = folder;
        rasterPath = folderPath + "/out";
    }
    ~State()
    {
        ::unlink(rasterPath.c_str());
        ::rmdir(folderPath.c_str());
    }
};

// The bytes that paint: the input's rest, cycled; zeros when there is none.
class Paint {
public:
    Paint(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next()
    {
        if (!size_)
            return 0;
        const uint8_t b = data_[at_];
        at_ = at_ + 1 < size_ ? at_ + 1 : 0;
        return b;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void paintCell(CYuvImage& image, int cx, int cy, int cellW, int cellH, const ChipPalette& palette,
               const uint8_t* list, int listSize, Paint& paint)
{
    for (int y = cy * cellH; y < (cy + 1) * cellH; ++y)
        for (int x = cx * cellW; x < (cx + 1) * cellW; ++x) {
            const uint8_t b = paint.next();
            // Mostly the cell's own colours; now and then any colour of the chip.
            const int c = b >= 0xF0 || listSize == 0 ? b % palette.count : list[b % listSize];
            const ChipColor& colour = palette.colours[c];
            const int i = image.index(x, y);
            image.yPlane[i] = colour.y;
            image.uPlane[i] = colour.u;
            image.vPlane[i] = colour.v;
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static State state;
    static std::vector<const LayoutDescriptor*> all(layouts().begin(), layouts().end());
    InputBytes in(data, size);
    const LayoutDescriptor& layout = *all[in.next() % all.size()];
    const uint8_t shape = in.next();
    const VideoChip chip = shape & 0x80 ? VideoChip(layout.defaults.chip >= 0 ? layout.defaults.chip : 0)
                                        : kChips[shape & 3];
    // The layout's own cells, or any of 1..8 x 1..16.
    int cellW = 1 + (in.next() & 7), cellH = 1 + (in.next() & 15);
    if (shape & 0x40) {
        cellW = layout.defaults.cellW ? layout.defaults.cellW : 8;
        cellH = layout.defaults.cellH ? layout.defaults.cellH : 8;
    }
    int cols = 1 + in.next() % 96, rows = 1 + in.next() % 32;   // the VDC screen is 80 x 25
    // The line-by-line layouts take the whole screen of pixel rows, or nothing.
    if (shape & 0x40 && !layout.fliSections.empty())
        cols = layout.defaults.columns, rows = layout.defaults.rows;
    if (cols * rows > kMaxCells)
        rows = kMaxCells / cols;
    SaveSettings settings;
    settings.saveType = layout.type;
    settings.coloursPerCell = in.next() % 5;
    const uint8_t addressLow = in.next(), addressHigh = in.next();
    const uint8_t flags = in.next();
    settings.loadAddress = flags & 1 ? -1 : addressLow | addressHigh << 8;
    settings.includeHeader = (flags >> 1) & 1;
    const bool fontValid = flags & 4;
    const bool fontIsWork = flags & 8;    // every cell its own glyph, as the round trip test makes it
    const bool sameLists = flags & 16;    // one colour list for the whole screen
    const uint8_t clusterStep = in.next();
    // Now and then the report (its blurs cost more than all the rest): of the file written, of
    // the input's bytes, or of the file Save As would write.
    const int report = flags >> 5 == 7 && (addressHigh & 0x0C) == 0 ? addressHigh % 3 : -1;
    const bool hostileToo = clusterStep & 0x80;   // the input's bytes read as a file of the layout

    const ChipPalette& palette = state.palettes[chip];
    Paint paint(in.rest(), in.restSize());
    const int w = cols * cellW, h = rows * cellH;
    CYuvImage& picture = state.picture;
    if (!picture.Allocate(w, h))
        return 0;
    picture.MarkValid();
    std::vector<uint8_t> lists(size_t(cols) * rows * 4, 0xFF);
    for (int k = 0; k < cols * rows; ++k) {
        uint8_t* list = &lists[size_t(k) * 4];
        for (int i = 0; i < settings.coloursPerCell; ++i)
            list[i] = sameLists ? uint8_t((5 * i) % palette.count) : uint8_t(paint.next() % palette.count);
        paintCell(picture, k % cols, k / cols, cellW, cellH, palette, list, settings.coloursPerCell, paint);
    }

    // The cells as Color leaves them: every cell's colours listed.
    CAnalysisData& analysis = state.analysis;
    if (!analysis.Allocate(cols, rows, cellW, cellH))
        return 0;
    analysis.state = AnalysisColourLimited;
    for (int k = 0; k < cols * rows; ++k) {
        CellStats& cell = analysis.cell(k);
        std::copy(&lists[size_t(k) * 4], &lists[size_t(k) * 4] + 4, cell.colours);
        cell.cluster = uint16_t(fontIsWork ? k : (k * clusterStep) % 512);
    }
    const CYuvImage& work = picture;
    CYuvImage& font = state.font;
    if (fontIsWork)
        font.CopyFrom(work);
    else if (font.Allocate(w, h)) {
        for (int k = 0; k < cols * rows; ++k)
            paintCell(font, k % cols, k / cols, cellW, cellH, palette, &lists[size_t(k) * 4],
                      settings.coloursPerCell, paint);
    }
    font.valid = fontValid && font.yPlane ? 1 : 0;

    const LayoutInput input{chip, cellW, cellH, cols, rows, settings.coloursPerCell, settings.coloursPerCell > 0,
                            fontValid, false};
    const bool met = checkLayout(layout, input) == Requirement::Met;
    (void)familyOffered(layout.family, input, w, h);

    // The document for the report: the picture as source and work, the cells' colours its own.
    Document& doc = state.doc;
    if (report >= 0) {
        doc.selectChip(chip);
        doc.editSaveSettings() = settings;
        if (doc.takeSourcePicture(picture, cellW, cellH) != DocumentError::None ||
            doc.copySourceToWork(ClusterPolicy::Reset) != DocumentError::None)
            return 0;
        CAnalysisData& grid = doc.editWorkAnalysis();
        FUZZ_CHECK(grid.cols() == cols && grid.rows() == rows);
        grid.state = AnalysisColourLimited;
        for (int k = 0; k < cols * rows; ++k)
            std::copy(analysis.cell(k).colours, analysis.cell(k).colours + 4, grid.cell(k).colours);
    }
    std::vector<uint8_t> hostile(in.rest(), in.rest() + in.restSize());
    if (!layout.write) {
        // A raster layout: written as a file, the work image whole.
        if (in.restSize() % 8 == 0)
            FUZZ_CHECK(!writeRaster(work, state.rasterPath, layout.type));
    } else {
        const LayoutFile file = layout.write(CbmSource{work, analysis, font, palette}, settings);
        // What the descriptor allows, the writer writes, from the chip's palette.
        if (met && chip == VideoChip(layout.defaults.chip >= 0 ? layout.defaults.chip : int(chip)))
            FUZZ_CHECK(file || file.refusal == WriteRefusal::ImageShort || file.refusal == WriteRefusal::FontShort);
        if (file) {
            FUZZ_CHECK(!file.bytes.empty());
            const bool withAddress = settings.loadAddress >= 0 && settings.loadAddress < 0x10000;
            if (withAddress)
                FUZZ_CHECK((file.bytes[0] | file.bytes[1] << 8) == settings.loadAddress);
            const bool withHeader = layout.hasHeader && settings.includeHeader;
            const FileLayout fileLayout{layout.type, withAddress, withHeader};
            if (layout.showsPicture) {
                CYuvImage shown;
                // A file written for cells the layout takes shows them; for others it may not.
                const bool shows = filePicture(file.bytes, fileLayout, palette, analysis, shown);
                FUZZ_CHECK(shows || !met);
                if (shows) {
                    FUZZ_CHECK(shown.width == w && shown.height == h);
                    const int other = cellsShownOtherwise(shown, work, analysis);
                    FUZZ_CHECK(other >= 0 && other <= cols * rows);
                }
            } else if (layout.family == LayoutFamily::Vic2) {
                FUZZ_CHECK(splitVic2(file.bytes, layout.type, withAddress));
            } else {
                FUZZ_CHECK(splitVdc(file.bytes, layout.type, withAddress, withHeader,
                                    VdcGrid{cols, rows, cellW, cellH}));
            }
            const std::optional<OtherCells> other = cellsShownOtherwise(file.bytes, settings, work, analysis, palette);
            if (other)
                FUZZ_CHECK(other->other >= 0 && other->other <= other->cells && other->cells == cols * rows);
            if (report == 0)
                FUZZ_CHECK(!qualityReport(doc, settings.coloursPerCell, &file.bytes, layout.type, withAddress,
                                          withHeader).empty());
        }
        // The input's own bytes taken for a file of the layout.
        if (hostileToo) {
            const std::optional<OtherCells> other = cellsShownOtherwise(hostile, settings, work, analysis, palette);
            if (other)
                FUZZ_CHECK(other->other >= 0 && other->other <= other->cells);
        }
        if (report == 1)
            FUZZ_CHECK(!qualityReport(doc, settings.coloursPerCell, &hostile, layout.type, addressLow & 1, addressLow & 2)
                            .empty());
    }
    // The report of the file Save As would write now.
    if (report == 2)
        FUZZ_CHECK(!qualityReport(doc, settings.coloursPerCell).empty());
    return 0;
}
