// "Match All": every cell to its nearest cluster; clusters left without members go.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runMatchAll(Workspace& ws)
{
    if (ws.checked(ctl::Fixed))
        return runFixedMatch(ws);
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();
    if (set.clusterCount <= 0)
        return CommandResult::stopped("Need at least one cluster defined to begin mapping all.");
    if (!set.fontImage.valid) {
        clustersteps::buildFont(ws);
        if (!set.fontImage.valid)
            return CommandResult::stopped("Font error.");
    }
    ws.clusters().RestoreCleanView();
    const MatchStats s = set.MatchAll(doc.workImage(), true);
    if (s.cells <= 0)
        return CommandResult::nothing();
    clustersteps::reportMatch(ws, s.dropped, s.done, s.cells);
    ws.clusters().deleteListRowsFrom(set.clusterCount);
    for (int k = set.clusterCount - 1; k >= 0; --k) {
        clustersteps::markNearest(ws, k);
        ws.clusters().RefreshListItem(k);
    }
    return CommandResult::ok();
}
