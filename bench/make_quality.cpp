// Make on a dumped work image, timed inside the process: the character-set measure beside the
// k-means baseline, which is timed on its fit alone.
//   make_quality DUMP K standard|high|best [REPEATS] [OUT_DUMP]
// DUMP is what `pictavorn convert ... --dump` writes. Prints the PSNR of Y, U and V of the
// rebuilt work image against the dump, and the fastest of REPEATS (3) Make commands in
// seconds: the cycles, the font quality's search, the final true-colour font, Build Image and
// the report. OUT_DUMP takes the rebuilt work image.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchSupport.h"

namespace {

double psnr(const CYuvImage& a, const CYuvImage& b, int plane)
{
    double sum = 0;
    const int n = a.width * a.height;
    for (int i = 0; i < n; ++i) {
        const int d = plane == 0   ? int(a.yPlane[i]) - b.yPlane[i]
                      : plane == 1 ? int(a.uPlane[i]) - b.uPlane[i]
                                   : int(a.vPlane[i]) - b.vPlane[i];
        sum += double(d) * d;
    }
    return sum == 0 ? INFINITY : 10 * std::log10(65025.0 * n / sum);
}

bool writeDump(const char* path, const CYuvImage& image)
{
    std::ofstream out(path, std::ios::binary);
    const size_t n = size_t(image.width) * size_t(image.height);
    out << "YUV8 " << image.width << ' ' << image.height << '\n';
    out.write(reinterpret_cast<const char*>(image.yPlane), std::streamsize(n));
    out.write(reinterpret_cast<const char*>(image.uPlane), std::streamsize(n));
    out.write(reinterpret_cast<const char*>(image.vPlane), std::streamsize(n));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_quality DUMP K standard|high|best [REPEATS] [OUT_DUMP]\n");
        return 2;
    }
    CYuvImage picture;
    if (!readDump(readAll(argv[1]), picture)) {
        std::fprintf(stderr, "make_quality: %s is no dump\n", argv[1]);
        return 1;
    }
    const std::string quality = argv[3];
    const FontQuality q = quality == "best" ? FontQuality::Best : quality == "high" ? FontQuality::High : FontQuality::Standard;
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    SilentUi ui;
    Workspace ws{ui, nullptr};
    ws.initialise({510, 287, 1920, 1080});
    ws.typeText(ctl::CellX, "8");
    ws.typeText(ctl::CellY, "8");
    if (ws.document().takeSourcePicture(picture, 8, 8) != DocumentError::None || !ws.press(ctl::Copy).done()) {
        std::fprintf(stderr, "make_quality: the picture was not taken\n");
        return 1;
    }
    const MakeParams params{std::atoi(argv[2]), -1, false, q, Strengths{}};
    double fastest = 1e9;
    for (int r = 0; r < repeats; ++r) {
        ws.press(ctl::New);
        const auto start = std::chrono::steady_clock::now();
        const CommandResult result = ws.run(ctl::Make, params);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.done()) {
            std::fprintf(stderr, "make_quality: Make failed: %s\n", result.message.c_str());
            return 1;
        }
        fastest = std::min(fastest, seconds);
    }
    const CYuvImage& work = ws.document().workImage();
    std::printf("%.2f %.2f %.2f %.4f %d\n", psnr(picture, work, 0), psnr(picture, work, 1), psnr(picture, work, 2),
                fastest, ws.document().clusterSet().clusterCount);
    if (argc > 5 && !writeDump(argv[5], work))
        return 1;
    return 0;
}
