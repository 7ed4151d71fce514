#include "output/Vic2Decoder.h"

#include "image/YuvImage.h"
#include "output/ByteReader.h"
#include "output/FliFile.h"
#include "output/Layouts.h"
#include "output/SaveSettings.h"
#include "output/Vic2Writer.h"
#include "palette/ChipPalette.h"

#include <algorithm>
#include <string>

using namespace vic2;

namespace {

struct Vic2Form {
    size_t size;
    std::optional<SaveType> saveType;   // the layout's sections; none for the bitmap followed by the matrix
    bool multicolour;
    int usualAddress;   // where files of a form without a layout of its own load; -1 for the layouts'
};
constexpr Vic2Form kVic2Forms[] = {
    {10001, SaveType::Koala, true, -1},
    {9216, SaveType::Doodle, false, -1},
    {9024, SaveType::Doodle, false, -1},   // without the bitmap's padding
    {10048, SaveType::Graphic3, true, -1},
    {9000, std::nullopt, false, 0x2000},   // a hires bitmap at $2000, its matrix after it
    {17216, SaveType::FliDesigner, true, -1},
    {17472, SaveType::FliGraph, true, -1},
    {16192, SaveType::Afli, false, -1},
};

// Whether a file of the form loads at address: where its layout's dialog puts it, or where the
// layout's files conventionally sit.
bool usualAddress(const Vic2Form& form, int address)
{
    if (!form.saveType)
        return address == form.usualAddress;
    const LayoutDescriptor& layout = layoutOf(*form.saveType);
    return address == layout.dialogAddress || address == layout.conventionalAddress;
}

// The picture formats the import reads by other means, by the extensions their files take.
constexpr const char* kPictureExtensions[] = {"png", "jpg", "jpeg", "jpe", "gif", "bmp", "dib", "pbm", "pgm",
                                              "ppm", "pnm", "pam", "tif", "tiff", "webp", "xpm", "psd"};

// Whether the name's extension says the file is something other than the form: another
// picture format, or another layout.
bool namedOtherwise(const Vic2Form& form, const std::string& extension)
{
    if (extension.empty())
        return false;
    for (const char* e : kPictureExtensions)
        if (sameIgnoringCase(e, extension))
            return true;
    const LayoutDescriptor* named = layoutByExtension(extension);
    return named && (!form.saveType || named->type != *form.saveType);
}

bool namedAsForm(const Vic2Form& form, const std::string& extension)
{
    return form.saveType && hasExtension(layoutOf(*form.saveType), extension);
}

// The form of a file of this length, and whether a load address comes first.
const Vic2Form* formOf(int64_t length, bool& withLoadAddress)
{
    for (const Vic2Form& f : kVic2Forms)
        if (length == int64_t(f.size) || length == int64_t(f.size + 2)) {
            withLoadAddress = length == int64_t(f.size + 2);
            return &f;
        }
    return nullptr;
}

// Colour bytes hold one colour in the low nibble; anything else cannot come from a picture.
bool coloursFit(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; bytes && i < n; ++i)
        if (bytes[i] > 15)
            return false;
    return true;
}

} // namespace

