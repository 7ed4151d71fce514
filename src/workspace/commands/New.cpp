// "New": all clusters go, then the work image restarts from the source image.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runNew(Workspace& ws)
{
    Document& doc = ws.document();
    ws.clearClusterList();
    ws.hideClusterWindow();
    ws.RestoreCleanView();
    if (doc.workComplete()) {
        if (doc.workImage().valid)
            doc.clusterSet().Bind(doc.workAnalysis(), doc.workImage());
        CAnalysisData& analysis = doc.workAnalysis();
        for (int i = analysis.cellCount() - 1; i >= 0; --i)
            analysis.cell(i).flags &= clusterflag::KeptOnLeaving;
    }
    return ws.copyWorkImage();
}
