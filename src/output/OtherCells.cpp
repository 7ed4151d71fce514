#include "output/OtherCells.h"

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/FliFile.h"
#include "output/VdcDecoder.h"
#include "output/VdcWriter.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Writer.h"
#include "palette/ChipPalette.h"

namespace {

// The grid's pixels from a decoded screen whose first grid pixel is at (x0, y0).
template <class Screen>
bool gridPicture(const Screen& screen, int x0, int y0, const ChipPalette& palette, const CAnalysisData& grid,
                 CYuvImage& shown)
{
    const int w = grid.cols() * grid.cellW, h = grid.rows() * grid.cellH;
    if (!palette.colours || screen.width < x0 + w || screen.height < y0 + h || !shown.Allocate(w, h))
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t c = screen.at(x0 + x, y0 + y);
            if (c >= palette.count)
                return false;
            const int i = shown.index(x, y);
            shown.yPlane[i] = palette.colours[c].y;
            shown.uPlane[i] = palette.colours[c].u;
            shown.vPlane[i] = palette.colours[c].v;
        }
    shown.MarkValid();
    return true;
}

// The layouts of line-by-line colours fill the screen with cells of one character row.
bool fliPicture(const std::vector<uint8_t>& file, const FileLayout& layout, const ChipPalette& palette,
                const CAnalysisData& grid, CYuvImage& shown)
{
    if (grid.cellH != 1 || grid.cols() != fli::kColumns || grid.rows() != fli::kLines)
        return false;
    const std::optional<FliParts> parts = splitFli(file, layout.saveType, layout.withLoadAddress);
    const std::optional<Vic2Screen> screen = parts ? decodeFli(*parts) : std::nullopt;
    return screen && screen->width == grid.cols() * grid.cellW && gridPicture(*screen, 0, 0, palette, grid, shown);
}

bool vic2Picture(const std::vector<uint8_t>& file, const FileLayout& layout, const ChipPalette& palette,
                 const CAnalysisData& grid, CYuvImage& shown)
{
    if (!layoutOf(layout.saveType).fliSections.empty())
        return fliPicture(file, layout, palette, grid, shown);
    if (grid.cellH != 8 || (grid.cellW != 4 && grid.cellW != 8))
        return false;
    const vic2::ScreenPlacement place = vic2::placeOnScreen(grid.cols(), grid.rows());
    if (place.columns > vic2::kColumns || place.rows > vic2::kRows)
        return false;
    const std::optional<Vic2Parts> parts = splitVic2(file, layout.saveType, layout.withLoadAddress);
    if (!parts)
        return false;
    // Cells 4 pixels wide are multicolour: Koala and Graphic 3 always, Graphic 2/4 when so made.
    const std::optional<Vic2Screen> screen = decodeVic2(*parts, grid.cellW == 4);
    return screen && gridPicture(*screen, place.leftMargin * grid.cellW, place.topMargin * 8, palette, grid, shown);
}

bool vdcPicture(const std::vector<uint8_t>& file, const FileLayout& layout, const ChipPalette& palette,
                const CAnalysisData& grid, CYuvImage& shown)
{
    const SaveType type = layout.saveType;
    const VdcGrid cells{grid.cols(), grid.rows(), grid.cellW, grid.cellH};
    const VdcGrid screenGrid = vdcScreenOf(type, cells);
    const vdc::ScreenPlacement place = vdc::placeOnScreen(type, grid.cols(), grid.rows());
    if (place.columns > place.screenColumns || place.rows > place.screenRows ||
        (vdc::usesScreen(type) && (grid.cellW != screenGrid.cellW || grid.cellH != screenGrid.cellH)))
        return false;
    const std::optional<VdcParts> parts =
        splitVdc(file, type, layout.withLoadAddress, layout.withHeader && vdc::hasHeader(type), cells);
    if (!parts)
        return false;
    const std::optional<VdcScreen> screen = decodeVdc(*parts, screenGrid);
    return screen && gridPicture(*screen, place.leftMargin * grid.cellW, place.topMargin * grid.cellH, palette, grid,
                                 shown);
}

} // namespace

bool filePicture(const std::vector<uint8_t>& file, const FileLayout& layout, const ChipPalette& palette,
                 const CAnalysisData& grid, CYuvImage& shown)
{
    const LayoutDescriptor* descriptor = findLayout(layout.saveType);
    if (!descriptor || !descriptor->showsPicture)
        return false;
    if (descriptor->family == LayoutFamily::Vic2)
        return vic2Picture(file, layout, palette, grid, shown);
    return descriptor->family == LayoutFamily::Vdc && vdcPicture(file, layout, palette, grid, shown);
}

int cellsShownOtherwise(const CYuvImage& shown, const CYuvImage& work, const CAnalysisData& grid)
{
    int cells = 0;
    for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c) {
            bool differs = false;
            for (int y = r * grid.cellH; y < (r + 1) * grid.cellH && !differs; ++y)
                for (int x = c * grid.cellW; x < (c + 1) * grid.cellW && !differs; ++x) {
                    if (x >= shown.width || y >= shown.height || x >= work.width || y >= work.height)
                        continue;
                    const int i = shown.index(x, y), j = work.index(x, y);
                    differs = shown.yPlane[i] != work.yPlane[j] || shown.uPlane[i] != work.uPlane[j] ||
                              shown.vPlane[i] != work.vPlane[j];
                }
            cells += differs ? 1 : 0;
        }
    return cells;
}

std::optional<OtherCells> cellsShownOtherwise(const std::vector<uint8_t>& file, const SaveSettings& settings,
                                              const CYuvImage& work, const CAnalysisData& analysis,
                                              const ChipPalette& palette)
{
    if (!work.valid || work.width < analysis.cols() * analysis.cellW || work.height < analysis.rows() * analysis.cellH)
        return std::nullopt;
    const FileLayout layout{settings.saveType, vic2::hasLoadAddress(settings.loadAddress), settings.includeHeader != 0};
    CYuvImage shown;
    if (!filePicture(file, layout, palette, analysis, shown))
        return std::nullopt;
    return OtherCells{cellsShownOtherwise(shown, work, analysis), analysis.cols() * analysis.rows()};
}
