// The VICE palette reader: the first byte picks a chip of 16 or 128 colours and the luma
// weights, the rest is the file. Whatever the file, the colours read must save and load again
// whole.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "palette/ChipPalette.h"
#include "palette/VicePalette.h"

namespace {

ChipPalettes& palettes()
{
    static ChipPalettes all;
    static const bool loaded = (all.load(VideoChip::VIC2), all.load(VideoChip::TED), true);
    (void)loaded;
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputBytes in(data, size);
    const uint8_t pick = in.next();
    const ChipPalette& chip = palettes()[pick & 1 ? VideoChip::TED : VideoChip::VIC2];
    const ColorMatrix matrix =
        pick & 2 ? buildColorMatrix(0.2126f, 0.0722f) : buildColorMatrix(kItu601Yr, kItu601Yb);

    ChipColor colours[128];
    ChipPalette palette{colours, nullptr, chip.count};
    for (int i = 0; i < chip.count; ++i)
        colours[i] = chip.colours[i];
    const std::string_view text(reinterpret_cast<const char*>(in.rest()), in.restSize());
    const VplReadResult read = readVicePalette(text, matrix, palette);
    FUZZ_CHECK(read.coloursSet >= 0 && read.coloursSet <= palette.count);
    FUZZ_CHECK(read.status == VplStatus::Complete || !read.problems.empty());
    if (read.status == VplStatus::LineTooLong)
        FUZZ_CHECK(read.problems.back().kind == VplProblemKind::LineTooLong);

    // The colours read are written and read back whole.
    ChipColor again[128];
    const ChipPalette readPart{colours, nullptr, uint8_t(read.coloursSet)};
    ChipPalette reread{again, nullptr, uint8_t(read.coloursSet)};
    const std::string written = writeVicePalette(readPart, matrix);
    const VplReadResult back = readVicePalette(written, matrix, reread);
    FUZZ_CHECK(back.status == VplStatus::Complete && back.problems.empty() && back.coloursSet == read.coloursSet);
    return 0;
}
