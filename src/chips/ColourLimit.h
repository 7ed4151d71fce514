#pragma once
// The colour limit: every cell of an image limited to at most M colours of a chip. Pass 1
// chooses each cell's colours on a working copy, from sets cached for similar cells or by
// reducing the cell, and carries the error left over into the cells not yet visited; pass 2
// dithers the image itself with the chosen colours.

#include <cstdint>
#include <string>

#include "chips/CellCopy.h"
#include "chips/CellPlacement.h"
#include "palette/ChipPalette.h"
#include "chips/Ditherer.h"
#include "chips/LineColours.h"
#include "chips/ReduceCell.h"
#include "chips/SubsetCache.h"
#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"

// Statistics of one cell of an image whose luma is held halved; the cell record is reset
// first. 0, or 2 when the cell lies outside the grid or the image.
int cellStatistics(const CYuvImage& image, CAnalysisData& analysis, int col, int row);

// The 32-bit cache key of a cell from its statistics; n = pixels per cell.
uint32_t cellSignature(const CellStats& cell, int n);

// How far the error leaving a cell side is shifted in pass 1: floor(log2(side)), or -1 (no
// error crosses) when that would be 7 or more.
int colourBorderShift(int side);

// Cache sizes before and after a run, for the statistics box.
struct CacheCounts {
    int records = 0;
    int signatures = 0;
    int subsets = 0;
    int64_t bytes = 0;
};
CacheCounts cacheCounts(const SubsetCache& cache);

// The text of the statistics box shown between the passes.
std::string colourLimitStatistics(const ColourLimitCounters& counters, const CacheCounts& before,
                                  const CacheCounts& now, int cols, int rows, int cellPixels);

enum class ColourLimitResult : int {
    Done = 0,
    NothingToDo,          // analysis incomplete or no image
    GridMismatch,         // the cell grid does not cover the image
    TedNotSupported,      // TED has no colour limit
    BadMaxColours,        // colours per cell outside 2..4
    Cancelled,            // the host asked the run to stop
    OutOfMemory,          // a working object could not be allocated
    Stopped,              // memory for the cache ran out, or the strengths were refused
    OutOfIndexMemory,     // the cache could not grow
};

// How the run reaches the window.
class ColourLimitHost {
public:
    // Between the passes: the working copy to show and the statistics box.
    virtual void passOneDone(const CYuvImage& workingCopy, const std::string& statistics) = 0;
    // done of total rows of cells are through; false asks the run to stop. Only pass 1 can
    // stop (it works on a copy); once pass 2 changes the image it runs to the end.
    virtual bool progress(int done, int total) = 0;

protected:
    ~ColourLimitHost() = default;
};

struct ColourLimitJob {
    CYuvImage* image = nullptr;          // the work image, limited in place
    CAnalysisData* analysis = nullptr;   // its analysis; receives colour lists and counts
    ChipPalette* chip = nullptr;
    bool chipIsTed = false;
    SubsetCache* cache = nullptr;
    int maxColours = 2;
    // With four colours per cell: the chip colour every cell's list starts with (the one
    // register bit pair 00 shares), or kNoBackground.
    int background = -1;
    // How strongly each channel's error is dithered, 0..1 (the window starts at 80, 70, 75).
    float strengthY = 0.8f;
    float strengthU = 0.7f;
    float strengthV = 0.75f;
    // How pass 2 places each cell's colours; pass 1 chooses them by diffusion whatever it is.
    DitherMode dither = DitherMode::Diffusion;
    // Colours for every pixel row of a character (cells of one row each, see LineColours.h),
    // and what the leftmost columns show then.
    LineMode lineMode = LineMode::Standard;
    FliBug fliBug = FliBug::Blank;
    // With two colours per cell: the pair every cell takes, in this order (a screen of one
    // colour pair), or kNoBackground each.
    int screenPair[2] = {-1, -1};
};
constexpr int kNoBackground = -1;

// The checks made before anything changes: Done when the job can run, else why not.
ColourLimitResult colourLimitCheck(const ColourLimitJob& job);
ColourLimitResult colourLimitCheck(const CYuvImage* image, const CAnalysisData* analysis, const ChipPalette* chip,
                                   bool chipIsTed, int maxColours);

// The Color command's engine. On every result but Done the image is as it was. The caller
// asks beforehand whether clusters may go: the run keeps none of them in mind.
ColourLimitResult colourLimit(const ColourLimitJob& job, ColourLimitHost& host,
                              ColourLimitCounters* countersOut = nullptr);
