// Steps the cluster and font commands share.
#include <cstdio>

#include "chips/FontDitherer.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace clustersteps {

bool everyCellMatched(const CAnalysisData& analysis)
{
    for (int i = analysis.cellCount() - 1; i >= 0; --i)
        if (!(analysis.cell(i).flags & clusterflag::Member))
            return false;
    return true;
}

void buildFont(Workspace& ws)
{
    Document& doc = ws.document();
    doc.editClusterSet().BuildFont(doc.workImage(), nullptr, &doc.oldFont());
}

void buildDitheredFont(Workspace& ws, const Strengths& strengths)
{
    Document& doc = ws.document();
    FontDitherer ditherer(doc.editCurrentChip(), strengths.y, strengths.u, strengths.v);
    doc.editClusterSet().BuildFont(doc.workImage(), &ditherer, &doc.oldFont());
}

void reportMatch(Workspace& ws, int lost, int done, int cells)
{
    const int clusters = ws.document().clusterSet().clusterCount;
    if (clusters <= 0 || cells <= 0)
        return;
    char text[96];
    std::snprintf(text, sizeof text, "Lost %i, set %i clusters; tested %3.1f%%", lost, clusters,
                  double(done) * 100 / clusters / cells);
    ws.quickInfo(text);
}

void markNearest(Workspace& ws, int k)
{
    const CClusterSet& set = ws.document().clusterSet();
    if (ws.selection(ctl::ItemShows) == item::ShowsNone || k < 0 || k >= set.clusterCount)
        return;
    const Cluster& cluster = set.clusters[k];
    if (cluster.memberCount > 0 && cluster.nearest >= 0 && cluster.nearest < cluster.memberCount)
        ws.clusters().markCell(cluster.members[cluster.nearest].cell);
}

} // namespace clustersteps
