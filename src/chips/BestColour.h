#pragma once
// The best-quality colour limit: every cell limited to at most M chip colours (the first of
// them shared by all cells when M is 4), chosen and placed so that the picture, as the screen
// shows it and the eye low-passes it, comes closest to the original.
//
// Method: each cell's colour set is searched over the colours that lie near its low-passed
// pixels, scored by how far those pixels lie from the segments the set's colours can mix
// (with four colours, for every candidate of the shared background first); an error diffusion
// restricted to each cell's set gives the first pixels; then passes of direct search change
// single pixels to another colour of their set wherever that lowers the squared error of the
// Gaussian-blurred (sigma 1 display pixel) RGB picture, and a pass tries each cell's next best
// sets against the same error.

#include "chips/ColourLimit.h"

struct BestColourJob {
    CYuvImage* image = nullptr;          // the work image: the picture to meet, then the result
    CAnalysisData* analysis = nullptr;   // receives colour lists and counts
    const ChipPalette* chip = nullptr;
    bool chipIsTed = false;
    int maxColours = 2;
    // With four colours: the shared first colour, or kNoBackground to search for the best one.
    int background = kNoBackground;
    int widen = 1;   // display pixels per image pixel across: 2 for multicolour
    // How freely each channel (luma, the two colour differences) of a pixel may leave its own
    // colour for the blurred picture's sake, 0..1: 1 as far as the blurred error asks, lower
    // ever nearer its own colour (less noise); all 0 places each pixel as the nearest of its
    // cell's colours.
    float strengthY = 1.0f;
    float strengthU = 1.0f;
    float strengthV = 1.0f;
    // The placement the colours are searched for.
    DitherMode dither = DitherMode::Diffusion;
    LineMode lineMode = LineMode::Standard;   // as ColourLimitJob's
    FliBug fliBug = FliBug::Blank;
    // Judged as a PAL screen shows the result (its luma and colour differences smeared as
    // palScreen does, then low-passed), against the picture: the mixes such a screen makes count.
    bool palScreen = false;
    // The threads the search may use, 0 for one per core; the result is the same on any number.
    int threads = 0;

    BestColourJob() = default;
    // The picture, chip, colours per cell, background, strengths and dither of a plain colour limit.
    BestColourJob(const ColourLimitJob& limit, int widenBy)
        : image(limit.image), analysis(limit.analysis), chip(limit.chip), chipIsTed(limit.chipIsTed),
          maxColours(limit.maxColours), background(limit.background), widen(widenBy), strengthY(limit.strengthY),
          strengthU(limit.strengthU), strengthV(limit.strengthV), dither(limit.dither), lineMode(limit.lineMode),
          fliBug(limit.fliBug), palScreen(limit.palScreen)
    {
    }
};

// How hard the search works; the defaults are those of the command.
struct BestColourEffort {
    int candidates = 8;       // colours per cell a set of three or more is drawn from
    int alternatives = 6;     // further sets per cell tried against the blurred error
    int rounds = 1;           // of direct search followed by the other sets, then a last search
    int passes = 4;           // direct search passes in each (fewer when nothing changes)
};

// Done, or why not (as colourLimitCheck says; Cancelled when the host stops it). On every result
// but Done the image and analysis are as they were.
ColourLimitResult bestColourLimit(const BestColourJob& job, ColourLimitHost& host,
                                  const BestColourEffort& effort = BestColourEffort());
