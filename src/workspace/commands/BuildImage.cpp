// "Build Image": every cell of the work image replaced by its cluster's character.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runBuildImage(Workspace& ws)
{
    Document& doc = ws.document();
    CClusterSet& set = doc.clusterSet();
    CAnalysisData& analysis = doc.workAnalysis();
    if (!set.fontImage.valid || !doc.workComplete())
        return CommandResult::stopped();
    if (set.clusterCount <= 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Need at least one cluster to build.\r\n2 to %i recommended.",
                      std::min(analysis.cols() * analysis.rows(), CClusterSet::kCapacity));
        return ws.stop(text);
    }
    if (!clustersteps::everyCellMatched(analysis))
        runMatchAll(ws);

    CYuvImage& image = doc.workImage();
    const CYuvImage& font = set.fontImage;
    const int cw = analysis.cellW, ch = analysis.cellH, cols = analysis.cols();
    if (font.width != image.width || font.height != image.height || cols <= 0)
        return CommandResult::stopped();
    for (int c = analysis.cellCount() - 1; c >= 0; --c) {
        const int k = analysis.cell(c).cluster;
        if (k >= set.clusterCount)
            continue;   // no character to draw it with
        const int fx = (k % cols) * cw, fy = (k / cols) * ch;
        const int x = (c % cols) * cw, y = (c / cols) * ch;
        for (int j = 0; j < ch; ++j) {
            const int from = font.index(fx, fy + j), to = image.index(x, y + j);
            std::memcpy(image.yPlane + to, font.yPlane + from, size_t(cw));
            std::memcpy(image.uPlane + to, font.uPlane + from, size_t(cw));
            std::memcpy(image.vPlane + to, font.vPlane + from, size_t(cw));
        }
    }
    ws.RenderWorkView();
    return CommandResult::ok();
}
