#pragma once
// The run functions of the command table, one file each.

#include "workspace/Command.h"

CommandResult runBrowse(Workspace& ws);
CommandResult runImport(Workspace& ws);
CommandResult runAdvanced(Workspace& ws);
CommandResult runCopy(Workspace& ws);
CommandResult runNew(Workspace& ws);
CommandResult runExchange(Workspace& ws);
CommandResult runBig(Workspace& ws);
CommandResult runErrorInfo(Workspace& ws);
CommandResult runSaveAs(Workspace& ws);
CommandResult runDither(Workspace& ws);
CommandResult runColor(Workspace& ws);
CommandResult runSelectAllInList(Workspace& ws);
CommandResult runClearList(Workspace& ws);

// "Advanced..." needs a front end that can edit the import settings.
bool advancedAvailable(const Workspace& ws);
