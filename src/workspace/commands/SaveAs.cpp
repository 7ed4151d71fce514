// "Save As...": the kind of file, the file name, then the writer.

#include "output/Layouts.h"
#include "output/OtherCells.h"
#include "output/RasterWriter.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// The VIC-II or VDC file of the work image, written whole or not at all; bytes are what it holds.
std::optional<FileError> writeCbmFile(const Document& doc, const SaveSettings& settings, std::vector<uint8_t>& bytes)
{
    const CbmSource source{doc.workImage(), doc.workAnalysis(), doc.clusterSet().fontImage, doc.currentChip()};
    LayoutFile made = layoutOf(settings.saveType).write(source, settings);
    if (!made)
        return FileError{refusalText(made.refusal)};
    bytes = std::move(made.bytes);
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
    if (!sharesScreenColours(layoutOf(settings.saveType), analysis.cellW))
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
    LayoutInput cells;
    cells.chip = doc.currentChipId();
    cells.cellW = workAnalysis.cellW;
    cells.cellH = workAnalysis.cellH;
    cells.columns = workAnalysis.cols();
    cells.rows = workAnalysis.rows();
    cells.coloursPerCell = saveSettings.coloursPerCell;
    cells.coloured = workAnalysis.state >= AnalysisColourLimited;
    cells.hasFont = doc.clusterSet().fontImage.valid;
    const auto offered = [&](LayoutFamily family) {
        return familyOffered(family, cells, workImage.width, workImage.height);
    };
    const bool vic2Allowed = offered(LayoutFamily::Vic2);
    const bool vdcAllowed = offered(LayoutFamily::Vdc);
    // The last layout's family, or 24-bit colour when its family is not offered now.
    const LayoutFamily last = layoutOf(saveSettings.saveType).family;
    const int preselection = int(offered(last) ? last : LayoutFamily::Colour24);

    SaveKindDialog kindDialog(vic2Allowed, vdcAllowed, preselection);
    if (ws.ui().runDialog(kindDialog) != DialogEnd::Ok || kindDialog.kind() == SaveKindNone)
        return CommandResult::cancelled();
    const LayoutFamily family = LayoutFamily(kindDialog.kind());
    if (!offered(family))
        return CommandResult::cancelled();   // a disabled choice cannot be taken

    FileDialogRequest request;
    request.save = true;
    request.caption = "Save As";
    request.initialPath = saveSettings.path;
    const bool raster = family == LayoutFamily::Colour24 || family == LayoutFamily::Grey8;
    request.filter = saveDialogFilter(family);
    const bool hasFont = cells.hasFont;
    if (raster) {
        const ProposedExtension proposed = proposedExtension(family, fileExtension(saveSettings.path));
        request.defaultExtension = proposed.extension;
        request.filterIndex = proposed.filterIndex;
    } else if (!cells.coloured && !cells.hasFont) {
        return ws.stop(family == LayoutFamily::Vic2
                           ? "Must assign chip Color or Build Font\r\nbefore saving VIC2 format."
                           : "Must assign chip Color or Build Font\r\nbefore saving VDC format.");
    } else if (family == LayoutFamily::Vdc) {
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
        const bool cellsColoured = cells.coloured;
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
        const LayoutDescriptor* layout = layoutByExtension(family, fileExtension(saveSettings.path));
        if (!layout)
            return ws.stop(family == LayoutFamily::Colour24 ? "Unknown extension for 24-bit color"
                                                            : "Unknown extension for 8-bit gray scale");
        saveSettings.saveType = layout->type;
        saveSettings.loadAddress = -1;
    }

    const LayoutDescriptor& layout = layoutOf(saveSettings.saveType);
    const bool rasterType = !layout.write;
    if (!rasterType && layout.family != family)
        return ws.stop(refusalText(WriteRefusal::OtherFamily));
    std::vector<uint8_t> bytes;
    if (auto error = rasterType ? writeRaster(workImage, saveSettings.path, layout.type)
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
