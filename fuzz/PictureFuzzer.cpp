// "Import" of a picture file: the first 16 bytes of an input are the import settings, the rest
// is the file (BMP, PGM and PPM read by our own code, everything else by Qt). A flag pads the
// file with zeros to one of the sizes of the VIC-II pictures, which the probe may take for one
// by its length, and another names it with the extension of a VIC-II layout.
#include <QGuiApplication>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cli/ScriptRunner.h"
#include "cluster/AnalysisData.h"
#include "image/ImportSettings.h"
#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "output/Layouts.h"
#include "output/Vic2Decoder.h"
#include "platform/QtPictureDecoder.h"
#include "workspace/Controls.h"
#include "workspace/SilentUi.h"
#include "workspace/Workspace.h"

namespace {

// Pictures Qt would decode beyond this are left out: their cost is the size limit's business,
// not a fault the fuzzer can tell from a slow input.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 18;

// The settings, spread over what the window lets a person type: cells of 1..8 x 1..16 pixels,
// up to 31 cells a side (0 follows the picture), crops of -128..127, any adjustment. Larger
// outputs only repeat the same rows at a higher cost.
ImportSettings settingsFrom(InputBytes& in, uint8_t& flags)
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
    flags = in.next();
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

constexpr size_t kVic2Sizes[] = {10001, 10003, 9216, 9218, 9024, 9026, 10048, 10050, 9000, 9002};
constexpr uint8_t kPadded = 0x10;    // flags: padded to kVic2Sizes[flags >> 5]
constexpr uint8_t kNamed = 0x08;     // flags: named with a VIC-II extension, picked as the size

struct Window {
    SilentUi ui;
    Workspace ws;
    explicit Window(PictureDecoder* decoder) : ws(ui, decoder)
    {
        // It keeps nothing of what it is told, so one window serves every input: the import
        // replaces the source whole.
        ui.views = false;
        ws.initialise(kConsoleMonitor);
    }
};

// Names of the input with the extensions of the VIC-II layouts: links to it in a folder of
// their own, removed at the end.
std::vector<std::string> links;

void makeLinks(const std::string& target)
{
    char folder[] = "/tmp/pictavorn-fuzz-picture-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    for (const LayoutDescriptor* l : layouts())
        if (l->family == LayoutFamily::Vic2 && *l->extension) {
            links.push_back(std::string(folder) + "/in." + l->extension);
            if (symlink(target.c_str(), links.back().c_str()) != 0)
                std::abort();
        }
    static const std::string made = folder;
    std::atexit([] {
        for (const std::string& l : links)
            ::unlink(l.c_str());
        ::rmdir(made.c_str());
    });
}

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
    uint8_t flags = 0;
    const ImportSettings settings = settingsFrom(in, flags);
    static std::vector<uint8_t> file;
    file.assign(in.rest(), in.rest() + in.restSize());
    if (flags & kPadded)
        file.resize(kVic2Sizes[flags >> 5], 0);
    std::string path = input.write(file.data(), file.size());
    if (links.empty())
        makeLinks(path);
    if (flags & kNamed)
        path = links[(flags >> 5) % links.size()];

    static Window window(&decoder);
    Workspace& ws = window.ws;
    Document& doc = ws.document();
    doc.setImportSettings(settings);
    ws.typeText(ctl::File, path);
    ws.leaveControl(ctl::File);
    const CommandResult result = ws.press(ctl::Import);
    FUZZ_CHECK(result.status == CommandStatus::Done || result.status == CommandStatus::Failed);
    // The import lets go of the decoder's picture; a file taken whole as a VIC-II picture may
    // leave the probe's until the next one.
    const bool vic2Size = hasVic2FileSize(int64_t(file.size()));
    FUZZ_CHECK(vic2Size || !doc.sourceImage().picture);
    if (!result.done())
        return 0;
    const CYuvImage& image = doc.sourceImage();
    const CAnalysisData& analysis = doc.sourceAnalysis();
    // A picture that came in fills whole cells, within the size limit, its cells measured.
    FUZZ_CHECK(image.valid && image.yPlane && image.uPlane && image.vPlane);
    FUZZ_CHECK(image.width >= analysis.cellW && image.width <= CYuvImage::kMaxSide);
    FUZZ_CHECK(image.height >= analysis.cellH && image.height <= CYuvImage::kMaxSide);
    FUZZ_CHECK(analysis.state >= AnalysisFirstPass);
    FUZZ_CHECK(analysis.cols() * analysis.cellW == image.width && analysis.rows() * analysis.cellH == image.height);
    FUZZ_CHECK(ws.text(ctl::Width) == std::to_string(image.width));
    FUZZ_CHECK(ws.text(ctl::Height) == std::to_string(image.height));
    // A picture read by the settings has their cells and size; a file the probe took for a
    // VIC-II picture by its size may be shown as the chip shows it.
    if (vic2Size)
        return 0;
    FUZZ_CHECK(analysis.cellW == settings.cellWidth && analysis.cellH == settings.cellHeight);
    if (settings.outCols > 0)
        FUZZ_CHECK(image.width == settings.outCols * settings.cellWidth);
    if (settings.outRows > 0)
        FUZZ_CHECK(image.height == settings.outRows * settings.cellHeight);
    for (int i = 0; i < image.width * image.height; ++i)
        FUZZ_CHECK(image.yPlane[i] <= settings.lumaMax || image.yPlane[i] == 0);
    return 0;
}
