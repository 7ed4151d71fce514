#include <algorithm>

#include "workspace/Command.h"

#include "workspace/Controls.h"
#include "workspace/Targets.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

bool alwaysAvailable(const Workspace&) { return true; }

namespace needs {

bool sourceImage(const Workspace& ws) { return ws.document().sourceImage().valid; }
bool workImage(const Workspace& ws) { return ws.document().workImage().valid; }
bool shownWork(const Workspace& ws) { return ws.workViewShown(); }
bool analysedWork(const Workspace& ws) { return ws.document().workComplete() && workImage(ws); }
bool shownAnalysedWork(const Workspace& ws) { return ws.document().workComplete() && ws.workViewShown(); }
bool workOrSource(const Workspace& ws) { return workImage(ws) || sourceImage(ws); }
bool sourceAndWork(const Workspace& ws) { return sourceImage(ws) && workImage(ws); }
bool font(const Workspace& ws) { return ws.document().clusterSet().fontImage.valid && ws.document().workComplete(); }

} // namespace needs

namespace window {

Strengths strengths(const Workspace& ws)
{
    return {ws.strength(ctl::StrengthY), ws.strength(ctl::StrengthU), ws.strength(ctl::StrengthV)};
}

ImportParams importParams(const Workspace& ws) { return {ws.text(ctl::File), ws.document().importSettings()}; }

ColorParams colorParams(const Workspace& ws)
{
    ColorParams params{ws.controlInt(ctl::PerCell),
                       strengths(ws),
                       ws.selection(ctl::Background),
                       ws.checked(ctl::BestColour),
                       DitherMode(ws.selection(ctl::Dithering)),
                       LineMode(std::max(0, ws.selection(ctl::LineMode))),
                       FliBug(std::max(0, ws.selection(ctl::FliBug)))};
    // A target of one colour pair for the screen has Color search it.
    const LayoutDescriptor* target = targetLayout(ws.selection(ctl::Target));
    params.screenPair = target && target->defaults.screenPair;
    return params;
}

DitherParams ditherParams(const Workspace& ws) { return {strengths(ws)}; }

MakeParams makeParams(const Workspace& ws)
{
    // "New" as the cluster commands read it: sign, 0x for hexadecimal, a leading 0 for octal.
    return {ws.document().clusterSet().maxClusters, ws.controlInt(ctl::NewClusters, 0), ws.checked(ctl::AndDither),
            ws.document().fontQuality(), strengths(ws)};
}

SplitParams splitParams(const Workspace& ws) { return {ws.controlInt(ctl::NewClusters, 0)}; }
ViewFontParams viewFontParams(const Workspace& ws) { return {strengths(ws)}; }
ApplyParams applyParams(const Workspace& ws) { return {ws.selection(ctl::WaveletType)}; }
ErrorInfoParams errorInfoParams(const Workspace& ws) { return {ws.controlInt(ctl::PerCell)}; }

} // namespace window

namespace {

// A command without inputs: nothing to read.
CommandResult noParams(Workspace&, CommandParams& params)
{
    params = NoParams{};
    return CommandResult::ok();
}

template <CommandResult (*Run)(Workspace&)>
CommandResult plain(Workspace& ws, const CommandParams&)
{
    return Run(ws);
}

template <class P, P (*Read)(const Workspace&)>
CommandResult read(Workspace& ws, CommandParams& params)
{
    params = Read(ws);
    return CommandResult::ok();
}

template <class P, CommandResult (*Run)(Workspace&, const P&)>
CommandResult typed(Workspace& ws, const CommandParams& params)
{
    if (const P* p = std::get_if<P>(&params))
        return Run(ws, *p);
    return CommandResult::failed("Internal error: the command was given the parameters of another.");
}

const char* const kLeavesImage = "Cancel leaves the work image as it was";
const char* const kKeepsCycle = "Cancel keeps the clusters of the last whole cycle";
const char* const kLeavesClusters = "Cancel leaves the work image and clusters as they were";

} // namespace

