// The cluster list, the selection marks of clusters, the cluster window and the reports of a
// click on the work picture.
#include <algorithm>
#include <cmath>

#include "workspace/AnalysisReport.h"
#include "workspace/ClusterListView.h"
#include "workspace/Workspace.h"

namespace {

// Items of "Item shows" besides item::AllCells.
constexpr int kShowNone = 0;
constexpr int kShowFarthest = 3;

// Items of "Select Area".
enum SelectArea : int { AreaCell, AreaColumn, AreaRow, AreaNovette, AreaAll, AreaCluster };

// A DC value stored into a 16-bit sum field: truncated toward zero, wrapping as the field does.
int32_t truncatedSum(float value)
{
    const double t = std::trunc(double(value));
    return t > -2147483648.0 && t < 2147483648.0 ? int32_t(t) : 0;
}

// A member's one-cell view made to describe a vector: its DC values as the sums, stored as the
// record's 16-bit sums would hold them (the luma one unsigned), its AC values as the deviations.
void describeVector(RegionStats& view, const ClusterVector& v)
{
    view.y.sum = uint16_t(truncatedSum(v.dcY));
    view.u.sum = int16_t(truncatedSum(v.dcU));
    view.v.sum = int16_t(truncatedSum(v.dcV));
    view.y.deviation = v.acY;
    view.u.deviation = v.acU;
    view.v.deviation = v.acV;
}

// Band 0, 1 or 2 of the novettes a column or row lies in, from the first cells of bands 1 and 2.
int bandOf(int position, int secondBand, int thirdBand)
{
    return position < secondBand ? 0 : position < thirdBand ? 1 : 2;
}

} // namespace

Document& ClusterListView::doc() const { return ws_.document(); }
WindowState& ClusterListView::window() const { return ws_.window(); }
UserInterface& ClusterListView::ui() const { return ws_.ui(); }

void ClusterListView::AddListItem(int k)
{
    const CClusterSet& set = doc().clusterSet();
    if (int(window().clusterListRows().size()) > k) {
        RefreshListItem(k);
        return;
    }
    const int matches = k >= 0 && k < set.clusterCount ? set.clusters[k].memberCount : 0;
    window().insertClusterListRow(k, ClusterListRow{k, matches});
    ui().clusterListChanged();
}

void ClusterListView::RefreshListItem(int k)
{
    const CClusterSet& set = doc().clusterSet();
    if (k < 0 || k >= set.clusterCount)
        return;
    if (ClusterListRow* row = window().clusterListRow(k)) {
        row->matches = set.clusters[k].memberCount;
        ui().clusterListChanged();
    }
}

void ClusterListView::deleteListRowsFrom(int count)
{
    if (window().eraseClusterListRowsFrom(count))
        ui().clusterListChanged();
}

void ClusterListView::selectListRow(int k)
{
    ClusterListRow* row = window().clusterListRow(k);
    if (!row || row->selected)
        return;
    row->selected = true;
    ui().clusterListChanged();
}

void ClusterListView::deselectListRows()
{
    if (window().deselectClusterListRows())
        ui().clusterListChanged();
}

void ClusterListView::clearClusterList()
{
    window().setClusterListRows({});
    ui().clusterListChanged();
}

void ClusterListView::hideClusterWindow()
{
    window().setClusterWindowVisible(false);
    ui().setClusterWindowVisible(false);
}

void ClusterListView::showClusterWindow(const std::string& caption, const std::string& text)
{
    window().setClusterWindowReport(caption, text);
    ui().setClusterReport(caption, text);
    window().setClusterWindowVisible(true);
    ui().setClusterWindowVisible(true);
}

