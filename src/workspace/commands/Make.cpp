// "Make": a whole font for the work image in one go, from the seeds of Find Extreme.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"
#include "workspace/commands/MakeCycles.h"

CommandResult runMake(Workspace& ws)
{
    Document& doc = ws.document();
    if (!doc.workComplete() || !doc.workImage().valid)
        return CommandResult::stopped();
    if (!workMatchesAnalysis(doc))
        return ws.stop("Analysis data does not match work image.");
    ws.clusters().RestoreCleanView();
    const CClusterSet& set = doc.clusterSet();
    if (set.clusterCount <= 0) {
        runFindExtreme(ws);
        if (set.clusterCount <= 0)
            return ws.stop("Didn't find any clusters?!");
    }
    MakeStats st;
    const CommandResult result = MakeCycles(ws, true, newClusterLimit(ws), st);
    if (result.status == CommandStatus::Cancelled)
        showCurrentClusterList(ws);
    if (!result.done())
        return result;
    return MakeReport(ws, st);
}
