// "Browse..." and "Import". (Filled in by the import work.)
#include "workspace/Workspace.h"

void Workspace::browse() {}
void Workspace::importPicture() {}
