// The work image's road from the source image (Copy, also behind New and Exchange), and the
// realignment of the work analysis after in-place changes of the work image.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "workspace/Workspace.h"

namespace {

// A cell's cluster number and flags: what measuring or copying the cells anew would lose.
struct MemberMark {
    uint16_t cluster;
    uint16_t flags;
};

std::vector<MemberMark> memberMarks(const CAnalysisData& analysis, int cells)
{
    std::vector<MemberMark> marks(size_t(std::max(cells, 0)));
    for (int i = cells - 1; i >= 0; --i)
        marks[size_t(i)] = {analysis.cell(i).cluster, analysis.cell(i).flags};
    return marks;
}

} // namespace

CommandResult Workspace::copyWorkImage()
{
    const CYuvImage& sourceImage = doc_.sourceImage();
    const CAnalysisData& sourceAnalysis = doc_.sourceAnalysis();
    const CYuvImage& workImage = doc_.workImage();
    const CAnalysisData& workAnalysis = doc_.workAnalysis();
    if (!sourceImage.valid)
        return CommandResult::stopped();
    bool reset = true;
    bool resize = false;
    if (workImage.valid && doc_.workComplete() && workImage.width == sourceImage.width &&
        workImage.height == sourceImage.height && workAnalysis.cellW == sourceAnalysis.cellW &&
        workAnalysis.cellH == sourceAnalysis.cellH)
        reset = false;
    if (reset && workImage.valid && doc_.clusterSet().clusterCount > 0) {
        if (doc_.workComplete() && workAnalysis.cols() == sourceAnalysis.cols() &&
            workAnalysis.rows() == sourceAnalysis.rows()) {
            const Answer a = ask("Image size does not match, but total of macroblocks does.\r\n"
                                 "Resize clusters to match?\r\n\r\n"
                                 "Click YES to resize and keep clusters.\r\n"
                                 "Click NO to reset cluster list.",
                                 "Reset Work Image", Buttons::YesNoCancel, Answer::Yes);
            if (a == Answer::Cancel)
                return CommandResult::cancelled();
            resize = a == Answer::Yes;
        } else {
            const Answer a = ask("Size does not match, cluster list (font) will be reset.", "Reset Work Image",
                                 Buttons::OkCancel, Answer::Ok, MessageIcon::Warning);
            if (a == Answer::Cancel)
                return CommandResult::cancelled();
        }
    }
    CommandResult result = ResetWorkImage(reset, resize);
    RenderWorkView();
    return result;
}

CommandResult Workspace::ResetWorkImage(bool reset, bool resize)
{
    CYuvImage& workImage = doc_.workImage();
    CAnalysisData& workAnalysis = doc_.workAnalysis();
    CClusterSet& clusterSet = doc_.clusterSet();
    CommandResult result;
    // Cluster numbers and flags of the cells, kept across the copy when the clusters stay.
    std::vector<MemberMark> saved;
    if ((!reset || resize) && clusterSet.clusterCount > 0 && workAnalysis.cellCount() > 0)
        saved = memberMarks(workAnalysis, std::min(clusterSet.cellCount, workAnalysis.cellCount()));
    clusters_.hideClusterWindow();

    workImage.valid = 0;
    workImage.CopyFrom(doc_.sourceImage());
    workAnalysis.CopyFrom(doc_.sourceAnalysis());

    if (!doc_.workComplete()) {
        result = stop("Analysis data failed to copy!");
    } else {
        setControlText(ctl::WorkCellX, std::to_string(workAnalysis.cellW));
        setControlText(ctl::WorkCellY, std::to_string(workAnalysis.cellH));
    }

    if (!workImage.valid) {
        // The copy of the pixels ran out of memory: say so rather than end as if done.
        if (!result.done())
            return result;
        message("Not enough memory.");
        return CommandResult::failed("Not enough memory.");
    }
    if (reset && !resize) {
        if (!doc_.workComplete() || clusterSet.Bind(workAnalysis, workImage) != 0) {
            const CommandResult failed = stop("Error initializing cluster set");
            if (result.done())   // the first thing that went wrong is the one to report
                result = failed;
        }
        clusters_.clearClusterList();
        clusterSet.fontImage.valid = 0;
    } else if (resize) {
        clusterSet.Rebind(workAnalysis);
    } else {
        clusterSet.ComputeCellEnergies(workAnalysis);
    }
    // The copied cells carry the source's member marks (an exchanged work image has them),
    // which name no cluster of this set: a cell stays a member only when its saved
    // membership is written back.
    if (workAnalysis.state != AnalysisEmpty) {
        const int n = std::min(int(saved.size()), workAnalysis.cellCount());
        for (int i = workAnalysis.cellCount() - 1; i >= 0; --i) {
            CellStats& cell = workAnalysis.cell(i);
            if (i < n && saved[size_t(i)].cluster < clusterSet.clusterCount) {
                cell.cluster = saved[size_t(i)].cluster;
                cell.flags = saved[size_t(i)].flags;
            } else {
                cell.flags &= clusterflag::KeptOnLeaving;
            }
        }
    }
    return result;
}

