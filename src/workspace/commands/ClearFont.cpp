// "Clear" (font): the old font emptied.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runClearFont(Workspace& ws)
{
    Document& doc = ws.document();
    CClusterSet& old = doc.oldFont();
    old.fontImage.valid = 0;
    old.clusterCount = 0;
    old.energyCount = 0;
    if (doc.workComplete()) {
        CAnalysisData& analysis = doc.workAnalysis();
        for (int i = analysis.cellCount() - 1; i >= 0; --i)
            if (analysis.cell(i).flags & clusterflag::OldCharacter)
                analysis.cell(i).flags &= clusterflag::KeptOnLeaving;
    }
    ws.setControlText(ctl::OldCount, "0");
    return CommandResult::ok();
}
