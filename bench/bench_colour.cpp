// The colour limit and the Dither command on a photograph (the bundled Hubble picture, or a
// synthetic one when it cannot be imported): Color with an empty cache (first run) and with
// the cache of an earlier run (second run), for 320 x 200 in 8 x 8 cells with M = 2 and
// 160 x 200 in 4 x 8 cells with M = 3 and 4; Dither over 320 x 200.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "chips/BestColour.h"
#include "chips/ColourLimit.h"
#include "image/DisplayBlur.h"
#include "platform/QtPictureDecoder.h"
#include "workspace/Workspace.h"

#include "BenchSupport.h"
#include "support/Hosts.h"

namespace {

// A workspace with the photograph imported into cols x rows cells and copied to the work image.
struct Bench {
    SilentUi ui;
    QtPictureDecoder decoder;
    Workspace ws{ui, &decoder};
    bool imported = false;

    Bench(int cellW, int cellH, int maxColours)
    {
        ws.initialise({510, 287, 1920, 1080});
        ws.chooseItem(ctl::Chip, 3);   // VIC-II
        imported = importPhoto(ws, cellW, cellH);
        ws.typeText(ctl::PerCell, std::to_string(maxColours));
        restore();
    }
    void restore() { ws.copyWorkImage(); }
};

void colour(benchmark::State& state, int cellW, int maxColours, bool warm)
{
    Bench b(cellW, 8, maxColours);
    if (warm)
        b.ws.press(ctl::Color);
    for (auto _ : state) {
        state.PauseTiming();
        b.restore();
        if (!warm)
            b.ws.document().editCurrentCache().clear();
        state.ResumeTiming();
        b.ws.press(ctl::Color);
        state.PauseTiming();
        if (b.ws.document().workAnalysis().state != 4)
            state.SkipWithError("Color did not finish");
        state.ResumeTiming();
    }
    state.counters["photo"] = b.imported ? 1 : 0;
    state.counters["cache_records"] = b.ws.document().currentCache().recordCount;
    state.counters["cache_tables"] = b.ws.document().currentCache().subsetCount;
}

void BM_Color320x200_8x8_M2_First(benchmark::State& s) { colour(s, 8, 2, false); }
void BM_Color320x200_8x8_M2_Second(benchmark::State& s) { colour(s, 8, 2, true); }
void BM_Color160x200_4x8_M3_First(benchmark::State& s) { colour(s, 4, 3, false); }
void BM_Color160x200_4x8_M3_Second(benchmark::State& s) { colour(s, 4, 3, true); }
void BM_Color160x200_4x8_M4_First(benchmark::State& s) { colour(s, 4, 4, false); }
void BM_Color160x200_4x8_M4_Second(benchmark::State& s) { colour(s, 4, 4, true); }

// The colour limit of the bench's work image.
ColourLimitJob jobOf(Bench& b, int maxColours)
{
    ColourLimitJob job;
    job.image = &b.ws.document().editWorkImage();
    job.analysis = &b.ws.document().editWorkAnalysis();
    job.chip = &b.ws.document().editCurrentChip();
    job.cache = &b.ws.document().editCurrentCache();
    job.maxColours = maxColours;
    return job;
}

// The engine alone, without the views the command redraws.
void engine(benchmark::State& state, int cellW, int maxColours, bool warm)
{
    Bench b(cellW, 8, maxColours);
    QuietHost host;
    const ColourLimitJob job = jobOf(b, maxColours);
    if (warm)
        colourLimit(job, host);
    for (auto _ : state) {
        state.PauseTiming();
        b.restore();
        if (!warm)
            b.ws.document().editCurrentCache().clear();
        state.ResumeTiming();
        if (colourLimit(job, host) != ColourLimitResult::Done)
            state.SkipWithError("colour limit failed");
    }
}

void BM_Engine320x200_8x8_M2_First(benchmark::State& s) { engine(s, 8, 2, false); }
void BM_Engine320x200_8x8_M2_Second(benchmark::State& s) { engine(s, 8, 2, true); }
void BM_Engine160x200_4x8_M4_First(benchmark::State& s) { engine(s, 4, 4, false); }

// Color's Best, the engine alone: its colour sets searched (with four colours the shared one
// too) and placed by direct search against the blurred picture.
void best(benchmark::State& state, int cellW, int maxColours)
{
    Bench b(cellW, 8, maxColours);
    QuietHost host;
    const BestColourJob job(jobOf(b, maxColours), displayWidenOfCells(cellW));
    for (auto _ : state) {
        state.PauseTiming();
        b.restore();
        state.ResumeTiming();
        if (bestColourLimit(job, host) != ColourLimitResult::Done)
            state.SkipWithError("best colour limit failed");
    }
}

void BM_Best320x200_8x8_M2(benchmark::State& s) { best(s, 8, 2); }
void BM_Best160x200_4x8_M3(benchmark::State& s) { best(s, 4, 3); }
void BM_Best160x200_4x8_M4(benchmark::State& s) { best(s, 4, 4); }

// One trial of the colour limit: an 8 x 8 cell copied, its border cleared and dithered.
void BM_TrialOfOneCell(benchmark::State& state)
{
    ChipPalettes chips;
    chips.load(VideoChip::VIC2);
    CYuvImage picture, cell;
    syntheticPicture(picture, 64, 64);
    cell.Allocate(9, 9);
    cell.valid = 1;
    Ditherer d;
    d.init(&picture, &chips[VideoChip::VIC2], 0.8f, 0.7f, 0.75f);
    d.halveLuma();
    d.image = &cell;
    uint8_t histogram[16];
    const PixelRect inner{1, 1, 9, 9};
    int i = 0;
    for (auto _ : state) {
        const int x = (i & 7) * 8, y = ((i >> 3) & 7) * 8;
        ++i;
        copyCell(cell, picture, PixelRect{x, y, x + 8, y + 8}, 1, 1, -1, -1, -1, -1);
        clearBorder(cell, inner, true, true);
        benchmark::DoNotOptimize(d.ditherRect(inner, true, true, histogram, 0, 0, nullptr));
    }
}

void BM_CellStatistics(benchmark::State& state)
{
    CYuvImage picture;
    syntheticPicture(picture, 320, 200);
    CAnalysisData a;
    a.Allocate(40, 25, 8, 8);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cellStatistics(picture, a, i % 40, (i / 40) % 25));
        ++i;
    }
}

void BM_Dither320x200(benchmark::State& state)
{
    Bench b(8, 8, 2);
    for (auto _ : state) {
        state.PauseTiming();
        b.restore();
        state.ResumeTiming();
        b.ws.press(ctl::Dither);
    }
    state.counters["photo"] = b.imported ? 1 : 0;
}

BENCHMARK(BM_Color320x200_8x8_M2_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color320x200_8x8_M2_Second)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color160x200_4x8_M3_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color160x200_4x8_M3_Second)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color160x200_4x8_M4_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Color160x200_4x8_M4_Second)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine320x200_8x8_M2_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine320x200_8x8_M2_Second)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine160x200_4x8_M4_First)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Best320x200_8x8_M2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Best160x200_4x8_M3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Best160x200_4x8_M4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dither320x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialOfOneCell);
BENCHMARK(BM_CellStatistics);

} // namespace

BENCHMARK_MAIN();
