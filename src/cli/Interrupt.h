#pragma once
// Ctrl-C during "convert": the signal only raises a flag, and the work stops at its next safe
// point (a long command between two of its steps, or before the next command), so that no file
// is left half written.

// Catches SIGINT (and SIGTERM and SIGHUP) from now on. Without restartCalls a system call that waits (as
// waitpid does) returns early when one arrives.
void catchInterrupt(bool restartCalls);
// True once one arrived.
bool interrupted();
