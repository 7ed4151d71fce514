// "Advanced...": the settings of the next import. The dialog edits a copy; only OK hands it
// back. Nothing else changes: the next import uses it.
#include "workspace/AdvancedDialog.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

bool advancedEnabled(const Workspace& ws) { return ws.ui().runsDialogs(); }

CommandResult runAdvanced(Workspace& ws)
{
    UserInterface& ui = ws.ui();
    PanelSink sink;
    sink.beep = [&ui](int frequency, int milliseconds) { ui.beep(frequency, milliseconds); };
    AdvancedDialog dialog(ws.document().importSettings(), sink);
    if (ui.runDialog(dialog) != DialogEnd::Ok)
        return CommandResult::cancelled();
    ws.document().setImportSettings(dialog.result());
    ws.showNextImportScale();
    return CommandResult::ok();
}
