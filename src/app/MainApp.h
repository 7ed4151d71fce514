#pragma once
// The application object: starts the main window and ends the process when it closes.

// Opens the window (with a picture to import when one is given); returns the exit status.
int guiMain(int argc, char** argv);