int Workspace::RealignWorkAnalysis(int newCellW, int newCellH) { return realignWork(newCellW, newCellH).done() ? 0 : 2; }

CommandResult Workspace::realignWork(int newCellW, int newCellH)
{
    CYuvImage& workImage = doc_.workImage();
    CAnalysisData& workAnalysis = doc_.workAnalysis();
    const CYuvImage& sourceImage = doc_.sourceImage();
    const CAnalysisData& sourceAnalysis = doc_.sourceAnalysis();
    const int width = workImage.width;
    const int height = workImage.height;
    bool changed = width != workAnalysis.cols() * workAnalysis.cellW || height != workAnalysis.rows() * workAnalysis.cellH;
    int w = workAnalysis.cellW;
    int h = workAnalysis.cellH;
    if (newCellW > 0 && newCellH > 0) {
        if (height % newCellH != 0 || width % newCellW != 0) {
            return stop("Can't allign image with new cell size.");
        }
        if (newCellW != w || newCellH != h)
            changed = true;
        w = newCellW;
        h = newCellH;
    } else if (changed) {
        if (sourceImage.width <= 0 || sourceImage.height <= 0) {
            return stop("Can not align cell size with transformed image.");
        }
        w = sourceAnalysis.cellW * width / sourceImage.width;
        h = sourceAnalysis.cellH * height / sourceImage.height;
        if (workAnalysis.cols() * w != width || workAnalysis.rows() * h != height) {
            return stop("Can not align cell size with transformed image.");
        }
    }
    // Measuring the cells anew clears their member marks; the clusters stay when the grid does.
    std::vector<MemberMark> marks;
    if (!changed)
        marks = memberMarks(workAnalysis, workAnalysis.cellCount());
    if (w <= 0 || h <= 0 || workAnalysis.Reanalyse(workImage, w, h) != 0 || workAnalysis.cellW != w ||
        workAnalysis.cellH != h) {
        workAnalysis.state = AnalysisEmpty;
        return stop("Failed analysis of transformed image.");
    }
    workAnalysis.Finish(workImage);
    clusters_.hideClusterWindow();
    if (changed) {
        setControlText(ctl::WorkCellX, std::to_string(w));
        setControlText(ctl::WorkCellY, std::to_string(h));
        doc_.clusterSet().Bind(workAnalysis, workImage);
        clusters_.clearClusterList();
    } else {
        for (int i = std::min(int(marks.size()), workAnalysis.cellCount()) - 1; i >= 0; --i) {
            workAnalysis.cell(i).cluster = marks[size_t(i)].cluster;
            workAnalysis.cell(i).flags = marks[size_t(i)].flags;
        }
        doc_.clusterSet().ComputeCellEnergies(workAnalysis);
    }
    return CommandResult::ok();
}
