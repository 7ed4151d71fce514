#pragma once
// The "Target" list: the picture layouts Color makes a whole screen of. Choosing one sets what
// its file needs, as a one-word "convert" does: the chip, the cell size, the output size in
// cells, the out pixel, the colours per cell and the shared background; Save As then proposes
// the layout.

#include <string>
#include <vector>

#include "output/Layouts.h"

class Workspace;

// "None" (the settings as they stand), then the layouts by their file dialog names.
const std::vector<std::string>& targetNames();
// The layout of a "Target" item; nullptr for "None" and an item that is none.
const LayoutDescriptor* targetLayout(int item);

// A "Target" item was chosen.
void targetChosen(Workspace& ws, int id);
