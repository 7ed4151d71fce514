#include "workspace/FileQuality.h"

#include <optional>

#include "image/DisplayBlur.h"
#include "output/Layouts.h"
#include "output/OtherCells.h"
#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"
#include "transform/BlurredPsnr.h"
#include "transform/PictureMeasures.h"
#include "workspace/AnalysisReport.h"
#include "workspace/Document.h"

namespace {

bool measured(SaveType saveType, LayoutFamily family)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout && layout->measured && layout->family == family;
}

// The grid's picture as a bitmap file shows it; false for the other layouts, whose cells are
// characters the report does not measure.
bool bitmapFilePicture(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress, bool withHeader,
                       const ChipPalette& palette, const CAnalysisData& grid, CYuvImage& shown)
{
    const LayoutDescriptor* layout = findLayout(saveType);
    return layout && layout->measured &&
           filePicture(file, FileLayout{saveType, withLoadAddress, withHeader}, palette, grid, shown);
}

} // namespace

std::optional<SaveType> qualityLayout(const Document& doc)
{
    const CAnalysisData& grid = doc.workAnalysis();
    const SaveType last = doc.saveSettings().saveType;
    if (grid.state < AnalysisColourLimited)
        return std::nullopt;
    if (doc.currentChipId() == VideoChip::VDC) {
        if (grid.cellW > vdc::kMaxCellWidth)
            return std::nullopt;
        if (measured(last, LayoutFamily::Vdc))
            return last;
        const bool fitsScreen = grid.cellW == 8 && grid.cellH == 8 && grid.cols() <= vdc::kColumns &&
                                grid.rows() <= vdc::kRows;
        return fitsScreen ? SaveType::Graphic8 : SaveType::VdcDynamic;
    }
    const bool multicolour = grid.cellW == 4;
    // A cell for each pixel row of a character over the whole screen: measured as the
    // line-by-line layout last saved; else the work image shows itself (whatever mode made it,
    // it is the picture such a file of it would show).
    if (grid.cellH == 1) {
        const LayoutDescriptor* kept = findLayout(last);
        const bool fits = doc.currentChipId() == VideoChip::VIC2 && (multicolour || grid.cellW == 8) &&
                          grid.cols() == vic2::kColumns && grid.rows() == vic2::kRows * 8;
        if (fits && measured(last, LayoutFamily::Vic2) && !kept->fliSections.empty() &&
            kept->cellMode == (multicolour ? CellMode::Multicolour : CellMode::Hires))
            return last;
        return std::nullopt;
    }
    if (doc.currentChipId() != VideoChip::VIC2 || grid.cellH != 8 || (grid.cellW != 4 && grid.cellW != 8) ||
        grid.cols() > vic2::kColumns || grid.rows() > vic2::kRows)
        return std::nullopt;
    if (measured(last, LayoutFamily::Vic2) && layoutOf(last).fliSections.empty() &&
        layoutOf(last).cellMode == (multicolour ? CellMode::Multicolour : CellMode::Hires))
        return last;
    return multicolour ? SaveType::Koala : SaveType::Doodle;
}

std::string qualityReport(const Document& doc, int coloursPerCell, const std::vector<uint8_t>* file, SaveType saveType,
                          bool withLoadAddress, bool withHeader)
{
    const CYuvImage& source = doc.sourceImage();
    const CYuvImage& work = doc.workImage();
    const CAnalysisData& grid = doc.workAnalysis();
    LayoutFile made;
    const std::optional<SaveType> layout = file ? std::nullopt : qualityLayout(doc);
    if (layout) {
        saveType = *layout;
        SaveSettings settings = doc.saveSettings();
        settings.saveType = saveType;
        settings.loadAddress = -1;
        settings.coloursPerCell = coloursPerCell;
        made = layoutOf(saveType).write(CbmSource{work, grid, doc.clusterSet().fontImage, doc.currentChip()}, settings);
        if (made)
            file = &made.bytes;
        withLoadAddress = false;
        withHeader = settings.includeHeader != 0;
    }
    CYuvImage shown;
    const bool fromFile =
        file && bitmapFilePicture(*file, saveType, withLoadAddress, withHeader, doc.currentChip(), grid, shown);
    const CYuvImage& result = fromFile ? shown : work;
    const int widen = displayWidenOfCells(grid.cellW);
    std::string text = "Blurred PSNR (RGB):\r\n";
    for (double sigma : kReportSigmas)
        appendFormat(text, "  sigma %.1f = %f\r\n", sigma, blurredPsnr(source, result, sigma, widen));
    if (fromFile)
        appendFormat(text, "Cells shown in other colours: %i\r\n", cellsShownOtherwise(shown, work, grid));
    appendFormat(text, "SSIM of the luma: %f\r\n", lumaSsim(source, result, widen));
    appendFormat(text, "Isolated pixels: %f %%\r\n", 100 * isolatedPixelShare(result));
    return text;
}
