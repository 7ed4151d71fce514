#include "workspace/Workspace.h"

void Workspace::saveAsCommand() {}
