// "Save As...": the kind of file, the file name, then the writer.

#include <algorithm>
#include <filesystem>

#include "output/Layouts.h"
#include "output/OtherCells.h"
#include "output/RasterWriter.h"
#include "output/Vic2Program.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// What was written, in Quick Info: the file's name, its layout and its size on the disk.
void reportSave(Workspace& ws, const LayoutDescriptor& layout, const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const size_t slash = path.find_last_of('/');
    std::string text = "Saved " + path.substr(slash == std::string::npos ? 0 : slash + 1) + ": " + layout.filterName;
    if (!error)
        text += ", " + std::to_string(size) + " bytes";
    ws.quickInfo(text);
}

// The VIC-II or VDC file of the work image, or the runnable program of it, written whole or not
// at all; bytes are what the layout holds (a program's without its load address).
std::optional<FileError> writeCbmFile(const Document& doc, const SaveSettings& settings, const SaveAsParams& params,
                                      std::vector<uint8_t>& bytes)
{
    const CbmSource source{doc.workImage(), doc.workAnalysis(), doc.clusterSet().fontImage, doc.currentChip()};
    const LayoutDescriptor& layout = layoutOf(settings.saveType);
    LayoutFile made = layout.write(source, settings);
    if (!made)
        return FileError{refusalText(made.refusal)};
    bytes = std::move(made.bytes);
    ProgramFile program;
    if (params.program) {
        program = vic2Program(layout, bytes, doc.workAnalysis().cellW, params.border);
        if (!program)
            return FileError{programRefusalText(program.refusal, layout)};
    }
    const std::vector<uint8_t>& written = params.program ? program.bytes : bytes;
    FileWriter file;
    if (auto error = file.create(settings.path))
        return error;
    file.write(written.data(), written.size());
    return file.commit();
}

// What the layout's cells share that a cell's own colours may miss.
const char* sharedColoursText(const LayoutDescriptor& layout)
{
    if (layout.fliSections.empty())
        return "no shared background";
    if (layout.cellMode == CellMode::Hires)
        return "two colours a pixel row of a character, the FLI bug's three columns";
    const bool lineBackgrounds = std::find(layout.fliSections.begin(), layout.fliSections.end(),
                                           fli::Section::LineBackgrounds) != layout.fliSections.end();
    return lineBackgrounds ? "one background a raster line, one colour RAM colour a character, the FLI bug's three columns"
                           : "a black background, one colour RAM colour a character, the FLI bug's three columns";
}

// When the file's screen-wide colours hide colours of the cells, how many cells show others;
// "" when it shows the work image as it is.
std::string otherColoursWarning(const Document& doc, const SaveSettings& settings, const std::vector<uint8_t>& bytes)
{
    const CAnalysisData& analysis = doc.workAnalysis();
    const LayoutDescriptor& layout = layoutOf(settings.saveType);
    if (!sharesScreenColours(layout, analysis.cellW))
        return {};
    const std::optional<OtherCells> count =
        cellsShownOtherwise(bytes, settings, doc.workImage(), analysis, doc.currentChip());
    if (!count || count->other == 0)
        return {};
    return "Saved " + settings.path + ": " + std::to_string(count->other) + " of " + std::to_string(count->cells) +
           " cells will show other colours (" + sharedColoursText(layout) + ")";
}

// The work image's cells as the layouts' checks read them, with "/Cell" colours per cell.
LayoutInput cellsOf(const Document& doc, int perCell)
{
    const CAnalysisData& a = doc.workAnalysis();
    LayoutInput cells;
    cells.chip = doc.currentChipId();
    takeGrid(cells, a);
    cells.coloursPerCell = perCell;
    cells.coloured = a.state >= AnalysisColourLimited;
    cells.hasFont = doc.clusterSet().fontImage.valid;
    return cells;
}

bool offered(const Document& doc, const LayoutInput& cells, LayoutFamily family)
{
    return familyOffered(family, cells, doc.workImage().width, doc.workImage().height);
}

