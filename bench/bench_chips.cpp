// Nearest-colour table builds: every chip's whole palette, as at first use and after an edit,
// and the small subsets the colour limit builds by the thousand.
#include <benchmark/benchmark.h>

#include "palette/ChipPalette.h"

namespace {

void BM_BuildNearestTable(benchmark::State& state)
{
    const VideoChip chip = VideoChip(state.range(0));
    ChipPalettes palettes;
    if (!palettes.load(chip)) {
        state.SkipWithError("palette did not load");
        return;
    }
    ChipPalette& palette = palettes[chip];
    for (auto _ : state) {
        uint8_t* table = buildNearestTable(palette, nullptr);
        benchmark::DoNotOptimize(table);
        benchmark::ClobberMemory();
    }
    state.SetLabel(chipName(chip));
}

BENCHMARK(BM_BuildNearestTable)->DenseRange(0, kChipCount - 1)->Unit(benchmark::kMicrosecond);

// A VIC-II subset of 2, 3 or 4 colours, as Color with that many colours per cell builds them.
void BM_BuildSubsetTable(benchmark::State& state)
{
    ChipPalettes palettes;
    if (!palettes.load(VideoChip::VIC2)) {
        state.SkipWithError("palette did not load");
        return;
    }
    ChipPalette slot = palettes[VideoChip::VIC2];
    uint8_t table[kNearestTableSize];
    slot.table = table;
    slot.ownsTable = 0;
    const uint8_t subset[4] = {0, 6, 10, 13};
    for (auto _ : state) {
        slot.subsetCount = int8_t(state.range(0));
        benchmark::DoNotOptimize(buildNearestTable(slot, subset));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_BuildSubsetTable)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
