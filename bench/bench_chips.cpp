// Nearest-colour table builds: every chip's whole palette, as at start-up and after an edit.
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

} // namespace

BENCHMARK_MAIN();
