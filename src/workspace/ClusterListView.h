#pragma once
// The cluster list, the selection marks on the work view, the cluster window and the reports of
// a click on the work picture: what the window shows of the clusters, apart from the clusters
// themselves (the document's).

#include <string>

class Document;
class UserInterface;
class WindowState;
class Workspace;

class ClusterListView {
public:
    explicit ClusterListView(Workspace& ws) : ws_(ws) {}
    ClusterListView(const ClusterListView&) = delete;
    ClusterListView& operator=(const ClusterListView&) = delete;

    // A row for cluster k (or its count refreshed when the list already reaches k).
    void AddListItem(int k);
    // The "# matches" of cluster k's row, when k is a cluster and has a row.
    void RefreshListItem(int k);
    // Deletes the rows of clusters numbered count and above.
    void deleteListRowsFrom(int count);
    // Every row deleted.
    void clearClusterList();
    // Marks cluster k's cells as "Item shows" says and reports it in the cluster window.
    void ShowCluster(int k, bool selectInList);
    // Clears the selection marks and shows again every cluster whose shown flag is set.
    void reshowClusters();
    // The list's row of cluster k was selected or deselected in the list.
    void clusterRowSelected(int k, bool selected);
    // Every cluster with a row shown and selected ("Select All in List").
    void selectAllInList();
    // The list emptied, the cluster window hidden and every cluster deleted ("Clear").
    void clearClusters();
    void hideClusterWindow();

    // The left button released at x, y of the work picture as shown, from its top left: reports
    // the cell, row, column, novette, image or cluster there as "Select Area" says. The grid
    // covers the picture less 1 pixel at the top, 2 at the right and 1 at the bottom.
    void clickWorkPicture(int x, int y, int pictureWidth, int pictureHeight)
    {
        clickWork(x, y - 1, pictureWidth - 2, pictureHeight - 2);
    }

    // The selection marks (SelectionMarks.cpp): the clean copy holds the work view as rendered.
    void SaveCleanView();
    // Takes every mark off the work view.
    void RestoreCleanView();
    // Marks the rectangle of cells c0..c1 x r0..r1 (ends exclusive) of a cols x rows grid as
    // "Select Show" says.
    void MarkCells(int cols, int rows, int c0, int r0, int c1, int r1);
    // Marks one cell of the work analysis' grid.
    void markCell(int cell);

private:
    // The same as clickWorkPicture on the grid's area of width x height pixels (its right and
    // bottom edges lie outside the grid).
    void clickWork(int x, int y, int width, int height);
    void showClusterWindow(const std::string& caption, const std::string& text);
    void selectListRow(int k);
    void deselectListRows();
    std::string cellReport(int cell) const;
    Document& doc() const;
    WindowState& window() const;
    UserInterface& ui() const;

    Workspace& ws_;
};
