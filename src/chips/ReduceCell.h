#pragma once
// Colour reduction of one cell to at most M colours of a chip: a full dither, then removal
// of colours by their place in Y, U, V space and by trial dithers, then a search for the
// last colour among all chip colours. The chosen set goes into the subset cache.

#include <cstdint>

#include "palette/ChipPalette.h"
#include "chips/Ditherer.h"
#include "chips/SubsetCache.h"
#include "cluster/AnalysisData.h"
#include "image/YuvImage.h"

// Counters of a Color run, reported in its statistics box.
struct ColourLimitCounters {
    float chaosSum = 0;
    int chaosCount = 0;
    float errorSum = 0;
    int errorCount = 0;
    int hardReductions = 0;
    int cachedTrials = 0;   // dithers with the sets cached for a signature
    int otherTrials = 0;    // every other dither of a cell in the first pass
};

// What the colour choice of a cell works with; set up once per Color run.
struct CellWork {
    CYuvImage* picture = nullptr;     // working copy of the picture, luma halved
    CYuvImage* cellImage = nullptr;   // (cellW + 1) x (cellH + 1); the cell sits at (1, 1)
    Ditherer* ditherer = nullptr;     // strengths set; works on cellImage
    ChipPalette* chip = nullptr;      // 16 colours
    SubsetCache* cache = nullptr;
    ColourLimitCounters* counters = nullptr;
    int maxColours = 2;               // M: 2, 3 or 4
    int cellW = 0;
    int cellH = 0;
};

// A cell's chosen colours (descending colour index, unused 0xFF), the pixel count per colour
// of its last dither and that dither's cost per pixel.
struct CellChoice {
    uint8_t colours[4];
    uint8_t histogram[16];
    float err;
};

enum class CellOutcome : int {
    Done = 0,
    Stopped = 1,       // no room for a cache record or a table: stop without a word
    OutOfMemory = 2,   // the cache could not remember the set: "Out of memory for color indexing"
};

// Reduces the cell at (col, row) of work.picture; stats are its statistics (luma at full scale).
// The cell image holds the dithered cell afterwards.
CellOutcome reduceCell(CellWork& work, int col, int row, const CellStats& stats, uint32_t signature,
                       int signaturePosition, CellChoice& choice);

// Steps of the reduction on their own (the used colours in descending index, as the
// reduction keeps them).

// Which used colours a removal round would drop for the candidate at position candidate:
// first (and second when two go) are positions in used. False when no pair decides.
struct RemovalDecision {
    int first = -1;
    int second = -1;
};
bool findRemoval(const ChipColor* colours, const uint8_t* used, int count, int maxColours, int candidate,
                 RemovalDecision& decision);

// Score of a trial from its histogram and cost per pixel; 1e30 for too few colours.
float scoreTrial(const uint8_t histogram[16], float err, int pixels, int maxColours);

// Picks keep used colours whose counts lie nearest to mean into kept; returns how many.
int keepNearMean(const ChipColor* colours, const uint8_t* used, const int* counts, int count, int mean, int keep,
                 uint8_t* kept);

// True when a pair of lumas spans the cell's luma range lo..hi well enough to be tried.
bool spansCellLuma(int lumaA, int lumaB, float lo, float hi);
