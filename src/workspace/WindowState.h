#pragma once
// The window's own state, apart from the document: what every control holds, the two views as
// rasters (with the work view's clean copy under the selection marks), the monitor's pixel
// aspect, the cluster list's rows and whether the cluster window shows.

#include <map>
#include <string>
#include <vector>

#include "image/Raster.h"

struct ControlState {
    std::string text;                  // edits
    std::vector<std::string> items;    // drop-down lists
    int selection = -1;                // drop-down lists
    bool checked = false;              // check boxes
    bool enabled = true;
    int rangeMin = 0, rangeMax = 0;    // spins
};

struct ClusterListRow {
    int cluster;             // the row's item data
    int matches;
    bool selected = false;   // highlighted in the list
};

class WindowState {
public:
    WindowState();   // one empty state per control of the control table

    // The state of a control; an unknown id reads as an empty state and writes nowhere.
    const ControlState& control(int id) const;
    ControlState* find(int id);

    Raster& sourceView() { return sourceView_; }
    const Raster& sourceView() const { return sourceView_; }
    Raster& workView() { return workView_; }
    const Raster& workView() const { return workView_; }
    Raster& workViewClean() { return workViewClean_; }
    const Raster& workViewClean() const { return workViewClean_; }
    void releaseWorkViews();
    // For a front end without views: whether the work view would be up (the work image shown).
    bool workViewUp() const { return workViewUp_; }
    void setWorkViewUp(bool up) { workViewUp_ = up; }

    double yourPixel() const { return yourPixel_; }
    void setYourPixel(double ratio) { yourPixel_ = ratio; }
    // The pixel ratio the views are drawn with: "Your Pixel", or 1 when it is within 1 % of 1,
    // as a monitor's measure is never exact and whole pixels stay crisp.
    double drawnPixel() const { return yourPixel_ > 0.99 && yourPixel_ < 1.01 ? 1.0 : yourPixel_; }

    bool clusterWindowVisible() const { return clusterWindowVisible_; }
    void setClusterWindowVisible(bool visible) { clusterWindowVisible_ = visible; }

    // The cluster window's caption and report, kept while it is hidden.
    const std::string& clusterWindowCaption() const { return clusterWindowCaption_; }
    const std::string& clusterWindowText() const { return clusterWindowText_; }
    void setClusterWindowReport(const std::string& caption, const std::string& text)
    {
        clusterWindowCaption_ = caption;
        clusterWindowText_ = text;
    }

    const std::vector<ClusterListRow>& clusterListRows() const { return clusterListRows_; }
    void setClusterListRows(std::vector<ClusterListRow> rows) { clusterListRows_ = std::move(rows); }
    // A row put at position (clamped to the list); the rows of clusters count and above taken
    // out, true when there were any.
    void insertClusterListRow(int position, const ClusterListRow& row);
    bool eraseClusterListRowsFrom(int count);
    // The row whose item data is cluster; nullptr when the list has none.
    ClusterListRow* clusterListRow(int cluster);
    // Every row deselected; false when none was selected.
    bool deselectClusterListRows();

    // Set while the program itself fills the cluster list, so its change handlers stay quiet.
    bool listUpdating() const { return listUpdating_ != 0; }
    void setListUpdating(bool updating) { listUpdating_ = updating ? 1 : 0; }

private:
    std::map<int, ControlState> controls_;
    Raster sourceView_;
    Raster workView_;
    Raster workViewClean_;
    bool workViewUp_ = false;
    double yourPixel_ = 1.0;
    bool clusterWindowVisible_ = false;
    std::string clusterWindowCaption_ = "Cluster Analysis Data";
    std::string clusterWindowText_;
    uint8_t listUpdating_ = 0;
    std::vector<ClusterListRow> clusterListRows_;
};
