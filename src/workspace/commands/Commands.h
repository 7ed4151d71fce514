#pragma once
// The run functions of the command table, one file each, and the window's readers of their
// parameters.

#include <string>

#include "transform/ErrorInfo.h"
#include "workspace/Command.h"

class CAnalysisData;

CommandResult runBrowse(Workspace& ws);
// "Open...": Browse, then Import of the picture chosen.
CommandResult runOpen(Workspace& ws);
CommandResult runImport(Workspace& ws, const ImportParams& params);
CommandResult runAdvanced(Workspace& ws);
CommandResult runCopy(Workspace& ws);
CommandResult runNew(Workspace& ws);
CommandResult runExchange(Workspace& ws);
CommandResult runBig(Workspace& ws);
CommandResult runEditPalette(Workspace& ws);
CommandResult runErrorInfo(Workspace& ws, const ErrorInfoParams& params);
// Error Info's report in its sections: the figures of the work image against the source, then
// the quality of the file ("" when the work image is for no Commodore file).
struct ErrorInfoReport {
    ErrorInfoFigures figures;
    std::string quality;
    std::string text() const;
};
// The report of Error Info, measured; Done when report holds it, else what the command ends with.
CommandResult measureErrorInfo(const Workspace& ws, const ErrorInfoParams& params, ErrorInfoReport& report);
// The window's Save As: the kind of file, its dialog and the file name fill the parameters.
CommandResult saveAsFromWindow(Workspace& ws, CommandParams& params);
CommandResult runSaveAs(Workspace& ws, const SaveAsParams& params);
CommandResult runDither(Workspace& ws, const DitherParams& params);
CommandResult runColor(Workspace& ws, const ColorParams& params);
CommandResult runSelectAllInList(Workspace& ws);
CommandResult runClearList(Workspace& ws);

// "Advanced..." needs a front end that can edit the import settings.
bool advancedEnabled(const Workspace& ws);

// The cluster and font commands.
CommandResult runFindExtreme(Workspace& ws);
CommandResult runFindCenter(Workspace& ws);
CommandResult runPreCenter(Workspace& ws);
CommandResult runMatchAll(Workspace& ws);
CommandResult runSplit(Workspace& ws, const SplitParams& params);
CommandResult runViewFont(Workspace& ws, const ViewFontParams& params);
CommandResult runBuildImage(Workspace& ws);
CommandResult runSaveFont(Workspace& ws);
CommandResult runClearFont(Workspace& ws);
CommandResult runOldFont(Workspace& ws);
CommandResult runApply(Workspace& ws, const ApplyParams& params);
CommandResult runMake(Workspace& ws, const MakeParams& params);
CommandResult runFast(Workspace& ws, const MakeParams& params);
// With "Fixed" ticked: "Old" loads a character set file, Match All matches every cell against
// its glyphs and colours it, and "Save" writes the text screen made (FixedCharset.cpp).
CommandResult runOldCharset(Workspace& ws);
CommandResult runFixedMatch(Workspace& ws);
CommandResult runSaveTextScreen(Workspace& ws);

// What the commands need before they can do anything; without it a press does nothing.
namespace needs {
bool sourceImage(const Workspace& ws);
bool workImage(const Workspace& ws);
bool shownWork(const Workspace& ws);            // the work view on show
bool analysedWork(const Workspace& ws);         // a work image and its complete analysis
bool shownAnalysedWork(const Workspace& ws);    // the same, on show in the work view
bool workOrSource(const Workspace& ws);
bool sourceAndWork(const Workspace& ws);
bool font(const Workspace& ws);                 // a font, and a complete analysis
bool colourLimitJob(const Workspace& ws);
} // namespace needs

// The parameters as the window holds them.
namespace window {
Strengths strengths(const Workspace& ws);
ImportParams importParams(const Workspace& ws);
ColorParams colorParams(const Workspace& ws);
DitherParams ditherParams(const Workspace& ws);
MakeParams makeParams(const Workspace& ws);
SplitParams splitParams(const Workspace& ws);
ViewFontParams viewFontParams(const Workspace& ws);
ApplyParams applyParams(const Workspace& ws);
ErrorInfoParams errorInfoParams(const Workspace& ws);
} // namespace window

// Steps the cluster commands share (ClusterSteps.cpp).
namespace clustersteps {
// True when every cell of the analysis is a member of a cluster.
bool everyCellMatched(const CAnalysisData& analysis);
// BuildFont of the work image in true colour.
void buildFont(Workspace& ws);
// The same, dithered to the current chip with these strengths.
void buildDitheredFont(Workspace& ws, const Strengths& strengths);
// "Lost %i, set %i clusters; tested %3.1f%%" into Quick Info; nothing when no cluster or no
// cell is left to count on.
void reportMatch(Workspace& ws, int lost, int done, int cells);
// Marks the cell of cluster k's nearest member, unless "Item shows" is "None".
void markNearest(Workspace& ws, int k);
} // namespace clustersteps

// What Save As takes from its dialogs, for the window and for a caller that fills the
// parameters itself (SaveAs.cpp). A raster file of the name chosen (its extension proposed
// when it has none) is of the kind its extension names; Stopped when it names none.
struct Vic2SaveChoice;
struct VdcSaveChoice;
class Document;
enum class LayoutFamily : int;
CommandResult rasterSaveParams(const Document& doc, LayoutFamily family, const std::string& chosen,
                               SaveAsParams& params);
// The layout dialogs as they would open now, and what their OK hands back.
Vic2SaveChoice vic2SaveStart(const Document& doc);
VdcSaveChoice vdcSaveStart(const Document& doc);
void takeVic2Save(const Vic2SaveChoice& choice, SaveAsParams& params);
void takeVdcSave(const VdcSaveChoice& choice, SaveAsParams& params);
