// Make and Fast as whole commands on the photograph (the bundled Hubble picture, or a
// synthetic one when it cannot be imported), 320 x 200 in 8 x 8 cells: each run starts from a
// fresh work image (New, not timed), seeds with Find Extreme and ends with the rebuilt image
// and its report.
#include <benchmark/benchmark.h>

#include "platform/QtPictureDecoder.h"
#include "workspace/Workspace.h"

#include "BenchSupport.h"

namespace {

struct Run {
    SilentUi ui;
    QtPictureDecoder decoder;
    Workspace ws{ui, &decoder};
    bool imported = false;

    Run(int clusters, bool dither)
    {
        ws.initialise({510, 287, 1920, 1080});
        imported = importPhoto(ws, 8, 8);
        ws.press(ctl::Copy);
        ws.setControlText(ctl::Max, std::to_string(clusters));
        ws.leaveControl(ctl::Max);
        ws.setControlChecked(ctl::AndDither, dither);
    }
};

void command(benchmark::State& state, int id, int clusters, bool dither, FontQuality quality = FontQuality::Standard)
{
    Run r(clusters, dither);
    r.ws.document().setFontQuality(quality);
    CommandResult result;
    for (auto _ : state) {
        state.PauseTiming();
        r.ws.press(ctl::New);
        state.ResumeTiming();
        result = r.ws.press(id);
    }
    if (!result.done())
        state.SkipWithError(result.message.c_str());
    state.counters["photo"] = r.imported ? 1 : 0;
    state.counters["clusters"] = r.ws.document().clusterSet().clusterCount;
}

void BM_Make64(benchmark::State& s) { command(s, ctl::Make, 64, false); }
void BM_Make128(benchmark::State& s) { command(s, ctl::Make, 128, false); }
void BM_Make256(benchmark::State& s) { command(s, ctl::Make, 256, false); }
void BM_Make64Dithered(benchmark::State& s) { command(s, ctl::Make, 64, true); }
void BM_Make128Dithered(benchmark::State& s) { command(s, ctl::Make, 128, true); }
void BM_Make256Dithered(benchmark::State& s) { command(s, ctl::Make, 256, true); }
void BM_Fast256(benchmark::State& s) { command(s, ctl::Fast, 256, false); }
void BM_Fast256Dithered(benchmark::State& s) { command(s, ctl::Fast, 256, true); }

void BM_MakeHigh64(benchmark::State& s) { command(s, ctl::Make, 64, false, FontQuality::High); }
void BM_MakeHigh128(benchmark::State& s) { command(s, ctl::Make, 128, false, FontQuality::High); }
void BM_MakeHigh256(benchmark::State& s) { command(s, ctl::Make, 256, false, FontQuality::High); }
void BM_MakeBest64(benchmark::State& s) { command(s, ctl::Make, 64, false, FontQuality::Best); }
void BM_MakeBest128(benchmark::State& s) { command(s, ctl::Make, 128, false, FontQuality::Best); }
void BM_MakeBest256(benchmark::State& s) { command(s, ctl::Make, 256, false, FontQuality::Best); }

BENCHMARK(BM_Make64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make64Dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make128Dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Make256Dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fast256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fast256Dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeHigh64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeHigh128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeHigh256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBest64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBest128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBest256)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
