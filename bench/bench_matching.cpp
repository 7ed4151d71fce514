// MatchAll on a photograph (the bundled Hubble picture, or a synthetic one when it cannot be
// imported) against a converged set of 64 or 256 clusters: 320 x 200 in 8 x 8 cells and
// 160 x 200 in 4 x 8 cells, 1000 cells each. Beside it, a plain exhaustive match (every cell
// against every block, pixel by pixel) as the baseline the matching devices are measured by.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "cluster/ClusterSet.h"
#include "platform/QtPictureDecoder.h"
#include "workspace/Workspace.h"

#include "BenchSupport.h"

namespace {

// The photograph's source image and analysis with a cluster set grown to `clusters` the way
// Make grows it: seeds, then cycles of font building, matching and splitting.
struct Matching {
    SilentUi ui;
    QtPictureDecoder decoder;
    Workspace ws{ui, &decoder};
    CAnalysisData analysis;   // the source's, which the set binds to and writes membership into
    CClusterSet set;
    bool imported = false;

    Matching(int cellW, int clusters)
    {
        ws.initialise({510, 287, 1920, 1080});
        imported = importPhoto(ws, cellW, 8);
        analysis.CopyFrom(ws.document().sourceAnalysis());
        set.Bind(analysis, image());
        set.maxClusters = clusters;
        for (int k = 0; k < 8; ++k) {
            const int cell = k * analysis.cellCount() / 8;
            const CellStats& c = analysis.cell(cell);
            set.NewCluster(ClusterVector{float(c.y.sum), float(c.u.sum), float(c.v.sum), c.y.deviation,
                                         c.u.deviation, c.v.deviation},
                           cell);
        }
        for (int stale = 0; set.clusterCount < clusters && stale < 3;) {
            const int before = set.clusterCount;
            set.BuildFont(image(), nullptr, nullptr);
            set.MatchAll(image(), true);
            set.Split(-1);
            stale = set.clusterCount > before ? 0 : stale + 1;
        }
        set.BuildFont(image(), nullptr, nullptr);
        set.MatchAll(image(), true);
        set.BuildFont(image(), nullptr, nullptr);
    }
    const CYuvImage& image() { return ws.document().sourceImage(); }
};

void matchAll(benchmark::State& state, int cellW, int clusters)
{
    Matching m(cellW, clusters);
    MatchStats s;
    for (auto _ : state) {
        s = m.set.MatchAll(m.image(), false);   // the same font each time, so the same work
        benchmark::DoNotOptimize(s.done);
    }
    if (s.cells == 0)
        state.SkipWithError("nothing matched");
    state.counters["photo"] = m.imported ? 1 : 0;
    state.counters["clusters"] = m.set.clusterCount;
    state.counters["done/potential"] = double(s.done) / s.potential;
    state.counters["slow/potential"] = double(s.slow) / s.potential;
    state.counters["retries"] = s.retries;
}

// Every cell against every block; the sum of the best distances keeps the work observable.
void exhaustive(benchmark::State& state, int cellW, int clusters)
{
    Matching m(cellW, clusters);
    const CYuvImage& image = m.image();
    const CYuvImage& font = m.set.fontImage;
    const CAnalysisData& a = m.analysis;
    const int cols = a.cols(), w = a.cellW, h = a.cellH;
    for (auto _ : state) {
        int64_t total = 0;
        for (int c = a.cellCount() - 1; c >= 0; --c) {
            const int cx = (c % cols) * w, cy = (c / cols) * h;
            int32_t best = INT32_MAX;
            for (int k = m.set.clusterCount - 1; k >= 0; --k) {
                const int bx = (k % cols) * w, by = (k / cols) * h;
                int32_t sum = 0;
                for (int j = 0; j < h; ++j) {
                    const int ci = image.index(cx, cy + j), bi = font.index(bx, by + j);
                    for (int i = 0; i < w; ++i) {
                        const int dY = int(font.yPlane[bi + i]) - int(image.yPlane[ci + i]);
                        const int dU = int(font.uPlane[bi + i]) - int(image.uPlane[ci + i]);
                        const int dV = int(font.vPlane[bi + i]) - int(image.vPlane[ci + i]);
                        sum += dY * dY + dU * dU + dV * dV;
                    }
                }
                best = std::min(best, sum);
            }
            total += best;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["clusters"] = m.set.clusterCount;
}

void BM_MatchAll320x200_8x8_64(benchmark::State& s) { matchAll(s, 8, 64); }
void BM_MatchAll320x200_8x8_256(benchmark::State& s) { matchAll(s, 8, 256); }
void BM_MatchAll160x200_4x8_64(benchmark::State& s) { matchAll(s, 4, 64); }
void BM_MatchAll160x200_4x8_256(benchmark::State& s) { matchAll(s, 4, 256); }
void BM_Exhaustive320x200_8x8_64(benchmark::State& s) { exhaustive(s, 8, 64); }
void BM_Exhaustive320x200_8x8_256(benchmark::State& s) { exhaustive(s, 8, 256); }
void BM_Exhaustive160x200_4x8_64(benchmark::State& s) { exhaustive(s, 4, 64); }
void BM_Exhaustive160x200_4x8_256(benchmark::State& s) { exhaustive(s, 4, 256); }

BENCHMARK(BM_MatchAll320x200_8x8_64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchAll320x200_8x8_256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchAll160x200_4x8_64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchAll160x200_4x8_256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exhaustive320x200_8x8_64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exhaustive320x200_8x8_256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exhaustive160x200_4x8_64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exhaustive160x200_4x8_256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
