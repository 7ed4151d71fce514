// A 4000 x 3000 PNG photograph (the bundled Hubble picture scaled up, 8 and 16 bits a channel)
// decoded alone: every row through the platform decoder (the stages on their threads), beside
// the inflation of its data by itself on one thread with ISA-L and with zlib, which bound it.
#include <benchmark/benchmark.h>

#include <QImage>

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "platform/QtPictureDecoder.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

struct Png {
    std::string path;
    std::vector<uint8_t> data;   // the data chunks' contents, joined
    size_t rowsBytes = 0;        // filtered rows, as inflated
};

// The pictures, written once and removed at the end.
struct Made {
    Png png[2];
    ~Made()
    {
        for (const Png& p : png)
            if (!p.path.empty())
                std::filesystem::remove(p.path);
    }
};

const Png& png(int depth)
{
    static Made all;
    Png* made = all.png;
    Png& p = made[depth == 16];
    if (!p.path.empty())
        return p;
    QImage image(QString(PICTAVORN_SOURCE_DIR) + "/resources/samples/hubble.jpg");
    image = image.convertToFormat(depth == 16 ? QImage::Format_RGBX64 : QImage::Format_RGB32)
                .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (depth == 8)
        image = image.convertToFormat(QImage::Format_RGB888);
    p.path = (std::filesystem::temp_directory_path() /
              ("pictavorn-bench-png-" + std::to_string(::getpid()) + "-" + std::to_string(depth) + ".png"))
                 .string();
    image.save(QString::fromStdString(p.path), "PNG");
    std::ifstream in(p.path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 8; i + 12 <= file.size();) {
        const uint32_t n = uint32_t(file[i]) << 24 | uint32_t(file[i + 1]) << 16 | uint32_t(file[i + 2]) << 8 | file[i + 3];
        if (std::memcmp(&file[i + 4], "IDAT", 4) == 0)
            p.data.insert(p.data.end(), file.begin() + std::ptrdiff_t(i + 8), file.begin() + std::ptrdiff_t(i + 8 + n));
        i += 12 + n;
    }
    p.rowsBytes = size_t(kHeight) * (1 + size_t(kWidth) * 3 * size_t(depth / 8));
    return p;
}

void BM_PngRows(benchmark::State& state)
{
    const Png& p = png(int(state.range(0)));
    std::vector<uint8_t> line(size_t(kWidth) * 3);
    for (auto _ : state) {
        PictureFile file;
        std::string error;
        file.open(p.path, error);
        QtPictureDecoder decoder;
        std::unique_ptr<DecodedRows> rows;
        if (decoder.decode(file, kWidth, kHeight, DecodeLimits{1, 1}, rows) != DecodeStatus::Ok) {
            state.SkipWithError("decode failed");
            return;
        }
        for (int y = 0; y < kHeight; ++y)
            rows->row(y, line.data());
        benchmark::DoNotOptimize(line.data());
    }
}

void BM_InflateIsal(benchmark::State& state)
{
    const Png& p = png(int(state.range(0)));
    std::vector<uint8_t> out(p.rowsBytes);
    for (auto _ : state) {
        inflate_state z;
        isal_inflate_init(&z);
        z.crc_flag = ISAL_ZLIB;
        z.next_in = const_cast<uint8_t*>(p.data.data());
        z.avail_in = uint32_t(p.data.size());
        z.next_out = out.data();
        z.avail_out = uint32_t(out.size());
        if (isal_inflate(&z) != ISAL_DECOMP_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_InflateZlib(benchmark::State& state)
{
    const Png& p = png(int(state.range(0)));
    std::vector<uint8_t> out(p.rowsBytes);
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, p.data.data(), uLong(p.data.size())) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_PngRows)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateIsal)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
