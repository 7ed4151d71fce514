// "Clear" (font): the old font emptied.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runClearFont(Workspace& ws)
{
    ws.document().clearOldFont();
    ws.setControlText(ctl::OldCount, "0");
    return CommandResult::ok();
}
