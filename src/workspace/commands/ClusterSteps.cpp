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

void buildFont(Workspace& ws, bool dithered)
{
    Document& doc = ws.document();
    if (!dithered) {
        doc.editClusterSet().BuildFont(doc.workImage(), nullptr, &doc.oldFont());
        return;
    }
    FontDitherer ditherer(doc.editCurrentChip(), ws.strength(ctl::StrengthY), ws.strength(ctl::StrengthU),
                          ws.strength(ctl::StrengthV));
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
