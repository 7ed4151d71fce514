#pragma once
// The file layouts the program writes, one descriptor each, as an image editor registers its
// file formats: what a layout is called, which sections it holds, what it needs from the cells
// and what it brings by default. The Save dialogs, Save As, "convert", its help, the quality
// report and the other-colours warning all ask these descriptors.
//
// A new layout is a SaveType, its descriptor and its registration line in Layouts.cpp, beside
// its writer's and decoder's sections.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "output/SaveSettings.h"
#include "output/ViewerCode.h"
#include "palette/ChipPalette.h"

class CAnalysisData;
class CYuvImage;
struct LayoutFile;

// What a Commodore file is made of. The font image (block k is glyph k) counts only when valid.
struct CbmSource {
    const CYuvImage& work;
    const CAnalysisData& analysis;
    const CYuvImage& font;
    const ChipPalette& palette;   // the chip's palette with its nearest-colour table
};

// The choices of "Save Image As...", in the order of its radio buttons.
enum class LayoutFamily : int { Colour24 = 0, Grey8 = 1, Vic2 = 2, Vdc = 3 };

namespace vic2 {
// The parts of a file, in the order a layout writes them.
enum class Section {
    Matrix, MatrixTail, ColourRam, ColourRamTail, Bitmap, Font, Background, SharedColours,
    BitmapPad,   // the bitmap's 8 KiB filled up with zeros, as painting programs saved it
};
} // namespace vic2

namespace fli {
// The parts of a file of line-by-line colours, in the order a layout writes them: a background
// per raster line, the colour RAM, the eight screens (one per pixel row of a character), the
// bitmap.
enum class Section { LineBackgrounds, ColourRam, Screens, Bitmap };
} // namespace fli

namespace vdc {
// The parts of a file, in the order a layout writes them. A header is written only when asked.
enum class Section { Header, Bitmap, BitmapPad, ColourByte, Matrix, MatrixTail, Attributes, AttributesTail, Fonts };
} // namespace vdc

// The first thing a layout misses to be written from the cells it is given.
enum class Requirement {
    Met,
    Chip,             // the family's chip
    Cells,            // VIC-II: cells 8 high, as wide as the colours per cell make them, the layout's width
    CellAtMost8x16,   // VDC: one bitmap byte a cell row, at most 16 rows
    Cell8x8,          // the VDC graphic screens
    ScreenSize,       // a grid that fits the family's screen
    Font,             // a character set to take the glyphs or the matrix from
    NoFont,           // not built from characters: a character set would go unused
    TwoColours,       // VDC: at most two colours per cell
    Glyphs,           // more characters than the layout's font or matrix can number
    NoBackground,     // a shared background asked of a layout that keeps none
    PictureSize,      // VDC: a work image of at most kVdcMaxWidth x kVdcMaxHeight pixels
};

// The largest work image "Save VDC..." takes, in pixels.
inline constexpr int kVdcMaxWidth = 720, kVdcMaxHeight = 600;

// What the cells hold when a layout is to be written.
struct LayoutInput {
    VideoChip chip = VideoChip::TED;
    int cellW = 8;
    int cellH = 8;
    int columns = 0;
    int rows = 0;
    int coloursPerCell = 0;   // "/Cell"; 0 when the cells have no colours
    bool coloured = false;    // the cells have their colour lists
    bool hasFont = false;     // the character set is there when the file is written
    bool fontDropped = false; // a character set is made, then cleared by Color before the save
    int glyphs = 0;           // the characters of the set made; 0 when none is made
    bool background = false;  // a colour every cell starts with, as the screen's shared background
    int pixelW = 0, pixelH = 0;   // the work image's size; 0 while it is not known
};

// Which cells a VIC-II layout takes: multicolour (4 wide), hires (8 wide) or either.
enum class CellMode { Any, Multicolour, Hires };

