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
    ws.sourceImage.Allocate(320, 200);
    for (int i = 0; i < 320 * 200; ++i) {
        ws.sourceImage.yPlane[i] = uint8_t(i * 7);
        ws.sourceImage.uPlane[i] = int8_t((i % 61) - 30);
        ws.sourceImage.vPlane[i] = int8_t((i % 53) - 26);
    }
    ws.sourceImage.valid = 1;
    ws.sourceAnalysis.Reanalyse(ws.sourceImage, 8, 8);
    ws.sourceAnalysis.Finish(ws.sourceImage);
    for (auto _ : state) {
        ws.workImage.Reset();   // every round copies anew, with its view
        ws.copyCommand();
        benchmark::DoNotOptimize(ws.workImage.yPlane);
    }
}
BENCHMARK(BM_Copy320x200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
