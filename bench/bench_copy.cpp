// Copy: the work image and its analysis restart from a 320 x 200 source picture.
#include <benchmark/benchmark.h>

#include <cstring>

#include "workspace/Workspace.h"

#include "BenchSupport.h"

namespace {

void BM_Copy320x200(benchmark::State& state)
{
    SilentUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({510, 287, 1920, 1080});
    ws.document().sourceImage().Allocate(320, 200);
    for (int i = 0; i < 320 * 200; ++i) {
        ws.document().sourceImage().yPlane[i] = uint8_t(i * 7);
        ws.document().sourceImage().uPlane[i] = int8_t((i % 61) - 30);
        ws.document().sourceImage().vPlane[i] = int8_t((i % 53) - 26);
    }
    ws.document().sourceImage().valid = 1;
    ws.document().sourceAnalysis().Reanalyse(ws.document().sourceImage(), 8, 8);
    ws.document().sourceAnalysis().Finish(ws.document().sourceImage());
    for (auto _ : state) {
        ws.document().workImage().Reset();   // every round copies anew, with its view
        ws.press(ctl::Copy);
        benchmark::DoNotOptimize(ws.document().workImage().yPlane);
    }
}
BENCHMARK(BM_Copy320x200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