// What "convert" brings for a layout when the option is not given; 0 or null: the option's own.
struct LayoutDefaults {
    int chip = -1;              // a VideoChip
    int cellW = 0, cellH = 0;
    int columns = 0, rows = 0;  // output size in cells
    const char* outPixel = nullptr;
    int colours = 0;            // "/Cell" for Color
    bool autoBackground = false;
    int background = -1;        // a chip colour every cell starts with, when the file keeps none
    int lineMode = 0;           // a LineMode: the colours each pixel row of a character may take
    bool screenPair = false;    // Color searches one pair of colours for the whole screen
};

// Whether a layout keeps colours for the whole screen (a background register, one colour pair)
// that cells with colours of their own cannot show.
enum class ScreenColours { None, Always, WhenHires };

struct LayoutDescriptor {
    SaveType type;
    LayoutFamily family;
    const char* formatName;       // for "convert --format"
    const char* description;      // a few words for the help text
    const char* extension;        // lower case, without the dot; "" when any name serves
    const char* otherExtension;   // a second name the layout is known by, or null
    const char* filterName;       // how the save dialog's filter names it
    bool hasHeader = false;       // the VDC header, written when asked
    // Its Save dialog's radio: place among its family's, control id and caption (two lines
    // joined by "\r\n" for the whole images).
    int radioPosition = -1;
    int radioControl = 0;
    const char* radioCaption = nullptr;
    // Where the layout's first section sits in the memory map its radio caption is written for.
    int dialogAddress = -1;
    // The address files of the layout conventionally carry, as the painting programs that made
    // them kept their pictures there (Koala at $6000, Doodle at $5C00) and readers of such files
    // expect it; -1: the caption's. The Save dialog and a one-word "convert" propose it.
    int conventionalAddress = -1;
    CellMode cellMode = CellMode::Any;
    bool needsColours = false;    // shows the work image's colours, so the cells must have theirs
    bool keepsFont = false;       // built from the character set: Color, which clears it, is not run
    bool needsFont = false;       // cannot be written without the character set
    bool refusesFont = false;     // VDC bitmaps: a character set would go unshown
    bool glyphsFromFont = false;  // its font section takes the character set's glyphs
    int maxGlyphs = 0;            // the characters its font or matrix can number; 0: any the set has
    bool matrixOfClusters = false;   // its matrix holds cluster numbers
    bool fontWhenHires = false;   // VIC-II colour RAM: 8-wide cells carry no colour RAM of their own
    bool usesScreen = false;      // VDC: centred on the 80 x 25 screen of 8 x 8 cells
    bool showsPicture = false;    // a picture by itself, decoded by filePicture
    bool measured = false;        // a bitmap the quality report measures
    ScreenColours screenColours = ScreenColours::None;
    std::span<const vic2::Section> vic2Sections{};
    std::span<const vdc::Section> vdcSections{};
    // The layouts of line-by-line colours (FLI, AFLI): their sections instead of the VIC-II ones.
    std::span<const fli::Section> fliSections{};
    LayoutDefaults defaults{};
    // The viewer of its runnable program (the multicolour one of a character layout with 4-wide
    // cells); none for a part alone and for a layout only a C128 shows (needsC128, and every
    // VDC layout).
    ViewerKind viewer = ViewerKind::None;
    bool needsC128 = false;
    // The bytes of the file; null for the raster layouts, which are written as they are made.
    LayoutFile (*write)(const CbmSource& source, const SaveSettings& settings) = nullptr;
    // The first requirement the input misses; Requirement::Met when the layout can be written.
    Requirement (*check)(const LayoutDescriptor& layout, const LayoutInput& input) = nullptr;
};

// Every layout, in the order "convert --help" lists them; within a family, the first raster one
// is the one a save proposes.
std::span<const LayoutDescriptor* const> layouts();
// The layout of a save type; nullptr when it is none.
const LayoutDescriptor* findLayout(SaveType type);
const LayoutDescriptor& layoutOf(SaveType type);   // of a save type that is one

// Whether the layout keeps colours for the whole screen with cells cellWidth wide.
inline bool sharesScreenColours(const LayoutDescriptor& layout, int cellWidth)
{
    return layout.screenColours == ScreenColours::Always ||
           (layout.screenColours == ScreenColours::WhenHires && cellWidth == 8);
}

