// "Old": the old font's characters become the clusters, each kept where it matches a cell.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runOldFont(Workspace& ws)
{
    if (ws.checked(ctl::Fixed))
        return runOldCharset(ws);
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();
    const CClusterSet& old = doc.oldFont();
    CAnalysisData& analysis = doc.editWorkAnalysis();
    const CYuvImage& image = doc.workImage();
    if (old.clusterCount <= 0 || !old.fontImage.valid)
        return CommandResult::stopped("Old font is empty or invalid.");
    if (analysis.cellW * analysis.cellH != old.pixelsPerCell)
        return CommandResult::stopped("Old font has wrong macroblock (cell) size.");
    // The characters lie on the picture's grid: a transposed picture of the same size is another.
    if (image.width != old.fontImage.width || image.height != old.fontImage.height)
        return CommandResult::stopped("Old font built with different image size.");
    if (analysis.cols() * analysis.rows() != old.cellCount)
        return CommandResult::stopped("Old font built with different\r\nnumber of macroblocks (cells) in image.");

    ws.clusters().RestoreCleanView();
    ws.clusters().clearClusterList();
    set.CopyFrom(old);
    set.ComputeCellEnergies(analysis);
    for (int k = set.clusterCount - 1; k >= 0; --k) {
        set.clusters[k].flags = uint32_t(k) * 64 + clusterflag::OldCharacter;
        set.clusters[k].memberCount = 0;
    }
    const MatchStats s = set.MatchAll(image, false);
    int lost = 0;
    for (int k = set.clusterCount - 1; k >= 0; --k)
        if (set.clusters[k].memberCount == 0) {
            set.DeleteCluster(k);
            ++lost;
        }
    clustersteps::reportMatch(ws, lost, s.done, s.cells);
    for (int k = 0; k < set.clusterCount; ++k)
        ws.clusters().AddListItem(k);
    return CommandResult::ok();
}
