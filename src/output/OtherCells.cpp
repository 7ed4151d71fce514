#include "output/OtherCells.h"

#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Writer.h"
#include "palette/ChipPalette.h"

namespace {

// Counts the grid's cells whose pixels differ from what the screen shows where place put them.
template <class Placement>
std::optional<OtherCells> compare(const Vic2Screen& screen, const Placement& place, const CYuvImage& work,
                                  const CAnalysisData& analysis, const ChipPalette& palette)
{
    const int cellW = analysis.cellW, cellH = analysis.cellH;
    const int cols = analysis.cols(), rows = analysis.rows();
    if (!work.valid || work.width < cols * cellW || work.height < rows * cellH ||
        screen.width < (place.leftMargin + cols) * cellW || screen.height < (place.topMargin + rows) * cellH)
        return std::nullopt;
    OtherCells count;
    count.cells = cols * rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int sx = (place.leftMargin + c) * cellW, sy = (place.topMargin + r) * cellH;
            bool same = true;
            for (int y = 0; y < cellH && same; ++y)
                for (int x = 0; x < cellW && same; ++x) {
                    const uint8_t shown = screen.at(sx + x, sy + y);
                    const int i = work.index(c * cellW + x, r * cellH + y);
                    if (shown >= palette.count)
                        return std::nullopt;
                    const ChipColor& colour = palette.colours[shown];
                    same = colour.y == work.yPlane[i] && colour.u == work.uPlane[i] && colour.v == work.vPlane[i];
                }
            count.other += same ? 0 : 1;
        }
    return count;
}

} // namespace

std::optional<OtherCells> cellsShownOtherwise(const std::vector<uint8_t>& file, const SaveSettings& settings,
                                              const CYuvImage& work, const CAnalysisData& analysis,
                                              const ChipPalette& palette)
{
    const int type = settings.saveType;
    const bool address = vic2::hasLoadAddress(settings.loadAddress);
    if (!palette.colours)
        return std::nullopt;
    if (type >= SaveDoodle && type <= SaveGraphic24) {
        const std::optional<Vic2Parts> parts = splitVic2(file, type, address);
        const std::optional<Vic2Screen> screen = parts ? decodeVic2(*parts, analysis.cellW == 4) : std::nullopt;
        if (!screen)
            return std::nullopt;
        return compare(*screen, vic2::placeOnScreen(analysis.cols(), analysis.rows()), work, analysis, palette);
    }
    if (type >= SaveGraphic6 && type <= SaveVdcDynamic) {
        const VdcGrid grid{analysis.cols(), analysis.rows(), analysis.cellW, analysis.cellH};
        const std::optional<VdcParts> parts =
            splitVdc(file, type, address, settings.includeHeader != 0 && vdc::hasHeader(type), grid);
        const std::optional<VdcScreen> screen = parts ? decodeVdc(*parts, vdcScreenOf(type, grid)) : std::nullopt;
        if (!screen)
            return std::nullopt;
        return compare(*screen, vdc::placeOnScreen(type, analysis.cols(), analysis.rows()), work, analysis, palette);
    }
    return std::nullopt;
}

bool sharesScreenColours(int saveType, int cellWidth)
{
    return saveType == SaveKoala || saveType == SaveGraphic3 || (saveType == SaveGraphic24 && cellWidth == 8) ||
           saveType == SaveGraphic6 || saveType == SaveGraphic79;
}
