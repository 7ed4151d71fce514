// "Save As...": the kind of file, the file name, then the writer.

#include "output/FileKinds.h"
#include "output/OtherCells.h"
#include "output/RasterWriter.h"
#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// The table of file kinds numbers the choices as the dialog does.
static_assert(int(SaveChoice::Colour24) == SaveKind24Bit && int(SaveChoice::Grey8) == SaveKindGrey &&
              int(SaveChoice::Vic2) == SaveKindVic2 && int(SaveChoice::Vdc) == SaveKindVdc);

// The VIC-II or VDC file of the work image, written whole or not at all; bytes are what it holds.
std::optional<FileError> writeCbmFile(const Document& doc, const SaveSettings& settings, std::vector<uint8_t>& bytes)
{
    const CYuvImage& font = doc.clusterSet().fontImage;
    std::optional<std::vector<uint8_t>> made =
        settings.saveType >= SaveGraphic6
            ? writeVdc(VdcSource{doc.workImage(), doc.workAnalysis(), font, doc.currentChip()}, settings)
            : writeVic2(Vic2Source{doc.workImage(), doc.workAnalysis(), font, doc.currentChip()}, settings);
    if (!made)
        return FileError{"Sorry, save type not supported."};
    bytes = std::move(*made);
    FileWriter file;
    if (auto error = file.create(settings.path))
        return error;
    file.write(bytes.data(), bytes.size());
    return file.commit();
}

// When the file's screen-wide colours hide colours of the cells, how many cells show others;
// "" when it shows the work image as it is.
std::string otherColoursWarning(const Document& doc, const SaveSettings& settings, const std::vector<uint8_t>& bytes)
{
    const CAnalysisData& analysis = doc.workAnalysis();
    if (!sharesScreenColours(settings.saveType, analysis.cellW))
        return {};
    const std::optional<OtherCells> count =
        cellsShownOtherwise(bytes, settings, doc.workImage(), analysis, doc.currentChip());
    if (!count || count->other == 0)
        return {};
    return "Saved " + settings.path + ": " + std::to_string(count->other) + " of " + std::to_string(count->cells) +
           " cells will show other colours (no shared background)";
}

} // namespace

CommandResult runSaveAs(Workspace& ws)
{
    Document& doc = ws.document();
    const CYuvImage& workImage = doc.workImage();
    const CAnalysisData& workAnalysis = doc.workAnalysis();
    SaveSettings& saveSettings = doc.editSaveSettings();
    if (!workImage.valid || !doc.workComplete())
        return CommandResult::stopped();
    saveSettings.coloursPerCell = ws.controlInt(ctl::PerCell);
    const int cpc = saveSettings.coloursPerCell;
    const bool coloured = workAnalysis.state >= AnalysisColourLimited || doc.clusterSet().fontImage.valid;
    const VideoChip chip = doc.currentChipId();
    const bool vic2Allowed = chip == VideoChip::VIC2 && coloured && workAnalysis.cellH == 8 &&
                             cpc <= 4 && workAnalysis.cols() <= 40 && workAnalysis.rows() <= 25 &&
                             workAnalysis.cellW == (cpc <= 2 ? 8 : 4);
    const bool vdcAllowed = chip == VideoChip::VDC && coloured && cpc <= 2 &&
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

    SaveKindDialog kindDialog(vic2Allowed, vdcAllowed, preselection);
    if (ws.ui().runDialog(kindDialog) != DialogEnd::Ok || kindDialog.kind() == SaveKindNone)
        return CommandResult::cancelled();
    const int kind = kindDialog.kind();
    if ((kind == SaveKindVic2 && !vic2Allowed) || (kind == SaveKindVdc && !vdcAllowed))
        return CommandResult::cancelled();   // a disabled choice cannot be taken

    FileDialogRequest request;
    request.save = true;
    request.caption = "Save As";
    request.initialPath = saveSettings.path;
    const SaveChoice choice = SaveChoice(kind);
    const bool raster = kind == SaveKind24Bit || kind == SaveKindGrey;
    request.filter = saveDialogFilter(choice);
    const bool hasFont = doc.clusterSet().fontImage.valid;
    if (raster) {
        const ProposedExtension proposed = proposedExtension(choice, fileExtension(saveSettings.path));
        request.defaultExtension = proposed.extension;
        request.filterIndex = proposed.filterIndex;
    } else if (!coloured) {
        return ws.stop(kind == SaveKindVic2 ? "Must assign chip Color or Build Font\r\nbefore saving VIC2 format."
                                            : "Must assign chip Color or Build Font\r\nbefore saving VDC format.");
    } else if (kind == SaveKindVdc) {
        const int cols = workAnalysis.cols(), rows = workAnalysis.rows();
        VdcSaveDialog dialog(startVdcSave(saveSettings.saveType, saveSettings.loadAddress,
                                          saveSettings.includeHeader != 0, workAnalysis.cellW, workAnalysis.cellH,
                                          cols, rows, hasFont));
        if (ws.ui().runDialog(dialog) != DialogEnd::Ok)
            return CommandResult::cancelled();
        const VdcSaveChoice& vdc = dialog.choice();
        if (!vdcSaveAllowed(vdc.saveType, workAnalysis.cellW, workAnalysis.cellH, cols, rows, hasFont))
            return CommandResult::cancelled();
        saveSettings.saveType = vdc.saveType;
        saveSettings.loadAddress = vic2::hasLoadAddress(vdc.loadAddress) ? vdc.loadAddress : -1;
        saveSettings.includeHeader = vdcHeaderOnOk(vdc) ? 1 : 0;
    } else {
        const bool cellsColoured = workAnalysis.state >= AnalysisColourLimited;
        Vic2SaveDialog dialog(startVic2Save(saveSettings.saveType, saveSettings.loadAddress, workAnalysis.cellW,
                                            cellsColoured, hasFont));
        if (ws.ui().runDialog(dialog) != DialogEnd::Ok)
            return CommandResult::cancelled();
        const Vic2SaveChoice& vic2 = dialog.choice();
        // A layout the dialog would not offer is not written.
        if (!vic2SaveAllowed(vic2.saveType, workAnalysis.cellW, cellsColoured, hasFont))
            return CommandResult::cancelled();
        saveSettings.saveType = vic2.saveType;
        saveSettings.loadAddress = vic2::hasLoadAddress(vic2.loadAddress) ? vic2.loadAddress : -1;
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

    const int saveType = saveSettings.saveType;
    const bool rasterType = saveType >= SaveGreyBmp && saveType <= SavePgm;
    const bool vic2Type = saveType >= SaveDoodle && saveType <= SaveVic2ColourRam;
    const bool vdcType = saveType >= SaveGraphic6 && saveType <= SaveVdcAttributes;
    if (!rasterType && !(kind == SaveKindVic2 && vic2Type) && !(kind == SaveKindVdc && vdcType))
        return ws.stop("Sorry, save type not supported.");
    std::vector<uint8_t> bytes;
    if (auto error = rasterType ? writeRaster(workImage, saveSettings.path, saveType)
                                : writeCbmFile(doc, saveSettings, bytes)) {
        ws.message(error->text, MessageIcon::Error);
        return CommandResult::failed(error->text);
    }
    ws.workSaved();
    const std::string warning = rasterType ? std::string() : otherColoursWarning(doc, saveSettings, bytes);
    if (!warning.empty())
        ws.quickInfo(warning);
    return CommandResult::ok(warning);
}
