// The cluster list, the selection marks of clusters and the cluster window.
#include <algorithm>

#include "workspace/Workspace.h"

bool Workspace::workViewShown() const { return !window_.workView().empty() && !window_.workViewClean().empty(); }

void Workspace::AddListItem(int k)
{
    const CClusterSet& set = doc_.clusterSet();
    std::vector<ClusterListRow> rows = window_.clusterListRows();
    if (int(rows.size()) > k) {
        RefreshListItem(k);
        return;
    }
    const int matches = k >= 0 && k < set.clusterCount ? set.clusters[k].memberCount : 0;
    rows.insert(rows.begin() + std::clamp(k, 0, int(rows.size())), ClusterListRow{k, matches});
    window_.setClusterListRows(std::move(rows));
    ui_.clusterListChanged();
}

void Workspace::RefreshListItem(int k)
{
    const CClusterSet& set = doc_.clusterSet();
    if (k < 0 || k >= set.clusterCount)
        return;
    std::vector<ClusterListRow> rows = window_.clusterListRows();
    for (ClusterListRow& row : rows)
        if (row.cluster == k) {
            row.matches = set.clusters[k].memberCount;
            window_.setClusterListRows(std::move(rows));
            ui_.clusterListChanged();
            return;
        }
}

void Workspace::deleteListRowsFrom(int count)
{
    std::vector<ClusterListRow> rows = window_.clusterListRows();
    const auto end = std::remove_if(rows.begin(), rows.end(), [count](const ClusterListRow& r) { return r.cluster >= count; });
    if (end == rows.end())
        return;
    rows.erase(end, rows.end());
    window_.setClusterListRows(std::move(rows));
    ui_.clusterListChanged();
}

void Workspace::markCell(int cell)
{
    const CAnalysisData& a = doc_.workAnalysis();
    if (cell < 0 || cell >= a.cellCount() || a.cols() <= 0)
        return;
    const int col = cell % a.cols(), row = cell / a.cols();
    MarkCells(a.cols(), a.rows(), col, row, col + 1, row + 1);
}

void Workspace::ShowCluster(int, bool)
{
    // Placeholder until the selection reports land.
}
