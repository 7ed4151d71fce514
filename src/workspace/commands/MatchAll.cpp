// "Match All": every cell to its nearest cluster; clusters left without members go.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runMatchAll(Workspace& ws)
{
    Document& doc = ws.document();
    if (!doc.workComplete() || !ws.workViewShown())
        return CommandResult::stopped();
    CClusterSet& set = doc.editClusterSet();
    if (set.clusterCount <= 0)
        return ws.stop("Need at least one cluster defined to begin mapping all.");
    if (!set.fontImage.valid) {
        clustersteps::buildFont(ws, false);
        if (!set.fontImage.valid)
            return ws.stop("Font error.");
    }
    ws.clusters().RestoreCleanView();
    const MatchStats s = set.MatchAll(doc.workImage(), true);
    if (s.cells <= 0)
        return CommandResult::stopped();
    clustersteps::reportMatch(ws, s.dropped, s.done, s.cells);
    ws.clusters().deleteListRowsFrom(set.clusterCount);
    for (int k = set.clusterCount - 1; k >= 0; --k) {
        clustersteps::markNearest(ws, k);
        ws.clusters().RefreshListItem(k);
    }
    return CommandResult::ok();
}
