/*
 * Stores and looks up the window's control states, work view rasters and cluster list rows. It
 * tells no front end of a change, so the caller must do that after writing.
 */
#include "workspace/WindowState.h"

#include <algorithm>

#include "workspace/Controls.h"

WindowState::WindowState()
{
    // Gives each id in the control table an entry, so find() returns a pointer for it from here
    // on. Workspace::initialise() relies on this and uses such pointers untested.
    for (const ControlSpec& def : controlTable())
        controls_[def.id] = ControlState{};
}

const ControlState& WindowState::control(int id) const
{
    static const ControlState none;
    auto it = controls_.find(id);
    return it == controls_.end() ? none : it->second;
}

ControlState* WindowState::find(int id)
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

void WindowState::releaseWorkViews()
{
    workView_ = Raster();
    workViewClean_ = Raster();
    workViewUp_ = false;
}

ClusterListRow* WindowState::clusterListRow(int cluster)
{
    for (ClusterListRow& row : clusterListRows_)
        if (row.cluster == cluster)
            return &row;
    return nullptr;
}

bool WindowState::deselectClusterListRows()
{
    bool any = false;
    for (ClusterListRow& row : clusterListRows_) {
        any = any || row.selected;
        row.selected = false;
    }
    return any;
}

void WindowState::insertClusterListRow(int position, const ClusterListRow& row)
{
    // Position 9 in a list of 3 rows becomes 3, which appends.
    const int at = std::clamp(position, 0, int(clusterListRows_.size()));
    clusterListRows_.insert(clusterListRows_.begin() + at, row);
}

bool WindowState::eraseClusterListRowsFrom(int count)
{
    return std::erase_if(clusterListRows_, [count](const ClusterListRow& r) { return r.cluster >= count; }) > 0;
}
