// "Clear" of the cluster list: the list, the cluster window and every cluster go.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runClearList(Workspace& ws)
{
    ws.clusters().clearClusters();
    return CommandResult::ok();
}
