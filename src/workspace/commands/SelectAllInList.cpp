// "Select All in List": every cluster of the list marked and selected.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runSelectAllInList(Workspace& ws)
{
    ws.clusters().selectAllInList();
    return CommandResult::ok();
}
