// "Split": the widest clusters split in two, within the "New" limit and "Max".
#include <cstdio>
#include <cstdlib>

#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runSplit(Workspace& ws, const SplitParams& params)
{
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();
    if (set.clusterCount <= 0) {
        ws.run(ctl::FindExtreme, NoParams{});
        if (set.clusterCount <= 0)
            return CommandResult::nothing();
    }

    const int a = params.newLimit;
    int limit = -1;
    if (a >= 0) {
        int fresh = 0;
        for (int k = set.clusterCount - 1; k >= 0; --k)
            fresh += (set.clusters[k].flags & clusterflag::OldCharacter) ? 0 : 1;
        if (fresh >= a)
            return CommandResult::stopped("Can't split anymore (new cluster limit).");
        limit = int(a - fresh);
    }

    if (!clustersteps::everyCellMatched(doc.workAnalysis()))
        if (CommandResult matched = ws.run(ctl::MatchAll, NoParams{}); matched.failedToRun())
            return matched;
    const int made = set.Split(limit);
    if (made == 0)
        return CommandResult::stopped(set.clusterCount < set.maxClusters ? "No clusters need to be split."
                                                                          : "Already have Max Clusters.");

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
