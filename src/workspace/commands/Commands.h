#pragma once
// The run functions of the command table, one file each.

#include "workspace/Command.h"

class CAnalysisData;

CommandResult runBrowse(Workspace& ws);
CommandResult runImport(Workspace& ws);
CommandResult runAdvanced(Workspace& ws);
CommandResult runCopy(Workspace& ws);
CommandResult runNew(Workspace& ws);
CommandResult runExchange(Workspace& ws);
CommandResult runBig(Workspace& ws);
CommandResult runEditPalette(Workspace& ws);
CommandResult runErrorInfo(Workspace& ws);
CommandResult runSaveAs(Workspace& ws);
CommandResult runDither(Workspace& ws);
CommandResult runColor(Workspace& ws);
CommandResult runSelectAllInList(Workspace& ws);
CommandResult runClearList(Workspace& ws);

// "Advanced..." needs a front end that can edit the import settings.
bool advancedAvailable(const Workspace& ws);

// The cluster and font commands.
CommandResult runFindExtreme(Workspace& ws);
CommandResult runFindCenter(Workspace& ws);
CommandResult runPreCenter(Workspace& ws);
CommandResult runMatchAll(Workspace& ws);
CommandResult runSplit(Workspace& ws);
CommandResult runViewFont(Workspace& ws);
CommandResult runBuildImage(Workspace& ws);
CommandResult runSaveFont(Workspace& ws);
CommandResult runClearFont(Workspace& ws);
CommandResult runOldFont(Workspace& ws);
CommandResult runApply(Workspace& ws);
CommandResult runMake(Workspace& ws);
CommandResult runFast(Workspace& ws);

// Steps the cluster commands share (ClusterSteps.cpp).
namespace clustersteps {
// True when every cell of the analysis is a member of a cluster.
bool everyCellMatched(const CAnalysisData& analysis);
// BuildFont of the work image, in true colour or dithered to the current chip.
void buildFont(Workspace& ws, bool dithered);
// "Lost %i, set %i clusters; tested %3.1f%%" into Quick Info; nothing when no cluster or no
// cell is left to count on.
void reportMatch(Workspace& ws, int lost, int done, int cells);
// Marks the cell of cluster k's nearest member, unless "Item shows" is "None".
void markNearest(Workspace& ws, int k);
} // namespace clustersteps
