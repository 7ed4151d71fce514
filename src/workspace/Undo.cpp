// Undo and redo of the work, and what the window shows of the work after a change: the title
// with the picture's name and the mark of unsaved work.
#include <algorithm>

#include "workspace/Workspace.h"
#include "workspace/commands/MakeCycles.h"

namespace {

std::string withoutFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void Workspace::afterChange(int id, const CommandParams& params, const CommandResult& result)
{
    if (result.done()) {
        std::string imported;
        if (const auto* import = std::get_if<ImportParams>(&params); import && id == ctl::Import)
            imported = import->path;
        else if (id == ctl::Open)
            imported = text(ctl::File);
        else if (const auto* save = std::get_if<SaveAsParams>(&params); save && id == ctl::SaveAs)
            pictureName_ = withoutFolder(save->path);
        if (!imported.empty()) {
            pictureName_ = withoutFolder(imported);
            std::vector<std::string> files{imported};
            for (const std::string& f : recentFiles_)
                if (f != imported)
                    files.push_back(f);
            setRecentFiles(files);
        }
    }
    ui_.titleChanged();
}

void Workspace::setRecentFiles(const std::vector<std::string>& files)
{
    recentFiles_.clear();
    for (const std::string& f : files)
        if (!f.empty() && recentFiles_.size() < kRecentFiles &&
            std::find(recentFiles_.begin(), recentFiles_.end(), f) == recentFiles_.end())
            recentFiles_.push_back(f);
}

void Workspace::setViewZoom(int zoom)
{
    const int next = std::clamp(zoom, 0, kMaxZoom);
    if (next == viewZoom_)
        return;
    viewZoom_ = next;
    ui_.zoomChanged();
}

std::string Workspace::titleText() const
{
    if (pictureName_.empty() && !workUnsaved())
        return kAppTitle;
    const std::string name = pictureName_.empty() ? std::string("Untitled") : pictureName_;
    return name + (workUnsaved() ? " *" : "") + " - " + kAppTitle;
}

void Workspace::showRestoredWork()
{
    clusters_.hideClusterWindow();
    const CAnalysisData& analysis = doc_.workAnalysis();
    if (Document::analysisComplete(analysis)) {
        setControlText(ctl::WorkCellX, std::to_string(analysis.cellW));
        setControlText(ctl::WorkCellY, std::to_string(analysis.cellH));
    }
    setControlText(ctl::OldCount, std::to_string(std::max(doc_.oldFont().clusterCount, 0)));
    clusters_.clearClusterList();
    if (doc_.clusterSet().clusterCount > 0)
        showCurrentClusterList(*this);
    if (doc_.sourceImage().valid)
        RenderSourceView();
    if (doc_.workImage().valid) {
        RenderWorkView();
        if (doc_.workComplete() && workViewShown())
            clusters_.reshowClusters();
    } else {
        window_.releaseWorkViews();
        if (ui_.showsViews())
            ui_.showView(ViewId::Work, window_.workView());
    }
    refreshAvailability();
    ui_.titleChanged();
}

CommandResult Workspace::undo()
{
    const std::string step = doc_.history().undoName();
    if (depth_ > 0 || !doc_.undo())
        return CommandResult::nothing();
    showRestoredWork();
    quickInfo("Undone: " + step);
    return CommandResult::ok();
}

CommandResult Workspace::redo()
{
    const std::string step = doc_.history().redoName();
    if (depth_ > 0 || !doc_.redo())
        return CommandResult::nothing();
    showRestoredWork();
    quickInfo("Redone: " + step);
    return CommandResult::ok();
}
