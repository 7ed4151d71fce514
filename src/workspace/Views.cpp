// Views of the main window: rendering and selection marks. (Filled in by the display work.)
#include "workspace/Workspace.h"

void Workspace::viewSize(int& dw, int& dh, float& s) const { dw = dh = 0; s = 1; }
void Workspace::RenderSourceView() {}
void Workspace::RenderWorkView(const CYuvImage*) {}
void Workspace::SaveCleanView() {}
void Workspace::RestoreCleanView() {}
void Workspace::MarkCells(int, int, int, int, int, int) {}
