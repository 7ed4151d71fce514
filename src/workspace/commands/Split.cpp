// "Split": the widest clusters split in two, within the "New" limit and "Max".
#include <cstdio>
#include <cstdlib>

#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runSplit(Workspace& ws)
{
    Document& doc = ws.document();
    if (!doc.workComplete() || !ws.workViewShown())
        return CommandResult::stopped();
    CClusterSet& set = doc.editClusterSet();
    if (set.clusterCount <= 0) {
        runFindExtreme(ws);
        if (set.clusterCount <= 0)
            return CommandResult::stopped();
    }

    // "New" as C reads a number: sign, 0x for hexadecimal, a leading 0 for octal.
    const int a = ws.controlInt(ctl::NewClusters, 0);
    int limit = -1;
    if (a >= 0) {
        int fresh = 0;
        for (int k = set.clusterCount - 1; k >= 0; --k)
            fresh += (set.clusters[k].flags & clusterflag::OldCharacter) ? 0 : 1;
        if (fresh >= a)
            return ws.stop("Can't split anymore (new cluster limit).");
        limit = int(a - fresh);
    }

    if (!clustersteps::everyCellMatched(doc.workAnalysis()))
        runMatchAll(ws);
    const int made = set.Split(limit);
    if (made == 0)
        return ws.stop(set.clusterCount < set.maxClusters ? "No clusters need to be split." : "Already have Max Clusters.");

    char text[48];
    std::snprintf(text, sizeof text, "Split %i clusters", made);
    ws.quickInfo(text);
    ws.clusters().RestoreCleanView();
    ws.window().setListUpdating(true);
    for (int k = set.clusterCount - made; k < set.clusterCount; ++k)
        ws.clusters().AddListItem(k);
    ws.window().setListUpdating(false);
    for (int k = set.clusterCount - 1; k >= 0; --k) {
        if (!(set.clusters[k].flags & clusterflag::Shown))
            continue;
        clustersteps::markNearest(ws, k);
        ws.clusters().RefreshListItem(k);
    }
    return CommandResult::ok();
}
