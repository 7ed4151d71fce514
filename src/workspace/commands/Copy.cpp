// "Copy": the work image restarts from the source image.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runCopy(Workspace& ws) { return ws.copyWorkImage(); }
