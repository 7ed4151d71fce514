// "Save As...": the kind of file, the file name, then the writer.

#include <algorithm>
#include <cctype>

#include "output/RasterWriter.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    return std::equal(tail.begin(), tail.end(), text.end() - std::ptrdiff_t(tail.size()),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// The Commodore writers come later; until then their kinds stay disabled.
constexpr bool kVic2WriterAvailable = false;
constexpr bool kVdcWriterAvailable = false;

} // namespace

CommandResult runSaveAs(Workspace& ws)
{
    Document& doc = ws.document();
    const CYuvImage& workImage = doc.workImage();
    const CAnalysisData& workAnalysis = doc.workAnalysis();
    SaveSettings& saveSettings = doc.saveSettings();
    if (!workImage.valid || !doc.workComplete())
        return CommandResult::stopped();
    saveSettings.coloursPerCell = ws.controlInt(ctl::PerCell);
    const int cpc = saveSettings.coloursPerCell;
    const bool coloured = workAnalysis.state >= 4 || doc.clusterSet().fontImage.valid;
    const VideoChip chip = doc.currentChipId();
    const bool vic2Allowed = kVic2WriterAvailable && chip == VideoChip::VIC2 && coloured && workAnalysis.cellH == 8 &&
                             cpc <= 4 && workAnalysis.cols() <= 40 && workAnalysis.rows() <= 25 &&
                             workAnalysis.cellW == (cpc <= 2 ? 8 : 4);
    const bool vdcAllowed = kVdcWriterAvailable && chip == VideoChip::VDC && coloured && cpc <= 2 &&
                            workAnalysis.cellW <= 8 && workAnalysis.cellH <= 16 && workImage.width <= 720 &&
                            workImage.height <= 600;
    const int type = saveSettings.saveType;
    int preselection = SaveKindNone;
    if (type == 0 || type == 3)
        preselection = SaveKindGrey;
    else if (type == 1 || type == 2)
        preselection = SaveKind24Bit;
    else if (type >= 4 && type <= 11)
        preselection = vic2Allowed ? SaveKindVic2 : SaveKind24Bit;
    else if (type >= 12 && type <= 19)
        preselection = vdcAllowed ? SaveKindVdc : SaveKind24Bit;

    const int kind = ws.ui().chooseSaveKind(vic2Allowed, vdcAllowed, preselection);
    if (kind == kSaveKindCancelled || kind == SaveKindNone)
        return CommandResult::cancelled();
    if ((kind == SaveKindVic2 && !vic2Allowed) || (kind == SaveKindVdc && !vdcAllowed))
        return CommandResult::cancelled();   // a disabled choice cannot be taken

    FileDialogRequest request;
    request.save = true;
    request.caption = "Save As";
    request.initialPath = saveSettings.path;
    if (kind == SaveKind24Bit) {
        request.filter = "Windows Bitmap (*.bmp);;Linux Bitmap (*.ppm)";
        request.defaultExtension = endsWithIgnoringCase(saveSettings.path, ".PPM") ? "ppm" : "bmp";
    } else if (kind == SaveKindGrey) {
        request.filter = "Windows Bitmap (*.bmp);;Linux Bitmap (*.pgm)";
        request.defaultExtension = endsWithIgnoringCase(saveSettings.path, ".PGM") ? "pgm" : "bmp";
    } else {
        request.filter = "All files (*)";
        if (!coloured)
            return ws.stop(kind == SaveKindVic2 ? "Must assign chip Color or Build Font\r\nbefore saving VIC2 format."
                                                : "Must assign chip Color or Build Font\r\nbefore saving VDC format.");
    }
    const bool raster = kind == SaveKind24Bit || kind == SaveKindGrey;
    request.filterIndex = raster && request.defaultExtension != "bmp" ? 1 : 0;

    std::string chosen;
    if (!ws.ui().chooseFile(request, chosen) || chosen.empty())
        return CommandResult::cancelled();
    saveSettings.path = saveDialogPath(chosen, request.defaultExtension);

    if (raster) {
        const std::string ext = fileExtension(saveSettings.path);
        if (kind == SaveKind24Bit) {
            if (ext == "bmp")
                saveSettings.saveType = SaveColourBmp;
            else if (ext == "ppm")
                saveSettings.saveType = SavePpm;
            else
                return ws.stop("Unknown extension for 24-bit color");
        } else {
            if (ext == "bmp")
                saveSettings.saveType = SaveGreyBmp;
            else if (ext == "pgm")
                saveSettings.saveType = SavePgm;
            else
                return ws.stop("Unknown extension for 8-bit gray scale");
        }
        saveSettings.loadAddress = -1;
    }

    if (saveSettings.saveType < 0 || saveSettings.saveType > 3)
        return ws.stop("Sorry, save type not supported.");
    if (auto error = writeRaster(workImage, saveSettings.path, saveSettings.saveType)) {
        ws.message(error->text, MessageIcon::Error);
        return CommandResult::failed(error->text);
    }
    return CommandResult::ok();
}
