#pragma once
// The modes that give every pixel row of a character its own screen colours, as a display that
// points the VIC-II at another screen on each raster line shows them. The work grid holds one
// cell per character row: 4 x 1 in FLI (multicolour), 8 x 1 in AFLI (hires).
//
// FLI: each row may use the background, its own two screen colours and the colour RAM colour,
// which the eight rows of a character share. A cell's list is then [background, first screen
// colour, second screen colour, colour RAM colour], four entries (repeated where it has fewer),
// so that every bit pair keeps its place. AFLI: two colours a row, no colour RAM, no background.
//
// The three leftmost character columns cannot show the per-line colours: their screen colours
// read as light grey and their colour RAM as orange. The picture either leaves them in the
// background, uses them with those colours, or leaves the three rightmost blank too.

#include <cstdint>
#include <vector>

enum class LineMode : int { Standard = 0, Fli = 1, Afli = 2 };
enum class FliBug : int { Blank = 0, Use = 1, BlankBoth = 2 };

namespace linemode {
constexpr int kCharacterRows = 8;          // cells of a column that share one colour RAM colour
constexpr int kBugColumns = 3;             // character columns the per-line colours miss
constexpr uint8_t kBugScreenColour = 15;   // what the screen colours of those columns read as
constexpr uint8_t kBugColourRam = 8;       // and their colour RAM
constexpr int kColours = 16;
constexpr int kLastFetchedRow = 196;      // the last picture row the display fetches a screen row for
constexpr int kScreenRows = 200;
} // namespace linemode

// Raster lines past $F7 start no character row, so a picture at the screen's top shows in its rows
// 197-199 the screen colours the display fetched for row 196: those rows share one screen row.
// The rows from first to last do; none when first > last.
struct SharedRows {
    int first = 0, last = -1;
    bool holds(int row) const { return row >= first && row <= last; }
};
SharedRows sharedScreenRows(LineMode mode, int rows);

// The cell width and colours per cell of a mode; 0 for the standard one, which takes any.
int lineModeCellWidth(LineMode mode);
int lineModeColours(LineMode mode);

// The colours a cell of column col (of cols) may show when the FLI bug decides them: their count,
// the list in list (4 entries, the unused ones 0xFF). 0 when the column is free.
int fliBugColours(LineMode mode, FliBug bug, int col, int cols, int background, uint8_t list[4]);

// The colour RAM colour of each character (cols x ceil(rows / 8), row by row) of a FLI grid of
// 4 x 1 cells: the one that, with the background and the best pair of its own for each row,
// leaves the pixels nearest. cost holds, per pixel of the (cols * 4) x rows picture, 16 costs:
// the pixel shown in each chip colour; usable says which colours may be chosen.
std::vector<uint8_t> chooseColourRam(const std::vector<float>& cost, int cols, int rows, int background,
                                     const bool usable[linemode::kColours]);
// The same with a background for each row of cells (a raster line), -1 for none.
std::vector<uint8_t> chooseColourRam(const std::vector<float>& cost, int cols, int rows,
                                     const std::vector<int>& backgrounds, const bool usable[linemode::kColours]);

// The background of each raster line of a FLI grid (rows of 4 x 1 cells) that, with the colour
// RAM given and the best pair of its own for each row, leaves the pixels nearest; the columns
// the FLI bug decides count with what the background makes of them. cost as above.
std::vector<int> chooseLineBackgrounds(const std::vector<float>& cost, int cols, int rows,
                                       const std::vector<uint8_t>& colourRam, FliBug bug,
                                       const bool usable[linemode::kColours]);

// The list of a FLI cell, from the colours it chose (count, unused 0xFF), with the background
// first and its character's colour RAM colour last; of the others the first two stay.
void fliCellList(const uint8_t* chosen, int count, int background, int colourRam, uint8_t list[4]);