// The defaults a layout brings; a VIC-II layout of CellMode::Any takes the multicolour ones when
// multicolour cells or colours were asked for.
const LayoutDefaults& defaultsFor(const LayoutDescriptor& layout, bool multicolourAsked);

// The load address a save proposes for the layout: the conventional one, else its caption's.
inline int proposedAddress(const LayoutDescriptor& layout)
{
    return layout.conventionalAddress >= 0 ? layout.conventionalAddress : layout.dialogAddress;
}

// The first requirement of the layout the input misses.
inline Requirement checkLayout(const LayoutDescriptor& layout, const LayoutInput& input)
{
    return layout.check(layout, input);
}
// What a layout needs that the cells miss, in the words of "convert"'s options: "--format NAME
// needs ...".
std::string requirementText(const LayoutDescriptor& layout, Requirement requirement);
// Whether Color would clear the character set the layout is built from.
inline bool keepsFont(const LayoutDescriptor& layout, bool hasClusters) { return hasClusters && layout.keepsFont; }

// A save type as its "--format" name (its number when it is none), for traces and test messages.
std::ostream& operator<<(std::ostream& out, SaveType type);

// The layout "convert --format NAME" asks for (any case); nullptr when none.
const LayoutDescriptor* layoutByFormatName(const std::string& name);
// Whether a name and a text are the same letters, in any case.
bool sameIgnoringCase(const char* a, const std::string& b);
// Whether the layout is known by the extension (any case, without the dot).
bool hasExtension(const LayoutDescriptor& layout, const std::string& extension);
// The first layout with the extension (any case, without the dot); nullptr when none.
const LayoutDescriptor* layoutByExtension(const std::string& extension);
// The layout of a family with the extension; nullptr when the family has none.
const LayoutDescriptor* layoutByExtension(LayoutFamily family, const std::string& extension);

// The save dialog for a family: the filter in "Name (*.ext);;..." form ("All files (*)" for
// the Commodore families, whose files take any name, and "Runnable program (*.prg)" beside it
// for the VIC-II's), and the extension proposed for a file whose last name had lastExtension,
// with its place in the filter.
std::string saveDialogFilter(LayoutFamily family);
// The save dialog for a Commodore layout chosen: its own entry first ("Koala (*.koa *.kla)")
// when it has an extension, then the family's.
std::string saveDialogFilter(const LayoutDescriptor& layout);
struct ProposedExtension {
    std::string extension;   // "" when the family has no rows
    int filterIndex = 0;
};
ProposedExtension proposedExtension(LayoutFamily family, const std::string& lastExtension);

// Takes the grid of the analysis' cells into the input: cell size, columns and rows.
void takeGrid(LayoutInput& input, const CAnalysisData& analysis);

// Whether Save As offers the family's dialog for the cells: "Save Image As..." enables its
// choice. pixelW, pixelH: the work image's size.
bool familyOffered(LayoutFamily family, const LayoutInput& input, int pixelW, int pixelH);
// What the cells miss for the family to be offered, in the words of "convert"'s options ("VIC-II
// needs --chip VIC-II"); "" when it is offered.
std::string familyNeeds(LayoutFamily family, const LayoutInput& input, int pixelW, int pixelH);

// Why a writer made no file.
enum class WriteRefusal {
    None,
    OtherFamily,     // the layout is not one of the writer's
    CellShape,       // cells the layout cannot hold
    ScreenShape,     // a grid or cells its screen cannot show
    NoColourTable,   // the palette has no nearest-colour table
    ImageShort,      // the work image does not cover the grid
    FontShort,       // the font image does not cover the grid
};
// A sentence for the person.
const char* refusalText(WriteRefusal refusal);

// The bytes of a file, or why there are none.
struct LayoutFile {
    std::vector<uint8_t> bytes;
    WriteRefusal refusal = WriteRefusal::None;

    explicit operator bool() const { return refusal == WriteRefusal::None; }
    const std::vector<uint8_t>& operator*() const { return bytes; }
    std::vector<uint8_t>& operator*() { return bytes; }
    const std::vector<uint8_t>* operator->() const { return &bytes; }
};
