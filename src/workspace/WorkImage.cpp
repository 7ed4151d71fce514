// The work image's road from the source image (Copy, also behind New and Exchange), and the
// realignment of the work analysis after in-place changes of the work image: the document
// makes the change, the window asks before it and tells the person and its controls after.

#include <string>

#include "workspace/Workspace.h"

CommandResult Workspace::copyWorkImage()
{
    if (!doc_.sourceImage().valid)
        return CommandResult::nothing();
    ClusterPolicy policy = doc_.copyPolicy();
    if (policy == ClusterPolicy::Reset && doc_.workImage().valid && doc_.clusterSet().clusterCount > 0) {
        if (doc_.cellCountsMatch()) {
            const Answer a = ask("Image size does not match, but total of macroblocks does.\r\n"
                                 "Resize clusters to match?\r\n\r\n"
                                 "Click YES to resize and keep clusters.\r\n"
                                 "Click NO to reset cluster list.",
                                 "Reset Work Image", Buttons::YesNoCancel, Answer::Yes);
            if (a == Answer::Cancel)
                return CommandResult::cancelled();
            if (a == Answer::Yes)
                policy = ClusterPolicy::ResizeAndKeep;
        } else {
            const Answer a = ask("Size does not match, cluster list (font) will be reset.", "Reset Work Image",
                                 Buttons::OkCancel, Answer::Ok, MessageIcon::Warning);
            if (a == Answer::Cancel)
                return CommandResult::cancelled();
        }
    }
    CommandResult result = ResetWorkImage(policy);
    RenderWorkView();
    return result;
}

CommandResult Workspace::ResetWorkImage(ClusterPolicy policy)
{
    clusters_.hideClusterWindow();
    const DocumentError error = doc_.copySourceToWork(policy);
    if (error == DocumentError::NoSource)
        return CommandResult::nothing();
    CommandResult result;
    if (error == DocumentError::AnalysisCopyFailed) {
        result = CommandResult::stopped("Analysis data failed to copy!");
    } else {
        setControlText(ctl::WorkCellX, std::to_string(doc_.workAnalysis().cellW));
        setControlText(ctl::WorkCellY, std::to_string(doc_.workAnalysis().cellH));
    }
    if (!doc_.workImage().valid) {
        // The copy of the pixels ran out of memory: say so rather than end as if done.
        if (!result.done())
            return result;
        return CommandResult::failed("Not enough memory.");
    }
    if (policy == ClusterPolicy::Reset) {
        // A reset that cannot bind says so, even after a failed copy of the analysis: the first
        // failure is the result, the second is told after it.
        if (error == DocumentError::ClusterSetFailed || error == DocumentError::AnalysisCopyFailed)
            result.alsoStopped("Error initializing cluster set");
        clusters_.clearClusterList();
    }
    return result;
}

int Workspace::RealignWorkAnalysis(int newCellW, int newCellH) { return realignWork(newCellW, newCellH).done() ? 0 : 2; }

CommandResult Workspace::realignWork(int newCellW, int newCellH)
{
    bool gridChanged = false;
    switch (doc_.realignWork(newCellW, newCellH, &gridChanged)) {
    case DocumentError::None: break;
    case DocumentError::BadCellSize: return CommandResult::stopped("Can't allign image with new cell size.");
    case DocumentError::CannotAlign: return CommandResult::stopped("Can not align cell size with transformed image.");
    default: return CommandResult::stopped("Failed analysis of transformed image.");
    }
    clusters_.hideClusterWindow();
    if (gridChanged) {
        setControlText(ctl::WorkCellX, std::to_string(doc_.workAnalysis().cellW));
        setControlText(ctl::WorkCellY, std::to_string(doc_.workAnalysis().cellH));
        clusters_.clearClusterList();
    }
    return CommandResult::ok();
}
