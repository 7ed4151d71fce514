/*
 * Gives these Workspace commands empty bodies; RealignWorkAnalysis alone answers, with 2 whatever
 * its arguments.
 */
#include "workspace/Workspace.h"

void Workspace::advancedCommand() {}
void Workspace::copyCommand() {}
void Workspace::newCommand() {}
void Workspace::exchangeCommand() {}
void Workspace::bigCommand() {}
void Workspace::errorInfoCommand() {}
void Workspace::ResetWorkImage(bool, bool) {}
int Workspace::RealignWorkAnalysis(int, int) { return 2; }
