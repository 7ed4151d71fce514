#include "workspace/FileQuality.h"

#include <optional>

#include "image/DisplayBlur.h"
#include "output/OtherCells.h"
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

// The grid's picture as a bitmap file shows it; false for the other layouts, whose cells are
// characters the report does not measure.
bool bitmapFilePicture(const std::vector<uint8_t>& file, int saveType, bool withLoadAddress, bool withHeader,
                       const ChipPalette& palette, const CAnalysisData& grid, CYuvImage& shown)
{
    return (isVic2Bitmap(saveType) || isVdcBitmap(saveType)) &&
           filePicture(file, FileLayout{saveType, withLoadAddress, withHeader}, palette, grid, shown);
}

} // namespace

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
        file && bitmapFilePicture(*file, saveType, withLoadAddress, withHeader, doc.currentChip(), grid, shown);
    const CYuvImage& result = fromFile ? shown : work;
    std::string text = "Blurred PSNR (RGB):\r\n";
    for (double sigma : kReportSigmas)
        appendFormat(text, "  sigma %.1f = %f\r\n", sigma, blurredPsnr(source, result, sigma, displayWidenOfCells(grid.cellW)));
    if (fromFile)
        appendFormat(text, "Cells shown in other colours: %i\r\n", cellsShownOtherwise(shown, work, grid));
    return text;
}
