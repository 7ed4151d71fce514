// "Make": a whole font for the work image in one go, from the seeds of Find Extreme.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"
#include "workspace/commands/MakeCycles.h"

CommandResult runMake(Workspace& ws, const MakeParams& params)
{
    Document& doc = ws.document();
    if (!workMatchesAnalysis(doc))
        return CommandResult::stopped("Analysis data does not match work image.");
    takeMakeParams(doc, params);
    ws.clusters().RestoreCleanView();
    const CClusterSet& set = doc.clusterSet();
    if (set.clusterCount <= 0) {
        ws.run(ctl::FindExtreme, NoParams{});
        if (set.clusterCount <= 0)
            return CommandResult::stopped("Didn't find any clusters?!");
    }
    MakeStats st;
    const CommandResult result = MakeCycles(ws, true, params.newLimit, st);
    if (result.status == CommandStatus::Cancelled)
        showCurrentClusterList(ws);
    if (!result.done())
        return result;
    return MakeReport(ws, st, params);
}
