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
    CYuvImage picture;
    picture.Allocate(320, 200);
    for (int i = 0; i < 320 * 200; ++i) {
        picture.yPlane[i] = uint8_t(i * 7);
        picture.uPlane[i] = int8_t((i % 61) - 30);
        picture.vPlane[i] = int8_t((i % 53) - 26);
    }
    picture.MarkValid();
    ws.document().takeSourcePicture(picture, 8, 8);
    for (auto _ : state) {
        ws.document().editWorkImage().Reset();   // every round copies anew, with its view
        ws.press(ctl::Copy);
        benchmark::DoNotOptimize(ws.document().workImage().yPlane);
    }
}
BENCHMARK(BM_Copy320x200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
