// "Fast": Make in two stages, the first on the work image halved both ways with fewer
// clusters, the second on the full image from the clusters of the first.
#include <cstdio>

#include "transform/Wavelet.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"
#include "workspace/commands/MakeCycles.h"

namespace {

// The first stage works on a quarter of the pixels with 5/8 of a large limit.
int firstStageLimit(int maxClusters) { return maxClusters > 100 ? maxClusters * 5 / 8 : maxClusters; }

// The source image back into the work image, the clusters and every cell's membership kept:
// the cluster set goes over to the full-size cells.
CommandResult restoreFullSize(Workspace& ws)
{
    CommandResult result = ws.ResetWorkImage(ClusterPolicy::ResizeAndKeep);
    ws.RenderWorkView();
    return result;
}

} // namespace

CommandResult runFast(Workspace& ws, const MakeParams& params)
{
    Document& doc = ws.document();
    if (!workMatchesAnalysis(doc))
        return CommandResult::stopped("Analysis data does not match work image.");
    const CYuvImage& source = doc.sourceImage();
    const CYuvImage& work = doc.workImage();
    const CAnalysisData& a = doc.workAnalysis();
    if (!source.valid || work.width != source.width || work.height != source.height ||
        a.cellW != doc.sourceAnalysis().cellW || a.cellH != doc.sourceAnalysis().cellH)
        return CommandResult::stopped("Work image or macroblock(cell) size does not match source.");
    if (a.cellW % 2 != 0 || a.cellH % 2 != 0)
        return CommandResult::stopped("Macroblock (cell) size must be a multiple of 2 in both X and Y");
    takeMakeParams(doc, params);

    int e = params.newLimit;
    if (e >= 0 && ws.ask("Ignore new cluster limit?", "Make New Image", Buttons::YesNo, Answer::Yes) == Answer::Yes)
        e = -1;

    DocumentError halved;
    {
        CYuvImage half;
        if (applyWavelet(WaveletType::XYLow, work, half) != WaveletResult::Ok)
            return CommandResult::stopped("Not enough memory.");
        halved = doc.replaceWorkImage(half);
    }
    if (halved != DocumentError::None) {
        const CommandResult restored = restoreFullSize(ws);
        return restored.done() ? CommandResult::stopped("Not enough memory.") : restored;
    }
    ws.RenderWorkView();
    // A realignment that fails has said why; image and analysis stay as it left them.
    if (CommandResult realigned = ws.realignWork(); !realigned.done())
        return realigned;
    ws.run(ctl::FindExtreme, NoParams{});

    CClusterSet& set = doc.editClusterSet();
    const int saved = set.maxClusters;
    CommandResult result;
    MakeStats small;
    if (set.clusterCount <= 0) {
        result = CommandResult::stopped("Didn't find any clusters?!");
    } else {
        set.maxClusters = firstStageLimit(saved);
        result = MakeCycles(ws, false, e, small);
    }
    // Whatever the first stage did, the work image goes back to full size.
    const CommandResult restored = restoreFullSize(ws);
    set.maxClusters = saved;
    if (!restored.done())
        return restored;
    if (!result.done()) {
        if (result.status == CommandStatus::Cancelled)
            showCurrentClusterList(ws);
        return result;
    }

    MakeStats big;
    result = MakeCycles(ws, true, e, big);
    char text[96];
    std::snprintf(text, sizeof text, "Did %i iterations, %i small, %i big (%i clusters)", small.cycles + big.cycles,
                  small.cycles, big.cycles, set.clusterCount);
    ws.quickInfo(text);
    if (result.status == CommandStatus::Cancelled)
        showCurrentClusterList(ws);
    if (!result.done())
        return result;
    small.addStage(big);
    return MakeReport(ws, small, params);
}
