// "Find Center": a cluster seeded at the cell nearest the picture's average cell.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runFindCenter(Workspace& ws)
{
    Document& doc = ws.document();
    if (!doc.workComplete()) {
        ws.clusters().RestoreCleanView();
        return CommandResult::nothing();
    }
    const CAnalysisData& analysis = doc.workAnalysis();
    CClusterSet& set = doc.editClusterSet();
    const float cells = float(analysis.cols() * analysis.rows());
    const float tY = float(analysis.whole.y.sum) / cells;
    const float tU = float(analysis.whole.u.sum) / cells;
    const float tV = float(analysis.whole.v.sum) / cells;
    const CellPosition at = FindNearestCell(analysis, tY, tU, tV, true, true, true);
    const int c = at.col + analysis.cols() * at.row;
    if (!(analysis.cell(c).flags & clusterflag::Member)) {
        const int k = set.NewCluster(ClusterVector{tY, tU, tV, 0, 0, 0}, c);
        if (k >= 0)
            ws.clusters().AddListItem(k);
    }
    ws.clusters().RestoreCleanView();
    if (analysis.cell(c).flags & clusterflag::Member)
        ws.clusters().ShowCluster(analysis.cell(c).cluster, false);
    return CommandResult::ok();
}
