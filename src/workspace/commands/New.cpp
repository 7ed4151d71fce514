// "New": all clusters go, then the work image restarts from the source image.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runNew(Workspace& ws)
{
    ws.clusters().clearClusters();
    return ws.copyWorkImage();
}
