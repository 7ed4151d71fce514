// "New": all clusters go, then the work image restarts from the source image.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runNew(Workspace& ws)
{
    ws.clusters().clearClusters();
    // Without a source image the clusters are gone all the same: that is done.
    const CommandResult copied = ws.copyWorkImage();
    return copied.status == CommandStatus::NotAvailable ? CommandResult::ok() : copied;
}
