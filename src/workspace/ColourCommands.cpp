// "Dither" and "Color". (Filled in by the colour-limit work.)
#include "workspace/Workspace.h"

void Workspace::ditherCommand() {}
void Workspace::colorCommand() {}
