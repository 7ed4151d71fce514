// View rendering: a 320 x 200 image into a full-size view and into a half-size one, for the
// plain colours (5), a chip preview (3, VIC-II) and the hue view (10); also a colour-limited
// image, whose repeated colours the costly types exploit.
#include <benchmark/benchmark.h>

#include "palette/ChipPalette.h"
#include "image/DisplayPalettes.h"
#include "image/Raster.h"
#include "image/YuvImage.h"

namespace {

// A picture-like image: smooth luma and chroma ramps with some texture.
void fillPicture(CYuvImage& image, int w, int h)
{
    image.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t((x * 255 / w + y + (x * y) % 17) & 255);
            image.uPlane[i] = int8_t((x * 200 / w) - 100 + (y % 7));
            image.vPlane[i] = int8_t((y * 200 / h) - 100 - (x % 5));
        }
    image.valid = 1;
}

// A colour-limited image: 8 x 8 cells of two colours each, dithered in a checkerboard.
void fillLimited(CYuvImage& image, int w, int h)
{
    image.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cell = (y / 8) * (w / 8) + x / 8;
            const int colour = (cell * 2 + ((x + y) & 1)) % 16;
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t(colour * 16 + 8);
            image.uPlane[i] = int8_t(colour * 11 - 80);
            image.vPlane[i] = int8_t(70 - colour * 9);
        }
    image.valid = 1;
}

const DisplayPalettes& benchPalettes()
{
    static ChipPalettes chips;
    static DisplayPalettes palettes;
    static bool loaded = false;
    if (!loaded) {
        for (int c = 0; c < kChipCount; ++c) {
            chips.load(VideoChip(c));
            palettes.chip[c] = &chips[VideoChip(c)];
        }
        loaded = true;
    }
    return palettes;
}

void render(benchmark::State& state, const CYuvImage& image)
{
    const int type = int(state.range(0));
    const int bw = int(state.range(1));
    const int bh = int(state.range(2));
    const DisplayPalettes& palettes = benchPalettes();
    Raster view(bw, bh, 32);
    for (auto _ : state) {
        const int rc = image.RenderToBitmap(view, 320, 200, type, &palettes);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * bw * bh);
}

void BM_RenderToBitmap(benchmark::State& state)
{
    CYuvImage image;
    fillPicture(image, 320, 200);
    render(state, image);
}

void BM_RenderLimited(benchmark::State& state)
{
    CYuvImage image;
    fillLimited(image, 320, 200);
    render(state, image);
}

BENCHMARK(BM_RenderToBitmap)
    ->ArgNames({"type", "w", "h"})
    ->ArgsProduct({{5, 3, 10}, {320}, {200}})
    ->Args({5, 160, 100})
    ->Args({3, 160, 100})
    ->Args({10, 160, 100})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderLimited)
    ->ArgNames({"type", "w", "h"})
    ->Args({3, 320, 200})
    ->Args({10, 320, 200})
    ->Args({3, 160, 100})
    ->Args({10, 160, 100})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