std::string vic2OpenFilter()
{
    std::vector<std::string> patterns;
    const auto add = [&patterns](const char* extension) {
        const std::string pattern = std::string("*.") + extension;
        if (*extension && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
            patterns.push_back(pattern);
    };
    for (const Vic2Form& form : kVic2Forms)
        if (form.saveType) {
            const LayoutDescriptor& layout = layoutOf(*form.saveType);
            add(layout.extension);
            if (layout.otherExtension)
                add(layout.otherExtension);
        }
    std::string filter = "Commodore Images (";
    for (size_t i = 0; i < patterns.size(); ++i)
        filter += (i ? " " : "") + patterns[i];
    return filter + ")";
}

bool hasVic2FileSize(int64_t length)
{
    bool withLoadAddress = false;
    return formOf(length, withLoadAddress) != nullptr;
}

Vic2FileProbe probeVic2File(const std::vector<uint8_t>& file, const std::string& extension)
{
    bool withLoadAddress = false;
    const Vic2Form* form = formOf(int64_t(file.size()), withLoadAddress);
    if (!form || namedOtherwise(*form, extension))
        return {};
    if (withLoadAddress && !namedAsForm(*form, extension) && !usualAddress(*form, file[0] | file[1] << 8))
        return {};
    Vic2FileProbe probe;
    probe.layoutFound = true;
    probe.screen = readVic2File(file);
    return probe;
}

std::optional<Vic2Screen> readVic2File(const std::vector<uint8_t>& file)
{
    bool withLoadAddress = false;
    const Vic2Form* form = formOf(int64_t(file.size()), withLoadAddress);
    if (!form)
        return std::nullopt;
    if (form->saveType && !layoutOf(*form->saveType).fliSections.empty()) {
        const std::optional<FliParts> lines = splitFli(file, *form->saveType, withLoadAddress);
        return lines ? decodeFli(*lines) : std::nullopt;
    }
    std::optional<Vic2Parts> parts;
    if (form->saveType) {
        parts = splitVic2(file, *form->saveType, withLoadAddress);
    } else {
        parts = Vic2Parts{};
        parts->bitmap = file.data() + (withLoadAddress ? 2 : 0);
        parts->matrix = parts->bitmap + kBitmapBytes;
    }
    if (!parts || !coloursFit(parts->colourRam, kScreenCells) || !coloursFit(parts->colourRamTail, kTailBytes) ||
        !coloursFit(parts->matrixTail, kMatrixTailBackgroundBytes) || parts->background > 15)
        return std::nullopt;
    return decodeVic2(*parts, form->multicolour);
}

std::optional<Vic2Parts> splitVic2(const std::vector<uint8_t>& file, SaveType saveType, bool withLoadAddress)
{
    const std::span<const Section> order = sections(saveType);
    if (order.empty())
        return std::nullopt;
    ByteReader in(file, withLoadAddress ? 2 : 0);
    Vic2Parts parts;
    for (size_t i = 0; i < order.size(); ++i) {
        switch (order[i]) {
        case Section::Matrix: parts.matrix = in.take(kScreenCells); break;
        case Section::MatrixTail: parts.matrixTail = in.take(kTailBytes); break;
        case Section::ColourRam: parts.colourRam = in.take(kScreenCells); break;
        case Section::ColourRamTail: parts.colourRamTail = in.take(kTailBytes); break;
        case Section::Bitmap: parts.bitmap = in.take(kBitmapBytes); break;
        case Section::Font:
            parts.glyphs = i + 1 < order.size() ? size_t(kMaxGlyphs) : in.left() / 8;
            parts.font = in.take(parts.glyphs * 8);
            break;
        case Section::Background:
            if (const uint8_t* b = in.take(1))
                parts.background = *b;
            break;
        case Section::SharedColours: parts.shared = in.take(2); break;
        case Section::BitmapPad:   // files are found with and without it
            if (in.left() >= size_t(kBitmapPadBytes))
                in.take(kBitmapPadBytes);
            break;
        }
    }
    if (in.failed())
        return std::nullopt;
    return parts;
}

std::optional<Vic2Screen> decodeVic2(const Vic2Parts& parts, bool multicolour, uint8_t shared1, uint8_t shared2)
{
    const bool bitmapMode = parts.bitmap != nullptr;
    if (!parts.matrix || (bitmapMode == (parts.font != nullptr)) || ((multicolour || !bitmapMode) && !parts.colourRam))
        return std::nullopt;

    // Background of each screen row: the tails when present, else the background byte.
    uint8_t rowBackground[kRows];
    const int first = parts.matrixTail ? parts.matrixTail[0] : parts.background;
    for (int r = 0; r < kRows; ++r) {
        const int b = r > 0 && parts.colourRamTail ? parts.colourRamTail[r - 1] : first;
        rowBackground[r] = uint8_t(b < 0 ? 0 : b & 15);
    }

    const uint8_t shared[2] = {uint8_t((parts.shared ? parts.shared[0] : shared1) & 15),
                               uint8_t((parts.shared ? parts.shared[1] : shared2) & 15)};
    const int bits = multicolour ? 2 : 1;
    const int perByte = 8 / bits;
    Vic2Screen screen;
    screen.width = kColumns * perByte;
    screen.height = kRows * 8;
    screen.colours.assign(size_t(screen.width) * size_t(screen.height), 0);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int cell = r * kColumns + c;
            const uint8_t m = parts.matrix[cell];
            const uint8_t ram = parts.colourRam ? parts.colourRam[cell] & 15 : 0;
            uint8_t pens[4];
            if (bitmapMode) {
                if (multicolour) {
                    pens[0] = rowBackground[r], pens[1] = m >> 4, pens[2] = m & 15, pens[3] = ram;
                } else {
                    pens[0] = m & 15, pens[1] = m >> 4;
                }
            } else {
                pens[0] = rowBackground[r];
                if (multicolour)
                    pens[1] = shared[0], pens[2] = shared[1], pens[3] = ram;
                else
                    pens[1] = ram;
            }
            const uint8_t* glyph = nullptr;
            if (bitmapMode)
                glyph = parts.bitmap + size_t(cell) * 8;
            else if (m < parts.glyphs)
                glyph = parts.font + size_t(m) * 8;
            for (int y = 0; y < 8; ++y) {
                uint8_t byte = glyph ? glyph[y] : 0;
                uint8_t* row = &screen.colours[size_t(r * 8 + y) * size_t(screen.width) + size_t(c * perByte)];
                for (int x = 0; x < perByte; ++x, byte = uint8_t(byte << bits))
                    row[x] = pens[byte >> (8 - bits)];
            }
        }
    return screen;
}

bool vic2ScreenToImage(const Vic2Screen& screen, const ChipPalette& palette, CYuvImage& image)
{
    if (!palette.colours || !image.Allocate(screen.width, screen.height))
        return false;
    for (size_t i = 0; i < screen.colours.size(); ++i) {
        const uint8_t c = screen.colours[i];
        if (c >= palette.count)
            return false;
        image.yPlane[i] = palette.colours[c].y;
        image.uPlane[i] = palette.colours[c].u;
        image.vPlane[i] = palette.colours[c].v;
    }
    image.MarkValid();
    return true;
}
