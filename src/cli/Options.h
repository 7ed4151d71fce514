#pragma once
// Option parsing of the command line: strict numbers, the settings of the next import that
// "Advanced..." edits (shared by "convert" and the script verb "advanced"), and the options
// of "convert".

#include <string>
#include <vector>

#include "image/ImportSettings.h"
#include "workspace/FileNames.h"

// Whole-text numbers: no blanks, no trailing characters, no overflow.
bool parseInteger(const std::string& text, long long& value);
bool parseDecimal(const std::string& text, double& value);
// "4x8" (also "4X8"): two positive-or-zero integers.
bool parsePair(const std::string& text, long long& a, long long& b);
// "1,2,3": exactly count integers separated by commas.
bool parseList(const std::string& text, int count, std::vector<long long>& values);

// A setting of the next import, as the "Advanced..." dialog edits it (and the grey flag).
struct ImportOption {
    const char* name;          // the option name without dashes: "luma-scale"
    const char* argument;      // what the value looks like: "F"
    const char* description;   // with the valid range
    const char* defaultText;
    // Checks value and stores it; false with error set when it is malformed or out of range.
    bool (*apply)(ImportSettings& settings, const std::string& value, std::string& error);
};
const std::vector<ImportOption>& importOptions();
const ImportOption* findImportOption(const std::string& name);

// The file formats "convert" writes (the raster kinds of "Save As...").
enum class OutputFormat { None, Bmp24, Bmp8, Ppm, Pgm };
// "bmp", "bmp8", "ppm", "pgm" (any case); None when unknown.
OutputFormat outputFormatByName(const std::string& name);
// The format an output name asks for by its extension; None when it names none of them.
OutputFormat outputFormatByExtension(const std::string& path);

struct ConvertOptions {
    std::string input;
    std::string output;
    OutputFormat format = OutputFormat::None;
    int cellWidth = 8;
    int cellHeight = 8;
    std::string outPixel = "1.000";   // typed into "Out Pixel"
    ImportSettings import;             // crop, size, grey and the colour filter
    int chip = 0;                      // position in the chip list: TED, VDC, VIC-I, VIC-II
    int colours = 0;                   // "/Cell" for Color; 0: no Color
    int strengths[3] = {80, 70, 75};   // "Y", "U", "V" in percent
    bool dither = false;
    bool report = false;
    bool verbose = false;
    bool help = false;
    std::string dumpPath;
    std::string previewPath;
};

// Parses the words after "convert"; false with error set when they cannot run (exit 2).
bool parseConvertArguments(const std::vector<std::string>& args, ConvertOptions& options, std::string& error);

// Chip names as the chip list shows them; -1 when unknown (any case is accepted).
int chipPosition(const std::string& name);

// The text of "pictavorn --help".
std::string helpText();