const char* mustColourText(LayoutFamily family)
{
    return family == LayoutFamily::Vic2 ? "Must assign chip Color or Build Font\r\nbefore saving VIC2 format."
                                        : "Must assign chip Color or Build Font\r\nbefore saving VDC format.";
}

// Whether the cells can be written in the layout as its dialog would let them be.
bool layoutAllowed(const Document& doc, const LayoutInput& cells, const LayoutDescriptor& layout)
{
    if (!offered(doc, cells, layout.family))
        return false;
    if (layout.family == LayoutFamily::Vic2)
        return vic2SaveAllowed(layout.type, cells.cellW, cells.coloured, cells.hasFont, cells.cellH);
    if (layout.family == LayoutFamily::Vdc)
        return vdcSaveAllowed(layout.type, cells.cellW, cells.cellH, cells.columns, cells.rows, cells.hasFont);
    return true;
}

} // namespace

CommandResult rasterSaveParams(const Document& doc, LayoutFamily family, const std::string& chosen, SaveAsParams& params)
{
    const ProposedExtension proposed = proposedExtension(family, fileExtension(doc.saveSettings().path));
    params.path = saveDialogPath(chosen, proposed.extension);
    const LayoutDescriptor* layout = layoutByExtension(family, fileExtension(params.path));
    if (!layout)
        return CommandResult::stopped(family == LayoutFamily::Colour24 ? "Unknown extension for 24-bit color"
                                                                       : "Unknown extension for 8-bit gray scale");
    params.saveType = layout->type;
    params.loadAddress = -1;
    return CommandResult::ok();
}

Vic2SaveChoice vic2SaveStart(const Document& doc)
{
    const SaveSettings& saved = doc.saveSettings();
    const CAnalysisData& a = doc.workAnalysis();
    return startVic2Save(saved.saveType, saved.loadAddress, a.cellW, a.state >= AnalysisColourLimited,
                         doc.clusterSet().fontImage.valid, a.cellH);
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
    const LayoutInput cells = cellsOf(doc, params.perCell);
    // The last layout's family, or 24-bit colour when its family is not offered now.
    const LayoutFamily last = layoutOf(saveSettings.saveType).family;
    const int preselection = int(offered(doc, cells, last) ? last : LayoutFamily::Colour24);

    SaveKindDialog kindDialog(offered(doc, cells, LayoutFamily::Vic2), offered(doc, cells, LayoutFamily::Vdc),
                              preselection);
    for (const LayoutFamily family : {LayoutFamily::Vic2, LayoutFamily::Vdc})
        kindDialog.setNeeds(int(family),
                            familyNeeds(family, cells, doc.workImage().width, doc.workImage().height));
    if (ws.ui().runDialog(kindDialog) != DialogEnd::Ok || kindDialog.kind() == SaveKindNone)
        return CommandResult::cancelled();
    const LayoutFamily family = LayoutFamily(kindDialog.kind());
    if (!offered(doc, cells, family))
        return CommandResult::cancelled();   // a disabled choice cannot be taken

    FileDialogRequest request;
    request.save = true;
    request.caption = "Save As";
    request.initialPath = saveSettings.path;
    const bool raster = family == LayoutFamily::Colour24 || family == LayoutFamily::Grey8;
    request.filter = saveDialogFilter(family);
    // The choices of a layout dialog are remembered for its next opening, even when the file
    // dialog is cancelled.
    if (raster) {
        const ProposedExtension proposed = proposedExtension(family, fileExtension(saveSettings.path));
        request.defaultExtension = proposed.extension;
        request.filterIndex = proposed.filterIndex;
        request.initialPath = proposedSaveName(saveSettings.path, ws.text(ctl::File), proposed.extension);
    } else if (!cells.coloured && !cells.hasFont) {
        return CommandResult::stopped(mustColourText(family));
    } else if (family == LayoutFamily::Vdc) {
        VdcSaveDialog dialog(vdcSaveStart(doc));
        if (ws.ui().runDialog(dialog) != DialogEnd::Ok)
            return CommandResult::cancelled();
        const VdcSaveChoice& vdc = dialog.choice();
        if (!vdcSaveAllowed(vdc.saveType, workAnalysis.cellW, workAnalysis.cellH, workAnalysis.cols(),
                            workAnalysis.rows(), cells.hasFont))
            return CommandResult::cancelled();
        takeVdcSave(vdc, params);
        saveSettings.includeHeader = params.includeHeader ? 1 : 0;
    } else {
        Vic2SaveDialog dialog(vic2SaveStart(doc));
        if (ws.ui().runDialog(dialog) != DialogEnd::Ok)
            return CommandResult::cancelled();
        const Vic2SaveChoice& vic2 = dialog.choice();
        // A layout the dialog would not offer is not written.
        if (!vic2SaveAllowed(vic2.saveType, workAnalysis.cellW, cells.coloured, cells.hasFont, workAnalysis.cellH))
            return CommandResult::cancelled();
        takeVic2Save(vic2, params);
    }
    if (!raster) {
        saveSettings.saveType = params.saveType;
        saveSettings.loadAddress = params.loadAddress;
        // The file dialog offers the layout chosen, by its name and extension.
        const LayoutDescriptor& chosenLayout = layoutOf(params.saveType);
        request.filter = saveDialogFilter(chosenLayout);
        request.defaultExtension = chosenLayout.extension;
        request.initialPath = proposedSaveName(saveSettings.path, ws.text(ctl::File), chosenLayout.extension);
    }

    std::string chosen;
    if (!ws.ui().chooseFile(request, chosen) || chosen.empty())
        return CommandResult::cancelled();
    if (raster) {
        const CommandResult named = rasterSaveParams(doc, family, chosen, params);
        saveSettings.path = params.path;
        if (!named.done())
            return named;
    } else {
        params.path = saveSettings.path = saveDialogPath(chosen, request.defaultExtension);
        params.program = isProgramName(params.path);
    }
    given = params;
    return CommandResult::ok();
}

