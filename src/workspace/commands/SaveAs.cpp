// "Save As...": the kind of file, the file name, then the writer.

#include "output/FileKinds.h"
#include "output/RasterWriter.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// The table of file kinds numbers the choices as the dialog does.
static_assert(int(SaveChoice::Colour24) == SaveKind24Bit && int(SaveChoice::Grey8) == SaveKindGrey &&
              int(SaveChoice::Vic2) == SaveKindVic2 && int(SaveChoice::Vdc) == SaveKindVdc);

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
    const bool coloured = workAnalysis.state >= AnalysisColourLimited || doc.clusterSet().fontImage.valid;
    const VideoChip chip = doc.currentChipId();
    const bool vic2Allowed = kVic2WriterAvailable && chip == VideoChip::VIC2 && coloured && workAnalysis.cellH == 8 &&
                             cpc <= 4 && workAnalysis.cols() <= 40 && workAnalysis.rows() <= 25 &&
                             workAnalysis.cellW == (cpc <= 2 ? 8 : 4);
    const bool vdcAllowed = kVdcWriterAvailable && chip == VideoChip::VDC && coloured && cpc <= 2 &&
                            workAnalysis.cellW <= 8 && workAnalysis.cellH <= 16 && workImage.width <= 720 &&
                            workImage.height <= 600;
    const int type = saveSettings.saveType;
    int preselection = SaveKindNone;
    if (type == SaveGreyBmp || type == SavePgm)
        preselection = SaveKindGrey;
    else if (type == SaveColourBmp || type == SavePpm)
        preselection = SaveKind24Bit;
    else if (type >= SaveDoodle && type <= SaveVic2ColourRam)
        preselection = vic2Allowed ? SaveKindVic2 : SaveKind24Bit;
    else if (type >= SaveGraphic6 && type <= SaveVdcAttributes)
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
    const SaveChoice choice = SaveChoice(kind);
    const bool raster = kind == SaveKind24Bit || kind == SaveKindGrey;
    request.filter = saveDialogFilter(choice);
    if (raster) {
        const ProposedExtension proposed = proposedExtension(choice, fileExtension(saveSettings.path));
        request.defaultExtension = proposed.extension;
        request.filterIndex = proposed.filterIndex;
    } else if (!coloured) {
        return ws.stop(kind == SaveKindVic2 ? "Must assign chip Color or Build Font\r\nbefore saving VIC2 format."
                                            : "Must assign chip Color or Build Font\r\nbefore saving VDC format.");
    }

    std::string chosen;
    if (!ws.ui().chooseFile(request, chosen) || chosen.empty())
        return CommandResult::cancelled();
    saveSettings.path = saveDialogPath(chosen, request.defaultExtension);

    if (raster) {
        const FileKind* fileKind = fileKindByExtension(choice, fileExtension(saveSettings.path));
        if (!fileKind)
            return ws.stop(kind == SaveKind24Bit ? "Unknown extension for 24-bit color"
                                                 : "Unknown extension for 8-bit gray scale");
        saveSettings.saveType = fileKind->saveType;
        saveSettings.loadAddress = -1;
    }

    if (saveSettings.saveType < SaveGreyBmp || saveSettings.saveType > SavePgm)
        return ws.stop("Sorry, save type not supported.");
    if (auto error = writeRaster(workImage, saveSettings.path, saveSettings.saveType)) {
        ws.message(error->text, MessageIcon::Error);
        return CommandResult::failed(error->text);
    }
    return CommandResult::ok();
}
