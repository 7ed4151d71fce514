#pragma once
// The application object: starts the main window and ends the process when it closes.

#include <string>

// Opens the window, importing picture unless it is ""; returns the exit status. Without a
// display to open it on, says so and returns 1.
int guiMain(int argc, char** argv, const std::string& picture);
