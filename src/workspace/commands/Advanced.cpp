// "Advanced...": the settings of the next import. The dialog edits a copy; only OK hands it
// back. Nothing else changes: the next import uses it.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

bool advancedEnabled(const Workspace& ws) { return ws.ui().canEditImportSettings(); }

CommandResult runAdvanced(Workspace& ws)
{
    ImportSettings edited = ws.document().importSettings();
    if (!ws.ui().editImportSettings(edited))
        return CommandResult::cancelled();
    ws.document().importSettings() = edited;
    return CommandResult::ok();
}
