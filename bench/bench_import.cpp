// Picture import: JPEG and PNG photographs through Qt's readers (probe + decode + resample) and
// a raw PPM streamed from the file, all into 40 x 25 cells of 8 x 8. The counter peak_MiB is the
// growth of the resident set over the run (the high-water mark is reset before it).
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cluster/AnalysisData.h"
#include "image/ImportSettings.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "platform/QtPictureDecoder.h"

namespace {

struct Picture {
    const char* label;
    int width, height;
    const char* format;   // a Qt writer's name, or nullptr for a raw PPM
    std::string path;
};

std::vector<Picture>& pictures()
{
    static std::vector<Picture> list = {
        {"jpeg 320x200", 320, 200, "JPEG", {}},
        {"jpeg 4000x3000", 4000, 3000, "JPEG", {}},
        {"png 4000x3000", 4000, 3000, "PNG", {}},
        {"ppm 4000x3000", 4000, 3000, nullptr, {}},
    };
    return list;
}

std::filesystem::path tempFolder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("pictavorn-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

// A photograph-like picture: smooth gradients with some texture, so JPEG has work to do.
QImage makeImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const int noise = int(s >> 28);
            line[x] = qRgb((x * 255 / w + noise) & 255, (y * 255 / h + noise) & 255, ((x + y) * 128 / (w + h) + noise) & 255);
        }
    }
    return image;
}

void makeFiles()
{
    for (Picture& p : pictures()) {
        p.path = (tempFolder() / (std::to_string(p.width) + "x" + std::to_string(p.height) + "." +
                                  (p.format ? p.format : "ppm")))
                     .string();
        const QImage image = makeImage(p.width, p.height);
        if (p.format) {
            image.save(QString::fromStdString(p.path), p.format, 90);
            continue;
        }
        std::ofstream out(p.path, std::ios::binary);
        out << "P6\n" << p.width << " " << p.height << "\n255\n";
        std::vector<char> row(size_t(p.width) * 3);
        for (int y = 0; y < p.height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < p.width; ++x) {
                row[3 * size_t(x)] = char(qRed(line[x]));
                row[3 * size_t(x) + 1] = char(qGreen(line[x]));
                row[3 * size_t(x) + 2] = char(qBlue(line[x]));
            }
            out.write(row.data(), std::streamsize(row.size()));
        }
    }
}

long statusKiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n);
    return 0;
}

// Resets the resident high-water mark; returns the resident size now.
long resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKiB("VmRSS:");
}

ImportSettings cells40x25()
{
    ImportSettings s;
    s.outPixel = 1.0;
    s.cellWidth = 8;
    s.cellHeight = 8;
    s.outCols = 40;
    s.outRows = 25;
    return s;
}

void run(benchmark::State& state, bool timeProbe)
{
    const Picture& p = pictures()[size_t(state.range(0))];
    const ImportSettings settings = cells40x25();
    QtPictureDecoder decoder;
    CYuvImage image;
    CAnalysisData analysis;
    PictureFile file;
    const long base = resetPeak();
    for (auto _ : state) {
        if (!timeProbe)
            state.PauseTiming();
        const PictureInfo info = image.ProbePicture(file, p.path.c_str(), &decoder, nullptr);
        if (!timeProbe)
            state.ResumeTiming();
        const ImportResult r = image.ImportPicture(file, AnalysisStatistics(analysis), info, settings);
        file.close();
        if (r != ImportResult::Ok) {
            state.SkipWithError(("import failed with code " + std::to_string(int(r))).c_str());
            return;
        }
        benchmark::DoNotOptimize(image.yPlane);
    }
    state.counters["peak_MiB"] = double(statusKiB("VmHWM:") - base) / 1024.0;
    state.SetLabel(p.label);
}

void BM_ImportPicture(benchmark::State& state) { run(state, false); }
void BM_ProbeAndImport(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_ImportPicture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeAndImport)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    makeFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(tempFolder(), ec);
    return 0;
}
