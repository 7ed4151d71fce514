#include "workspace/FileQuality.h"

#include <optional>

#include "image/DisplayBlur.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"
#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"
#include "transform/BlurredPsnr.h"
#include "workspace/AnalysisReport.h"
#include "workspace/Document.h"

namespace {

bool isVic2Bitmap(int saveType)
{
    return saveType == SaveDoodle || saveType == SaveKoala || saveType == SaveGraphic3;
}

// The VDC layouts of a bitmap and its two colours a cell.
bool isVdcBitmap(int saveType) { return saveType == SaveGraphic8 || saveType == SaveVdcDynamic; }

} // namespace

namespace {

// The grid's pixels from a decoded screen whose first grid pixel is at (x0, y0).
bool gridPicture(const Vic2Screen& screen, int x0, int y0, const ChipPalette& palette, const CAnalysisData& grid,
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
    shown.valid = 1;
    return true;
}

} // namespace

bool vic2FilePicture(const std::vector<uint8_t>& file, int saveType, bool withLoadAddress, const ChipPalette& palette,
                     const CAnalysisData& grid, CYuvImage& shown)
{
    if (!isVic2Bitmap(saveType) || grid.cellH != 8 || (grid.cellW != 4 && grid.cellW != 8))
        return false;
    const vic2::ScreenPlacement place = vic2::placeOnScreen(grid.cols(), grid.rows());
    if (place.columns > vic2::kColumns || place.rows > vic2::kRows)
        return false;
    const std::optional<Vic2Parts> parts = splitVic2(file, saveType, withLoadAddress);
    if (!parts)
        return false;
    const std::optional<Vic2Screen> screen = decodeVic2(*parts, saveType != SaveDoodle);
    return screen && gridPicture(*screen, place.leftMargin * grid.cellW, place.topMargin * 8, palette, grid, shown);
}

bool vdcFilePicture(const std::vector<uint8_t>& file, int saveType, bool withLoadAddress, bool withHeader,
                    const ChipPalette& palette, const CAnalysisData& grid, CYuvImage& shown)
{
    if (!isVdcBitmap(saveType))
        return false;
    const VdcGrid cells{grid.cols(), grid.rows(), grid.cellW, grid.cellH};
    const VdcGrid screenGrid = vdcScreenOf(saveType, cells);
    const vdc::ScreenPlacement place = vdc::placeOnScreen(saveType, grid.cols(), grid.rows());
    if (place.columns > place.screenColumns || place.rows > place.screenRows ||
        (vdc::usesScreen(saveType) && (grid.cellW != screenGrid.cellW || grid.cellH != screenGrid.cellH)))
        return false;
    const std::optional<VdcParts> parts = splitVdc(file, saveType, withLoadAddress, withHeader, cells);
    if (!parts)
        return false;
    const std::optional<VdcScreen> screen = decodeVdc(*parts, screenGrid);
    return screen && gridPicture(*screen, place.leftMargin * grid.cellW, place.topMargin * grid.cellH, palette, grid,
                                 shown);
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

int qualityLayout(const Document& doc)
{
    const CAnalysisData& grid = doc.workAnalysis();
    const int last = doc.saveSettings().saveType;
    if (grid.state < AnalysisColourLimited)
        return -1;
    if (doc.currentChipId() == VideoChip::VDC) {
        if (grid.cellW > vdc::kMaxCellWidth)
            return -1;
        if (isVdcBitmap(last))
            return last;
        const bool fitsScreen = grid.cellW == 8 && grid.cellH == 8 && grid.cols() <= vdc::kColumns &&
                                grid.rows() <= vdc::kRows;
        return fitsScreen ? SaveGraphic8 : SaveVdcDynamic;
    }
    if (doc.currentChipId() != VideoChip::VIC2 || grid.cellH != 8 || (grid.cellW != 4 && grid.cellW != 8) ||
        grid.cols() > vic2::kColumns || grid.rows() > vic2::kRows)
        return -1;
    const bool multicolour = grid.cellW == 4;
    if (isVic2Bitmap(last) && (last != SaveDoodle) == multicolour)
        return last;
    return multicolour ? SaveKoala : SaveDoodle;
}

bool filePicture(const std::vector<uint8_t>& file, int saveType, bool withLoadAddress, bool withHeader,
                 const ChipPalette& palette, const CAnalysisData& grid, CYuvImage& shown)
{
    return saveType >= SaveGraphic6
               ? vdcFilePicture(file, saveType, withLoadAddress, withHeader && vdc::hasHeader(saveType), palette,
                                grid, shown)
               : vic2FilePicture(file, saveType, withLoadAddress, palette, grid, shown);
}

std::string qualityReport(const Document& doc, int coloursPerCell, const std::vector<uint8_t>* file, int saveType,
                          bool withLoadAddress, bool withHeader)
{
    const CYuvImage& source = doc.sourceImage();
    const CYuvImage& work = doc.workImage();
    const CAnalysisData& grid = doc.workAnalysis();
    std::optional<std::vector<uint8_t>> made;
    if (!file && (saveType = qualityLayout(doc)) >= 0) {
        SaveSettings settings = doc.saveSettings();
        settings.saveType = saveType;
        settings.loadAddress = -1;
        settings.coloursPerCell = coloursPerCell;
        const CYuvImage& font = doc.clusterSet().fontImage;
        made = saveType >= SaveGraphic6 ? writeVdc(VdcSource{work, grid, font, doc.currentChip()}, settings)
                                        : writeVic2(Vic2Source{work, grid, font, doc.currentChip()}, settings);
        if (made)
            file = &*made;
        withLoadAddress = false;
        withHeader = settings.includeHeader != 0;
    }
    CYuvImage shown;
    const bool fromFile =
        file && filePicture(*file, saveType, withLoadAddress, withHeader, doc.currentChip(), grid, shown);
    const CYuvImage& result = fromFile ? shown : work;
    std::string text = "Blurred PSNR (RGB):\r\n";
    for (double sigma : kReportSigmas)
        appendFormat(text, "  sigma %.1f = %f\r\n", sigma, blurredPsnr(source, result, sigma, displayWidenOfCells(grid.cellW)));
    if (fromFile)
        appendFormat(text, "Cells shown in other colours: %i\r\n", cellsShownOtherwise(shown, work, grid));
    return text;
}
