// "Build Image": every cell of the work image replaced by its cluster's character.
#include <algorithm>
#include <cstdio>

#include "cluster/FontBlocks.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runBuildImage(Workspace& ws)
{
    Document& doc = ws.document();
    const CClusterSet& set = doc.clusterSet();
    const CAnalysisData& analysis = doc.workAnalysis();
    if (set.clusterCount <= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Need at least one cluster to build.\r\n2 to %i recommended.",
                      std::min(analysis.cols() * analysis.rows(), CClusterSet::kCapacity));
        return CommandResult::stopped(text);
    }
    if (!clustersteps::everyCellMatched(analysis))
        if (CommandResult matched = ws.run(ctl::MatchAll, NoParams{}); matched.failedToRun())
            return matched;

    CYuvImage& image = doc.editWorkImage();
    const BlockGrid grid(analysis);
    if (!grid.fits(image) || !grid.fits(set.fontImage))
        return CommandResult::nothing();
    for (int c = analysis.cellCount() - 1; c >= 0; --c) {
        const int k = analysis.cell(c).cluster;
        if (k < set.clusterCount)   // else no character to draw it with
            copyBlock(set.fontImage, k, image, c, grid);
    }
    ws.RenderWorkView();
    return CommandResult::ok();
}
