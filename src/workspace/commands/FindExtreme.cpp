// "Find Extreme": seeds clusters at the cells nearest the ten extremes of luma and colour.
#include <cmath>
#include <cstdio>

#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

struct Extreme {
    float y, u, v;   // per pixel; scaled by the cell's pixels
    bool useY, useUV;
};

// Brightest, darkest, then the chroma plane's eight directions from red round.
const Extreme kExtremes[10] = {
    {255, 0, 0, true, false},  {0, 0, 0, true, false},      {0, 0, 127, false, true},
    {0, -127, 127, false, true}, {0, -127, 0, false, true}, {0, -127, -127, false, true},
    {0, 0, -127, false, true}, {0, 127, -127, false, true}, {0, 127, 0, false, true},
    {0, 127, 127, false, true},
};

// A cell closer than this (per pixel) to a cluster's centre adds nothing new.
constexpr float kCloseEnough = 40;

} // namespace

CommandResult runFindExtreme(Workspace& ws)
{
    Document& doc = ws.document();
    const CAnalysisData& analysis = doc.workAnalysis();
    CClusterSet& set = doc.editClusterSet();
    ws.clusters().RestoreCleanView();
    int added = 0;
    const int p = analysis.cellW * analysis.cellH;
    for (const Extreme& e : kExtremes) {
        const CellPosition at = FindNearestCell(analysis, e.y * p, e.u * p, e.v * p, e.useY, e.useUV, e.useUV);
        const int c = at.col + analysis.cols() * at.row;
        const CellStats& cell = analysis.cell(c);
        if (!(cell.flags & clusterflag::Member)) {
            const ClusterVector v{float(cell.y.sum), float(cell.u.sum), float(cell.v.sum),
                                  cell.y.deviation,  cell.u.deviation,  cell.v.deviation};
            bool near = false;
            for (int k = set.clusterCount - 1; k >= 0 && !near; --k) {
                const ClusterVector& centre = set.clusters[k].centre;
                const float estimate = std::fabs(centre.dcY - v.dcY) +
                                       0.75f * (std::fabs(centre.dcU - v.dcU) + std::fabs(centre.dcV - v.dcV)) +
                                       std::sqrt(0.6f * std::fabs(centre.acY - v.acY) + std::fabs(centre.acU - v.acU) +
                                                 std::fabs(centre.acV - v.acV)) *
                                           set.sqrtPixels;
                near = estimate / float(p) < kCloseEnough;
            }
            if (near)
                continue;
            const int k = set.NewCluster(v, c);
            if (k >= 0) {
                ws.clusters().AddListItem(k);
                ++added;
            }
        }
        ws.clusters().markCell(c);
    }
    char text[48];
    std::snprintf(text, sizeof text, "Added %i clusters.", added);
    ws.quickInfo(text);
    return CommandResult::ok();
}
