// Matching a 320 x 200 photo against a fixed character set of 256 glyphs: every cell's glyph
// and colour and the shared colours, for hires, multicolour and extended background text.
#include <benchmark/benchmark.h>

#include "chips/TextScreen.h"
#include "image/YuvImage.h"
#include "palette/ChipPalette.h"
#include "support/GlyphSets.h"
#include "support/TestSupport.h"

namespace {

void BM_MatchTextScreen(benchmark::State& state)
{
    const TextMode mode = TextMode(state.range(0));
    ChipPalettes palettes;
    CYuvImage photo;
    if (!palettes.load(VideoChip::VIC2) || !testsupport::fillNoise(photo, 320, 200, 3, -60, 60)) {
        state.SkipWithError("no palette or picture");
        return;
    }
    GlyphSet glyphs;
    const std::vector<uint8_t> bytes = testglyphs::blockGlyphs();
    std::copy(bytes.begin(), bytes.end(), glyphs.bytes.begin());
    TextScreen screen;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matchTextScreen(photo, palettes[VideoChip::VIC2], glyphs, mode, screen));
        benchmark::ClobberMemory();
    }
    state.SetLabel(textModeName(mode));
}

BENCHMARK(BM_MatchTextScreen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
