#pragma once
// Option parsing of the command line: strict numbers, the settings of the next import that
// "Advanced..." edits (shared by "convert" and the script verb "advanced"), and the options
// of "convert".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/ImportSettings.h"
#include "output/Layouts.h"
#include "workspace/TextScreenWork.h"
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

// The bundled palette a VIC-II file is converted in unless --palette names another.
constexpr const char* kDefaultVic2Palette = "colodore";

// A Commodore file's load address as the save dialog proposes it for the layout.
constexpr int kLoadAddressAsDialog = -2;

struct ConvertOptions {
    std::string input;
    std::string output;
    // A batch (--output-dir): every input into the folder, the other options passed on as given.
    std::vector<std::string> inputs;
    std::string outputDir;
    int jobs = 0;                          // pictures converted at once, or one picture's threads; 0: one per core
    std::vector<std::string> passThrough;  // the option words of one picture's convert
    std::optional<SaveType> format;        // the layout written; none until --format or OUTPUT names it
    int cellWidth = 8;
    int cellHeight = 8;
    std::string outPixel = "1.000";   // typed into "Out Pixel"
    ImportSettings import;             // crop, size, grey and the colour filter
    int chip = 0;                      // position in the chip list: TED, VDC, VIC-I, VIC-II
    std::string palettePath;           // a VICE palette file loaded into the chip's colours
    bool paletteByDefault = false;     // palettePath is the format's bundled palette, not asked for
    std::string savePalettePath;       // the chip's colours written as a VICE palette file
    int loadAddress = kLoadAddressAsDialog;   // of a Commodore file; -1 for none
    int vdcHeader = -1;                // 1 / 0: the VDC header box ticked or not; -1 as the dialog has it
    bool program = false;              // a runnable program of the layout (--prg or OUTPUT.prg)
    int border = -1;                   // the program's border colour; -1: the picture's background
    int colours = 0;                   // "/Cell" for Color; 0: no Color
    int background = 0;                // the "Background" item: none, auto, then colours 0..15
    bool bestColour = false;           // Color as "Best" does it
    int ditherMode = 0;                // the "Dithering" item: diffusion, ordered, none
    bool palTarget = false;            // Best judged as a PAL screen shows the result
    int strengths[3] = {80, 70, 75};   // "Y", "U", "V" in percent
    int clusters = 0;                  // "Max" for Make (or Fast); 0: no character set
    bool fast = false;
    int newLimit = -1;                 // "New (clusters)": new characters beside an old font
    bool fontDither = true;            // "and Dither": the final font on the chip's colours
    int fontQuality = 0;               // after Make: 0 nothing more, 1 Lloyd's passes, 2 and rounds of moves
    std::string dumpFontPath;
    bool dither = false;
    bool report = false;
    bool verbose = false;
    bool help = false;
    std::string dumpPath;
    std::string previewPath;
    bool previewStored = false;        // the preview in stored pixels, not as the screen shows them
    bool previewPal = false;           // the preview as a PAL screen shows it
    int lineMode = 0;                  // the "Mode" item: a LineMode
    int fliBug = 0;                    // the "FLI bug" item: a FliBug
    // A text screen of a fixed character set (--charset): its file, the half of a ROM image, the
    // mode, and what OUTPUT holds.
    std::string charsetPath;
    CharsetHalf charsetHalf = CharsetHalf::None;
    TextMode textMode = TextMode::Hires;
    TextOutput textOutput = TextOutput::None;
};

// An option of "convert". The parser, the help text and the README's table of options all
// follow these rows.
struct ConvertOption {
    std::string name;          // without dashes: "cell"
    std::string argument;      // what the value looks like: "WxH"; "" for a flag
    std::string description;
    std::string defaultText;   // "" when the help shows none
    // Checks value and stores it (a flag gets "on"); false with error set when it is refused.
    std::function<bool(ConvertOptions& options, const std::string& value, std::string& error)> apply;
};
const std::vector<ConvertOption>& convertOptions();

// Whether the format is written from the character set of --clusters (its descriptor keeps the
// font: Graphic 2/4, the font and matrix layouts, VIC-II colour RAM): Color would clear that set,
// so it does not run and --colours only sets "/Cell".
bool keepsFont(const ConvertOptions& options);

// What the layout's check is given for these options: the cells and colours they ask for, a
// character set when --clusters makes one the layout keeps.
LayoutInput layoutInput(const ConvertOptions& options);

// Whether two names reach one existing file (by device and inode, through links too).
bool sameFile(const std::string& a, const std::string& b);

// Parses the words after "convert"; false with error set when they cannot run (exit 2).
bool parseConvertArguments(const std::vector<std::string>& args, ConvertOptions& options, std::string& error);

// Chip names as the chip list shows them; -1 when unknown (any case is accepted).
int chipPosition(const std::string& name);

// The text of "pictavorn --help".
std::string helpText();
// The part of it about "run SCRIPT".
std::string runHelpText();
// The text of "pictavorn convert --help": convert alone, with examples.
std::string convertHelpText();
// The options of convert as the Markdown table README.md shows.
std::string convertOptionsMarkdown();
