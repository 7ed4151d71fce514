// The Commodore picture files "Import" reads: the VIC-II files the program writes, told apart by
// their size. The first byte picks one of those sizes (with and without a load address) or
// leaves the size as it comes; the rest, cut or padded with zeros to that size, is the file.
// The image and cell analysis the import then makes of the screen are left out: they cost a
// hundred times the reading and follow only pixel values, which the picture harness reaches.
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzSupport.h"
#include "output/Vic2Decoder.h"

namespace {

constexpr size_t kSizes[] = {10001, 10003, 9024, 9026, 10048, 10050, 9000, 9002};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> file;
    InputBytes in(data, size);
    const size_t pick = in.next() % (kSizeCount + 1);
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
