#pragma once
// The one picture type of the program: three byte planes Y, U, V of one size.

#include <cstdint>
#include <memory>
#include <string>

struct SystemPicture;   // a picture handed to the platform decoder, held between probe and import
class PictureFile;
class PictureDecoder;
class CellStatisticsSink;
struct ImportSettings;
struct PictureInfo;
enum class ImportResult : int;
class Raster;
struct DisplayPalettes;

// A display colour: red, green, blue meant for 0..255.
struct DisplayColour {
    float r, g, b;
};

class CYuvImage {
public:
    static constexpr int kMaxSide = 2048;

    CYuvImage();
    CYuvImage(const CYuvImage&) = delete;
    CYuvImage& operator=(const CYuvImage&) = delete;
    virtual ~CYuvImage();

    void Reset();
    // Makes planes for w x h; returns the V plane, or nullptr on failure (image left empty).
    // Asking for the current size keeps planes, pixels and the valid flag.
    int8_t* Allocate(int w, int h);
    void CopyFrom(const CYuvImage& src);
    // After its planes were filled: the image holds a picture (only when it has planes).
    void MarkValid() { valid = yPlane && uPlane && vPlane ? 1 : 0; }
    // The pixels no longer hold a picture; the planes stay for the next one.
    void Invalidate() { valid = 0; }

    // Format probe and import (PictureImport.cpp, ImportPicture.cpp).
    PictureInfo ProbePicture(PictureFile& file, const char* path, PictureDecoder* decoder,
                             std::string* openError);
    ImportResult ImportPicture(PictureFile& file, CellStatisticsSink&& statistics, const PictureInfo& info,
                               const ImportSettings& settings);

    // Display (Display.cpp). type is a "Filter" position 0..41; the chip previews 0..3 need
    // palettes and show black without them. RenderToBitmap: 0 ok, 1 writing failed, 2 no memory,
    // 3 format not supported, 4 no bitmap.
    DisplayColour DisplayPixel(int x, int y, int type, const DisplayPalettes* palettes = nullptr) const;
    int RenderToBitmap(Raster& bitmap, int w, int h, int type,
                       const DisplayPalettes* palettes = nullptr) const;

    int index(int x, int y) const { return y * width + x; }

    double cosTable[256];
    double sinTable[256];
    uint8_t* yPlane = nullptr;
    int8_t* uPlane = nullptr;
    int8_t* vPlane = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t valid = 0;
    std::unique_ptr<SystemPicture> picture;

private:
    void buildTables();
    void releasePlanes();
};