void ClusterListView::ShowCluster(int k, bool selectInList)
{
    CClusterSet& set = doc().editClusterSet();
    const CAnalysisData& a = doc().workAnalysis();
    if (k < 0 || k >= set.clusterCount || !doc().workComplete())
        return;
    Cluster& c = set.clusters[k];
    c.flags |= clusterflag::Shown;
    if (selectInList)
        selectListRow(k);
    const int mode = ws_.selection(ctl::ItemShows);
    if (mode == kShowNone || c.memberCount <= 0) {
        hideClusterWindow();
        return;
    }

    // The member the report describes: the farthest for "Farthest", else the nearest.
    const bool farthest = mode == kShowFarthest;
    const int position = farthest ? c.farthest : c.nearest;
    const int cell = c.members[position >= 0 && position < c.memberCount ? position : 0].cell;
    if (mode == item::AllCells) {
        for (int m = c.memberCount - 1; m >= 0; --m)
            markCell(c.members[m].cell);
    } else {
        markCell(cell);
    }

    RegionStats view = a.CellAsRegion(cell);
    std::string text;
    if (mode == item::AllCells) {
        describeVector(view, c.centre);
        view.dcEnergy = c.dcEnergy;
        view.totalEnergy = c.totalEnergy;
        appendFormat(text, "%i cells; Each ", c.memberCount);
    } else {
        describeVector(view, farthest ? c.farthestVector : c.nearestVector);
        appendFormat(text, "%s Cell [%i,%i] ", farthest ? "Farthest" : "Nearest", cell % a.cols(), cell / a.cols());
    }
    text += RegionReport(view, a.cellW, a.cellH);

    // The spread of the cluster: half way between its nearest and farthest member.
    const ClusterVector& near = c.nearestVector;
    const ClusterVector& far = c.farthestVector;
    const float dY = (near.dcY + far.dcY) / 2, dU = (near.dcU + far.dcU) / 2, dV = (near.dcV + far.dcV) / 2;
    const float ac = near.acY / 2 + near.acU / 2 + near.acV / 2;
    const double distortion = c.memberCount * (std::sqrt(double(ac)) * set.sqrtPixels +
                                               0.75 * (std::fabs(double(dU)) + std::fabs(double(dV))) + std::fabs(double(dY)));
    appendFormat(text, " RANGE: %3.2f, DISTORTION: %3.2f", double(c.farthestDistance / float(a.cellW * a.cellH)),
                 distortion);
    if (c.flags & clusterflag::OldCharacter)
        appendFormat(text, "\tOld Font: %i", int(c.flags >> 6));

    std::string caption;
    appendFormat(caption, "Cluster %i Analysis", k);
    showClusterWindow(caption, text);
}

void ClusterListView::reshowClusters()
{
    RestoreCleanView();
    const CClusterSet& set = doc().clusterSet();
    for (int j = set.clusterCount - 1; j >= 0; --j)
        if (set.clusters[j].flags & clusterflag::Shown)
            ShowCluster(j, false);
}

void ClusterListView::clusterRowSelected(int k, bool selected)
{
    // The row shows what the list shows, whatever follows from it.
    ClusterListRow* row = window().clusterListRow(k);
    if (!row || row->selected == selected)
        return;
    row->selected = selected;
    CClusterSet& set = doc().editClusterSet();
    if (window().listUpdating() || k < 0 || k >= set.clusterCount)
        return;
    Cluster& c = set.clusters[k];
    const bool shown = (c.flags & clusterflag::Shown) != 0;
    if (shown == selected || !ws_.workViewShown() || !doc().workComplete())
        return;
    std::string line;
    appendFormat(line, selected ? "Show cluster %i.\r\n" : "Erase cluster %i\r\n", k);
    ui().trace(line);
    if (selected) {
        c.flags |= clusterflag::Shown;
        ShowCluster(k, false);
    } else {
        c.flags &= ~uint32_t(clusterflag::Shown);
        reshowClusters();
    }
}

void ClusterListView::selectAllInList()
{
    if (!ws_.workViewShown() || !doc().workComplete())
        return;
    for (int k = doc().clusterSet().clusterCount - 1; k >= 0; --k)
        if (window().clusterListRow(k))
            ShowCluster(k, true);
}

void ClusterListView::clearClusters()
{
    clearClusterList();
    hideClusterWindow();
    RestoreCleanView();
    doc().deleteAllClusters();
}

