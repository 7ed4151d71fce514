#pragma once
// The front door of the program: the window, --help, --version, "run SCRIPT" and
// "convert INPUT OUTPUT".

#include <optional>
#include <string>

// Reads the arguments and does what they ask for, unless it is the window: then nothing is
// returned and picture holds the picture to import ("" for none). Otherwise the exit status.
std::optional<int> frontDoor(int argc, char** argv, std::string& picture);
