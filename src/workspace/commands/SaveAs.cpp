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

// Which Commodore families the work image can be saved in now, with "/Cell" colours per cell.
struct CbmAllowed {
    bool coloured;   // the cells have colours of the chip, or there is a font
    bool vic2;
    bool vdc;
};

CbmAllowed cbmAllowed(const Document& doc, int cpc)
{
    const CYuvImage& workImage = doc.workImage();
    const CAnalysisData& workAnalysis = doc.workAnalysis();
    const bool coloured = workAnalysis.state >= AnalysisColourLimited || doc.clusterSet().fontImage.valid;
    const VideoChip chip = doc.currentChipId();
    const bool vic2 = chip == VideoChip::VIC2 && coloured && workAnalysis.cellH == 8 && cpc <= 4 &&
                      workAnalysis.cols() <= 40 && workAnalysis.rows() <= 25 && workAnalysis.cellW == (cpc <= 2 ? 8 : 4);
    const bool vdc = chip == VideoChip::VDC && coloured && cpc <= 2 && workAnalysis.cellW <= 8 &&
                     workAnalysis.cellH <= 16 && workImage.width <= 720 && workImage.height <= 600;
    return {coloured, vic2, vdc};
}

const char* mustColourText(bool vic2)
{
    return vic2 ? "Must assign chip Color or Build Font\r\nbefore saving VIC2 format."
                : "Must assign chip Color or Build Font\r\nbefore saving VDC format.";
}

} // namespace

CommandResult rasterSaveParams(const Document& doc, bool grey, const std::string& chosen, SaveAsParams& params)
{
    const SaveChoice choice = grey ? SaveChoice::Grey8 : SaveChoice::Colour24;
    const ProposedExtension proposed = proposedExtension(choice, fileExtension(doc.saveSettings().path));
    params.path = saveDialogPath(chosen, proposed.extension);
    const FileKind* fileKind = fileKindByExtension(choice, fileExtension(params.path));
    if (!fileKind)
        return CommandResult::stopped(grey ? "Unknown extension for 8-bit gray scale" : "Unknown extension for 24-bit color");
    params.saveType = fileKind->saveType;
    params.loadAddress = -1;
    return CommandResult::ok();
}

Vic2SaveChoice vic2SaveStart(const Document& doc)
{
    const SaveSettings& saved = doc.saveSettings();
    const CAnalysisData& a = doc.workAnalysis();
    return startVic2Save(saved.saveType, saved.loadAddress, a.cellW, a.state >= AnalysisColourLimited,
                         doc.clusterSet().fontImage.valid);
}

VdcSaveChoice vdcSaveStart(const Document& doc)
{
    const SaveSettings& saved = doc.saveSettings();
    const CAnalysisData& a = doc.workAnalysis();
    return startVdcSave(saved.saveType, saved.loadAddress, saved.includeHeader != 0, a.cellW, a.cellH, a.cols(),
                        a.rows(), doc.clusterSet().fontImage.valid);
}

void takeVic2Save(const Vic2SaveChoice& choice, SaveAsParams& params)
{
    params.saveType = choice.saveType;
    params.loadAddress = vic2::hasLoadAddress(choice.loadAddress) ? choice.loadAddress : -1;
}

void takeVdcSave(const VdcSaveChoice& choice, SaveAsParams& params)
{
    params.saveType = choice.saveType;
    params.loadAddress = vic2::hasLoadAddress(choice.loadAddress) ? choice.loadAddress : -1;
    params.includeHeader = vdcHeaderOnOk(choice);
}