const std::vector<Command>& commandTable()
{
    using namespace needs;
    // A button without a row here is not built yet: the window disables it.
    static const std::vector<Command> table = {
        {ctl::Browse, alwaysAvailable, alwaysAvailable, noParams, plain<runBrowse>, nullptr},
        {ctl::Import, alwaysAvailable, alwaysAvailable, read<ImportParams, window::importParams>,
         typed<ImportParams, runImport>, nullptr},
        {ctl::Advanced, advancedEnabled, alwaysAvailable, noParams, plain<runAdvanced>, nullptr},
        {ctl::Exchange, alwaysAvailable, alwaysAvailable, noParams, plain<runExchange>, nullptr},
        {ctl::New, alwaysAvailable, alwaysAvailable, noParams, plain<runNew>, nullptr},
        {ctl::Copy, alwaysAvailable, sourceImage, noParams, plain<runCopy>, nullptr},
        {ctl::Big, alwaysAvailable, workImage, noParams, plain<runBig>, nullptr},
        {ctl::EditPalette, alwaysAvailable, alwaysAvailable, noParams, plain<runEditPalette>, nullptr},
        {ctl::Dither, alwaysAvailable, workImage, read<DitherParams, window::ditherParams>,
         typed<DitherParams, runDither>, kLeavesImage},
        {ctl::Color, alwaysAvailable, colourLimitJob, read<ColorParams, window::colorParams>,
         typed<ColorParams, runColor>, kLeavesClusters},
        {ctl::FindExtreme, alwaysAvailable, shownAnalysedWork, noParams, plain<runFindExtreme>, nullptr},
        {ctl::FindCenter, alwaysAvailable, shownWork, noParams, plain<runFindCenter>, nullptr},
        {ctl::PreCenter, alwaysAvailable, analysedWork, noParams, plain<runPreCenter>, nullptr},
        {ctl::MatchAll, alwaysAvailable, shownAnalysedWork, noParams, plain<runMatchAll>, nullptr},
        {ctl::Split, alwaysAvailable, shownAnalysedWork, read<SplitParams, window::splitParams>,
         typed<SplitParams, runSplit>, nullptr},
        {ctl::ViewFont, alwaysAvailable, analysedWork, read<ViewFontParams, window::viewFontParams>,
         typed<ViewFontParams, runViewFont>, nullptr},
        {ctl::BuildImage, alwaysAvailable, font, noParams, plain<runBuildImage>, nullptr},
        {ctl::SaveFont, alwaysAvailable, alwaysAvailable, noParams, plain<runSaveFont>, nullptr},
        {ctl::ClearFont, alwaysAvailable, alwaysAvailable, noParams, plain<runClearFont>, nullptr},
        {ctl::Old, alwaysAvailable, analysedWork, noParams, plain<runOldFont>, nullptr},
        {ctl::Make, alwaysAvailable, analysedWork, read<MakeParams, window::makeParams>, typed<MakeParams, runMake>,
         kKeepsCycle},
        {ctl::Fast, alwaysAvailable, analysedWork, read<MakeParams, window::makeParams>, typed<MakeParams, runFast>,
         kKeepsCycle},
        {ctl::SelectAllInList, alwaysAvailable, alwaysAvailable, noParams, plain<runSelectAllInList>, nullptr},
        {ctl::ClearList, alwaysAvailable, alwaysAvailable, noParams, plain<runClearList>, nullptr},
        {ctl::Apply, alwaysAvailable, workOrSource, read<ApplyParams, window::applyParams>,
         typed<ApplyParams, runApply>, nullptr},
        {ctl::ErrorInfo, alwaysAvailable, sourceAndWork, read<ErrorInfoParams, window::errorInfoParams>,
         typed<ErrorInfoParams, runErrorInfo>, nullptr},
        {ctl::SaveAs, alwaysAvailable, analysedWork, saveAsFromWindow, typed<SaveAsParams, runSaveAs>, nullptr},
        {ctl::Open, alwaysAvailable, alwaysAvailable, noParams, plain<runOpen>, nullptr},
    };
    return table;
}

const Command* findCommand(int id)
{
    for (const Command& command : commandTable())
        if (command.id == id)
            return &command;
    return nullptr;
}
