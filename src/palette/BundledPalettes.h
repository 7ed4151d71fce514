#pragma once
// The measured palettes that come with the program, found beside its executable: installed in
// <exe dir>/../share/pictavorn/palettes, in the build tree in <exe dir>/palettes.

#include <string>
#include <vector>

// The folder of the bundled palettes for an executable in exeFolder; "" when neither place
// holds one.
std::string bundledPaletteFolderOf(const std::string& exeFolder);
// The same for the running program.
std::string bundledPaletteFolder();

// The names of the palettes in a folder (their file names without ".vpl"), sorted.
std::vector<std::string> paletteNamesIn(const std::string& folder);
std::vector<std::string> bundledPaletteNames();

// The file of a bundled palette; "" when there is none of that name.
std::string bundledPalettePath(const std::string& name);

// Whether a --palette value names a bundled palette rather than a file: no slash and no ".vpl".
bool isPaletteName(const std::string& value);