CommandResult runSaveAs(Workspace& ws, const SaveAsParams& params)
{
    Document& doc = ws.document();
    const LayoutDescriptor* layout = findLayout(params.saveType);
    if (!layout)
        return CommandResult::stopped(refusalText(WriteRefusal::OtherFamily));
    const bool rasterType = !layout->write;
    if (!rasterType) {
        const LayoutInput cells = cellsOf(doc, params.perCell);
        if (!cells.coloured && !cells.hasFont)
            return CommandResult::stopped(mustColourText(layout->family));
        if (!layoutAllowed(doc, cells, *layout))
            return CommandResult::stopped(refusalText(WriteRefusal::OtherFamily));
    }
    if (params.program)
        if (const ProgramRefusal why = programPossible(*layout); why != ProgramRefusal::None)
            return CommandResult::stopped(programRefusalText(why, *layout));
    SaveSettings& saveSettings = doc.editSaveSettings();
    saveSettings.path = params.path;
    saveSettings.coloursPerCell = params.perCell;
    saveSettings.saveType = params.saveType;
    saveSettings.loadAddress = params.loadAddress;
    saveSettings.includeHeader = params.includeHeader ? 1 : 0;
    // A program holds its layout without a load address: it loads at $0801 as a whole.
    SaveSettings written = saveSettings;
    if (params.program)
        written.loadAddress = -1;
    std::vector<uint8_t> bytes;
    if (auto error = rasterType ? writeRaster(doc.workImage(), saveSettings.path, layout->type)
                                : writeCbmFile(doc, written, params, bytes))
        return CommandResult::failed(error->text, MessageIcon::Error);
    ws.workSaved();
    reportSave(ws, *layout, saveSettings.path);
    const std::string warning = rasterType ? std::string() : otherColoursWarning(doc, written, bytes);
    if (warning.empty())
        return CommandResult::ok();
    ws.quickInfo(warning);
    return CommandResult::noted(warning);
}
