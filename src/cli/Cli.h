#pragma once
// The command line: --help, --version, "run SCRIPT" and "convert INPUT OUTPUT".

// True when the arguments ask for the command line rather than the window.
bool isCommandLine(int argc, char** argv);
// Runs the command line; returns the process exit status.
int cliMain(int argc, char** argv);
