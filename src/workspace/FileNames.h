#pragma once
// File-name rules shared by the save dialogs and the command line.

#include <string>

// The extension of a file name in lower case (the text after the last dot of its last
// component), or "" when it has none.
std::string fileExtension(const std::string& path);
// The name a save dialog settles on: a name without an extension gets the default one.
std::string saveDialogPath(const std::string& chosen, const std::string& defaultExtension);
// The name a save dialog proposes: the picture's name with the extension (none when ""), in
// the folder of the last file saved, else the picture's; the last file's name when no picture
// is named.
std::string proposedSaveName(const std::string& lastPath, const std::string& picturePath, const std::string& extension);
// Whether the name asks for a runnable program (.prg, any case).
inline bool isProgramName(const std::string& path) { return fileExtension(path) == "prg"; }
// Whether the name is a disk image's (.d64, any case).
inline bool isDiskImageName(const std::string& path) { return fileExtension(path) == "d64"; }
