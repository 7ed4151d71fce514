// The Commodore picture files read back: the VIC-II files "Import" reads, told apart by their
// size, and the VDC files the quality report and the other-colours warning decode. For VIC-II
// the first byte picks one of those sizes (with and without a load address) or leaves the size
// as it comes; the rest, cut or padded with zeros to that size, is the file. A first byte with
// its high bit set picks a VDC layout instead, with its grid and what precedes its sections;
// the 80 x 25 screens are padded with zeros as far as a file of theirs reaches.
// The image and cell analysis the import then makes of the screen are left out: they cost a
// hundred times the reading and follow only pixel values, which the picture harness reaches.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"

namespace {

constexpr size_t kSizes[] = {10001, 10003, 9216, 9218, 9024, 9026, 10048, 10050, 9000, 9002,
                             17216, 17218, 17472, 17474, 16192, 16194};   // FLI Designer, FLI Graph, AFLI
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

// The largest file of the 80 x 25 screen: a header, 2 x 256 glyphs, matrix and attributes.
constexpr size_t kVdcScreenFile = 2 + 16 + 16000 + 2 * 2048 + 2 * 2048;

constexpr SaveType kVdcTypes[] = {SaveType::Graphic6,  SaveType::Graphic79, SaveType::Graphic8,
                                  SaveType::VdcDynamic, SaveType::VdcBitmap, SaveType::VdcFonts,
                                  SaveType::VdcMatrix, SaveType::VdcAttributes};

// A VDC file of the type, grid and prefix the bytes after the first pick.
void fuzzVdc(InputBytes& in, std::vector<uint8_t>& file)
{
    const SaveType type = kVdcTypes[in.next() % 8];
    const uint8_t prefix = in.next();
    VdcGrid grid;
    grid.columns = 1 + in.next() % 96;   // past the 80 x 25 screen too
    grid.rows = 1 + in.next() % 32;
    const uint8_t cell = in.next();
    grid.cellW = 1 + (cell & 7);
    grid.cellH = 1 + (cell >> 4);
    file.assign(in.rest(), in.rest() + in.restSize());
    // The graphic screens are larger than an input: padded with zeros, as far as they reach.
    if (prefix & 4)
        file.resize(std::max<size_t>(file.size(), kVdcScreenFile), 0);
    const std::optional<VdcParts> parts = splitVdc(file, type, prefix & 1, prefix & 2, grid);
    if (!parts)
        return;
    const VdcGrid screen = vdcScreenOf(type, grid);
    FUZZ_CHECK(screen.columns > 0 && screen.rows > 0 && screen.cellW > 0 && screen.cellH > 0);
    const std::optional<VdcScreen> shown = decodeVdc(*parts, screen);
    if (!shown)
        return;
    FUZZ_CHECK(shown->width == screen.columns * screen.cellW && shown->height == screen.rows * screen.cellH);
    FUZZ_CHECK(shown->colours.size() == size_t(shown->width) * size_t(shown->height));
    uint8_t bits = 0;
    for (const uint8_t c : shown->colours)
        bits |= c;
    FUZZ_CHECK(bits < 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> file;
    InputBytes in(data, size);
    const uint8_t first = in.next();
    if (first & 0x80) {
        fuzzVdc(in, file);
        return 0;
    }
    const size_t pick = first % (kSizeCount + 1);
    file.assign(in.rest(), in.rest() + in.restSize());
    const bool vic2Size = pick < kSizeCount;
    if (vic2Size)
        file.resize(kSizes[pick], 0);

    if (vic2Size)
        FUZZ_CHECK(hasVic2FileSize(int64_t(file.size())));
    const std::optional<Vic2Screen> screen = readVic2File(file);
    if (!screen)
        return 0;
    FUZZ_CHECK(hasVic2FileSize(int64_t(file.size())));
    // A VIC-II file is a whole screen: 160 double-wide pixels in multicolour, else 320.
    FUZZ_CHECK((screen->width == 160 || screen->width == 320) && screen->height == 200);
    FUZZ_CHECK(screen->colours.size() == size_t(screen->width) * 200);

    // Every pixel is a chip colour.
    uint8_t bits = 0;
    for (const uint8_t c : screen->colours)
        bits |= c;
    FUZZ_CHECK(bits < 16);
    return 0;
}
