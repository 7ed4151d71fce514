// Cell analysis and cluster bookkeeping on the largest pictures an import can give.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/YuvImage.h"

namespace {

// 2048 x 2024 pixels in 8 x 8 cells: 64768 cells, close to the cell limit.
void makePicture(CYuvImage& image)
{
    image.Allocate(2048, 2024);
    uint32_t s = 1;
    for (int i = 0; i < 2048 * 2024; ++i) {
        s = s * 1664525u + 1013904223u;
        image.yPlane[i] = uint8_t(s >> 24);
        image.uPlane[i] = int8_t((s >> 16) & 0x7F) - 64;
        image.vPlane[i] = int8_t((s >> 8) & 0x7F) - 64;
    }
    image.valid = 1;
}

void BM_Finish2048(benchmark::State& state)
{
    CYuvImage image;
    makePicture(image);
    CAnalysisData analysis;
    analysis.Reanalyse(image, 8, 8);
    for (auto _ : state) {
        analysis.state = 1;
        analysis.Finish(image);
        benchmark::DoNotOptimize(analysis.whole.y.deviation);
    }
}
BENCHMARK(BM_Finish2048)->Unit(benchmark::kMillisecond);

void BM_Reanalyse2048(benchmark::State& state)
{
    CYuvImage image;
    makePicture(image);
    CAnalysisData analysis;
    for (auto _ : state) {
        analysis.Reanalyse(image, 8, 8);
        benchmark::DoNotOptimize(analysis.whole.y.sum);
    }
}
BENCHMARK(BM_Reanalyse2048)->Unit(benchmark::kMillisecond);

// Every cell into one cluster at equal distance, then the cluster deleted.
void BM_FillAndDeleteFlatCluster(benchmark::State& state)
{
    CYuvImage image;
    image.Allocate(2048, 2024);
    for (int i = 0; i < 2048 * 2024; ++i) {
        image.yPlane[i] = 128;
        image.uPlane[i] = 0;
        image.vPlane[i] = 0;
    }
    image.valid = 1;
    CAnalysisData analysis;
    analysis.Reanalyse(image, 8, 8);
    analysis.Finish(image);
    CClusterSet set;
    set.Bind(analysis, image);
    for (auto _ : state) {
        set.NewCluster(ClusterVector{128.0f * 64, 0, 0, 0, 0, 0}, -1);
        for (int cell = analysis.cellCount() - 1; cell >= 0; --cell)
            set.AddCell(cell, 0, nullptr);
        set.DeleteCluster(0);
    }
}
BENCHMARK(BM_FillAndDeleteFlatCluster)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