std::string ClusterListView::cellReport(int cell) const
{
    const CAnalysisData& a = doc().workAnalysis();
    const CellStats& stats = a.cell(cell);
    std::string text;
    appendFormat(text, "Cell [%i,%i] ", cell % a.cols(), cell / a.cols());
    text += RegionReport(a.CellAsRegion(cell), a.cellW, a.cellH);
    if (stats.flags & clusterflag::Member) {
        const bool old = (stats.flags & clusterflag::OldCharacter) != 0;
        const CClusterSet& set = old ? doc().oldFont() : doc().clusterSet();
        const int k = stats.cluster;
        appendFormat(text, "Member of %scluster %i (1 of %i)\r\n", old ? "old " : "", k,
                     k < set.clusterCount ? set.clusters[k].memberCount : 0);
    }
    // A colour slot beyond the record's four, or one holding no colour, counts no pixels.
    text += "Colors:";
    const int m = ws_.controlInt(ctl::PerCell);
    for (int h = 0; h < m; ++h) {
        const int colour = h < 4 ? stats.colours[h] : 255;
        appendFormat(text, "%s %i[x%i]", h > 0 ? "," : "", colour, colour < 16 ? int(stats.colourCounts[colour]) : 0);
    }
    return text;
}

void ClusterListView::clickWork(int x, int y, int width, int height)
{
    CClusterSet& set = doc().editClusterSet();
    for (int k = 0; k < set.clusterCount; ++k)
        set.clusters[k].flags &= ~uint32_t(clusterflag::Shown);
    deselectListRows();
    if (!doc().workImage().valid || !doc().sourceImage().valid)
        return;
    RestoreCleanView();

    const CAnalysisData& a = doc().workAnalysis();
    const int cols = a.cols(), rows = a.rows();
    if (width <= 0 || height <= 0 || x < 0 || x > width || y < 0 || y > height || a.cellCount() <= 0)
        return;
    const int col = int(int64_t(x) * cols / width), row = int(int64_t(y) * rows / height);
    if (col >= cols || row >= rows)
        return;
    const int cell = col + cols * row;

    std::string text;
    int c0 = 0, r0 = 0, c1 = cols, r1 = rows;   // the marked rectangle of cells
    switch (ws_.selection(ctl::SelectArea)) {
    case AreaCell:
        text = cellReport(cell);
        c0 = col, r0 = row, c1 = col + 1, r1 = row + 1;
        break;
    case AreaColumn:
        appendFormat(text, "Column %i ", col);
        text += RegionReport(a.colRegions[col], a.cellW, a.cellH);
        c0 = col, c1 = col + 1;
        break;
    case AreaRow:
        appendFormat(text, "Row %i ", row);
        text += RegionReport(a.rowRegions[row], a.cellW, a.cellH);
        r0 = row, r1 = row + 1;
        break;
    case AreaNovette: {
        const int i = bandOf(col, a.novettes[1].firstCol, a.novettes[2].firstCol);
        const int j = bandOf(row, a.novettes[3].firstRow, a.novettes[6].firstRow);
        const RegionStats& novette = a.novettes[j * 3 + i];
        appendFormat(text, "Novette [%i,%i] ", i, j);
        text += RegionReport(novette, a.cellW, a.cellH);
        c0 = novette.firstCol, r0 = novette.firstRow;
        c1 = c0 + novette.width, r1 = r0 + novette.height;
        break;
    }
    case AreaAll:
        text = "All " + RegionReport(a.whole, a.cellW, a.cellH);
        break;
    case AreaCluster: {
        const CellStats& stats = a.cell(cell);
        const int k = stats.cluster;
        if (stats.flags & clusterflag::Member) {
            if (k < set.clusterCount && set.clusters[k].memberCount > 0) {
                ShowCluster(k, false);
                return;
            }
            appendFormat(text, "Invalid specification of cluster %i!", k);
        } else {
            text = "Cell is not a member of any cluster.";
        }
        // Nothing to mark: the answer alone.
        ws_.message(text, MessageIcon::Information, "Analysis data");
        return;
    }
    default: return;
    }
    MarkCells(cols, rows, c0, r0, c1, r1);
    ws_.message(text, MessageIcon::Information, "Analysis data");
}
