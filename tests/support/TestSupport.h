#pragma once
// Small helpers shared by the tests: temporary folders and files, tiny pictures.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/ImportSettings.h"

class CYuvImage;

namespace testsupport {

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& bytes);
std::vector<uint8_t> readFile(const std::string& path);

// Fills an allocated image with one colour and marks it valid.
void fillImage(CYuvImage& image, int width, int height, uint8_t y, int8_t u, int8_t v);

// Smooth waves of luma and colour, as a photo's gradients: enough detail for clusters and
// colour limits to have work to do. Marks the image valid.
void fillWaves(CYuvImage& image, int width, int height);

// Deterministic noise: luma 0..255 and U, V in chromaMin..chromaMax from a fixed generator;
// with both 0 the image is grey and only luma is drawn. Marks the image valid; false when it
// cannot be allocated.
bool fillNoise(CYuvImage& image, int width, int height, uint32_t seed, int chromaMin, int chromaMax);

// The three planes of an image, one after the other, for comparing whole images.
std::vector<uint8_t> planesOf(const CYuvImage& image);

// The import settings as the window starts them: 8 x 8 cells, "Out Pixel" 1.
inline ImportSettings windowImportSettings()
{
    ImportSettings s;
    s.outPixel = 1.0;
    s.cellWidth = 8;
    s.cellHeight = 8;
    return s;
}

// What a child process handed back: its wait status and the text its body returned.
struct ChildResult {
    int status = 0;
    std::string text;
    bool exitedWell() const;
    bool killedBy(int sig) const;
};

// Runs body in a forked child. With ordinaryUser, a child of root becomes "nobody" first,
// so that permissions count as for everyone and a faulty save cannot replace a system file;
// folders it must reach have to let everyone in.
ChildResult inChild(const std::function<std::string()>& body, bool ordinaryUser = true);

// Path of a file in the repository (tests/data, resources/...).
std::string sourcePath(const std::string& relative);

} // namespace testsupport