CommandResult saveAsFromWindow(Workspace& ws, CommandParams& given)
{
    Document& doc = ws.document();
    const CAnalysisData& workAnalysis = doc.workAnalysis();
    SaveSettings& saveSettings = doc.editSaveSettings();
    SaveAsParams params;
    params.perCell = ws.controlInt(ctl::PerCell);
    params.includeHeader = saveSettings.includeHeader != 0;
    saveSettings.coloursPerCell = params.perCell;
    const CbmAllowed allowed = cbmAllowed(doc, params.perCell);
    const int type = saveSettings.saveType;
    int preselection = SaveKindNone;
    if (type == SaveGreyBmp || type == SavePgm)
        preselection = SaveKindGrey;
    else if (type == SaveColourBmp || type == SavePpm)
        preselection = SaveKind24Bit;
    else if (type >= SaveDoodle && type <= SaveVic2ColourRam)
        preselection = allowed.vic2 ? SaveKindVic2 : SaveKind24Bit;
    else if (type >= SaveGraphic6 && type <= SaveVdcAttributes)
        preselection = allowed.vdc ? SaveKindVdc : SaveKind24Bit;

    SaveKindDialog kindDialog(allowed.vic2, allowed.vdc, preselection);
    if (ws.ui().runDialog(kindDialog) != DialogEnd::Ok || kindDialog.kind() == SaveKindNone)
        return CommandResult::cancelled();
    const int kind = kindDialog.kind();
    if ((kind == SaveKindVic2 && !allowed.vic2) || (kind == SaveKindVdc && !allowed.vdc))
        return CommandResult::cancelled();   // a disabled choice cannot be taken

    FileDialogRequest request;
    request.save = true;
    request.caption = "Save As";
    request.initialPath = saveSettings.path;
    const SaveChoice choice = SaveChoice(kind);
    const bool raster = kind == SaveKind24Bit || kind == SaveKindGrey;
    request.filter = saveDialogFilter(choice);
    const bool hasFont = doc.clusterSet().fontImage.valid;
    // The choices of a layout dialog are remembered for its next opening, even when the file
    // dialog is cancelled.
    if (raster) {
        const ProposedExtension proposed = proposedExtension(choice, fileExtension(saveSettings.path));
        request.defaultExtension = proposed.extension;
        request.filterIndex = proposed.filterIndex;
    } else if (!allowed.coloured) {
        return CommandResult::stopped(mustColourText(kind == SaveKindVic2));
    } else if (kind == SaveKindVdc) {
        VdcSaveDialog dialog(vdcSaveStart(doc));
        if (ws.ui().runDialog(dialog) != DialogEnd::Ok)
            return CommandResult::cancelled();
        const VdcSaveChoice& vdc = dialog.choice();
        if (!vdcSaveAllowed(vdc.saveType, workAnalysis.cellW, workAnalysis.cellH, workAnalysis.cols(),
                            workAnalysis.rows(), hasFont))
            return CommandResult::cancelled();
        takeVdcSave(vdc, params);
        saveSettings.includeHeader = params.includeHeader ? 1 : 0;
    } else {
        Vic2SaveDialog dialog(vic2SaveStart(doc));
        if (ws.ui().runDialog(dialog) != DialogEnd::Ok)
            return CommandResult::cancelled();
        const Vic2SaveChoice& vic2 = dialog.choice();
        // A layout the dialog would not offer is not written.
        if (!vic2SaveAllowed(vic2.saveType, workAnalysis.cellW, workAnalysis.state >= AnalysisColourLimited, hasFont))
            return CommandResult::cancelled();
        takeVic2Save(vic2, params);
    }
    if (!raster) {
        saveSettings.saveType = params.saveType;
        saveSettings.loadAddress = params.loadAddress;
    }

    std::string chosen;
    if (!ws.ui().chooseFile(request, chosen) || chosen.empty())
        return CommandResult::cancelled();
    if (raster) {
        const CommandResult named = rasterSaveParams(doc, kind == SaveKindGrey, chosen, params);
        saveSettings.path = params.path;
        if (!named.done())
            return named;
    } else {
        params.path = saveSettings.path = saveDialogPath(chosen, request.defaultExtension);
    }
    given = params;
    return CommandResult::ok();
}

CommandResult runSaveAs(Workspace& ws, const SaveAsParams& params)
{
    Document& doc = ws.document();
    const CYuvImage& workImage = doc.workImage();
    const CAnalysisData& workAnalysis = doc.workAnalysis();
    const int saveType = params.saveType;
    const bool rasterType = saveType >= SaveGreyBmp && saveType <= SavePgm;
    const bool vic2Type = saveType >= SaveDoodle && saveType <= SaveVic2ColourRam;
    const bool vdcType = saveType >= SaveGraphic6 && saveType <= SaveVdcAttributes;
    if (!rasterType) {
        const CbmAllowed allowed = cbmAllowed(doc, params.perCell);
        const bool hasFont = doc.clusterSet().fontImage.valid;
        if ((vic2Type || vdcType) && !allowed.coloured)
            return CommandResult::stopped(mustColourText(vic2Type));
        const bool layoutAllowed =
            vic2Type  ? allowed.vic2 && vic2SaveAllowed(saveType, workAnalysis.cellW,
                                                        workAnalysis.state >= AnalysisColourLimited, hasFont)
            : vdcType ? allowed.vdc && vdcSaveAllowed(saveType, workAnalysis.cellW, workAnalysis.cellH,
                                                      workAnalysis.cols(), workAnalysis.rows(), hasFont)
                      : false;
        if (!layoutAllowed)
            return CommandResult::stopped("Sorry, save type not supported.");
    }
    SaveSettings& saveSettings = doc.editSaveSettings();
    saveSettings.path = params.path;
    saveSettings.coloursPerCell = params.perCell;
    saveSettings.saveType = saveType;
    saveSettings.loadAddress = params.loadAddress;
    saveSettings.includeHeader = params.includeHeader ? 1 : 0;
    std::vector<uint8_t> bytes;
    if (auto error = rasterType ? writeRaster(workImage, saveSettings.path, saveType)
                                : writeCbmFile(doc, saveSettings, bytes))
        return CommandResult::failed(error->text, MessageIcon::Error);
    ws.workSaved();
    const std::string warning = rasterType ? std::string() : otherColoursWarning(doc, saveSettings, bytes);
    if (warning.empty())
        return CommandResult::ok();
    ws.quickInfo(warning);
    return CommandResult::noted(warning);
}
