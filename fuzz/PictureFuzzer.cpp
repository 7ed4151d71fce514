// The picture probe and import: the first 16 bytes of an input are the import settings, the
// rest is the picture file (BMP, PGM and PPM read by our own code, everything else by Qt).
#include <QGuiApplication>

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "cluster/AnalysisData.h"
#include "image/ImportSettings.h"
#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "platform/QtPictureDecoder.h"

namespace {

// Pictures Qt would decode beyond this are left out: their cost is the size limit's business,
// not a fault the fuzzer can tell from a slow input.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 18;

// The settings, spread over what the window lets a person type: cells of 1..8 x 1..16 pixels,
// up to 31 cells a side (0 follows the picture), crops of -128..127, any adjustment. Larger
// outputs only repeat the same rows at a higher cost.
ImportSettings settingsFrom(InputBytes& in)
{
    ImportSettings s;
    const uint8_t cells = in.next();
    s.cellWidth = 1 + (cells & 7);
    s.cellHeight = 1 + ((cells >> 3) & 15);
    s.outCols = in.next() & 31;
    s.outRows = in.next() & 31;
    s.cropLeft = int8_t(in.next());
    s.cropRight = int8_t(in.next());
    s.cropTop = int8_t(in.next());
    s.cropBottom = int8_t(in.next());
    const uint8_t flags = in.next();
    s.forceGrey = flags & 1;
    s.lumaMin = in.next();
    s.lumaMax = in.next();
    s.chromaClipMin = in.next();
    s.chromaClipLumaMin = in.next();
    s.lumaScale = in.next() / 64.0;
    s.lumaBias = int8_t(in.next());
    s.chromaScale = in.next() / 64.0;
    s.hueBias = int8_t(in.next()) * (flags & 2 ? 100.0 : 3.0);
    return s;
}

// A decoder that leaves out the pictures too large to fuzz.
class BoundedDecoder : public PictureDecoder {
public:
    bool probe(PictureFile& file, int& width, int& height) override { return qt_.probe(file, width, height); }
    DecodeStatus decode(PictureFile& file, int width, int height, const DecodeLimits& limits,
                        std::unique_ptr<DecodedRows>& rows) override
    {
        if (int64_t(width) * height > kMaxDecodedPixels)
            return DecodeStatus::NoMemory;
        return qt_.decode(file, width, height, limits, rows);
    }

private:
    QtPictureDecoder qt_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MemoryFile input;
    static BoundedDecoder decoder;
    InputBytes in(data, size);
    const ImportSettings settings = settingsFrom(in);
    const std::string& path = input.write(in.rest(), in.restSize());

    CYuvImage image;
    CAnalysisData analysis;
    PictureFile file;
    std::string openError;
    const PictureInfo info = image.ProbePicture(file, path.c_str(), &decoder, &openError);
    FUZZ_CHECK(info.kind != PictureKind::NotOpened);
    if (info.kind == PictureKind::Unsupported || info.dataOffset == 0)
        return 0;
    FUZZ_CHECK(info.width > 0 && info.height != 0);
    const ImportResult result = image.ImportPicture(file, AnalysisStatistics(analysis), info, settings);
    FUZZ_CHECK(!image.picture);
    if (result != ImportResult::Ok)
        return 0;
    // A picture that came in fills whole cells of the settings, within the size limit.
    FUZZ_CHECK(image.valid && image.yPlane && image.uPlane && image.vPlane);
    FUZZ_CHECK(image.width >= settings.cellWidth && image.width <= CYuvImage::kMaxSide);
    FUZZ_CHECK(image.height >= settings.cellHeight && image.height <= CYuvImage::kMaxSide);
    FUZZ_CHECK(image.width % settings.cellWidth == 0 && image.height % settings.cellHeight == 0);
    if (settings.outCols > 0)
        FUZZ_CHECK(image.width == settings.outCols * settings.cellWidth);
    if (settings.outRows > 0)
        FUZZ_CHECK(image.height == settings.outRows * settings.cellHeight);
    for (int i = 0; i < image.width * image.height; ++i)
        FUZZ_CHECK(image.yPlane[i] <= settings.lumaMax || image.yPlane[i] == 0);
    FUZZ_CHECK(analysis.state == AnalysisFirstPass);
    FUZZ_CHECK(analysis.cols() == image.width / settings.cellWidth);
    FUZZ_CHECK(analysis.rows() == image.height / settings.cellHeight);
    analysis.Finish(image);
    return 0;
}
