#include "output/Vic2Program.h"

#include <algorithm>
#include <span>
#include <string>

#include "output/Vic2Writer.h"

namespace {

using namespace vic2;
using namespace program;

constexpr int kBitmapEnd = kPixels + kBitmapBytes;   // $3F40
constexpr int kFontEnd = kPixels + kFontBlockBytes;  // $2800
// The values table: $D011, $D016, $D018, then the colours the builder writes.
constexpr int kBackgroundValue = kValues + 4;
constexpr int kSharedValues = kValues + 5;

// Where an address of the program sits in its bytes (after the two of the load address).
constexpr size_t at(int address) { return size_t(address - kLoadAddress + 2); }

bool bitmapViewer(ViewerKind kind) { return kind == ViewerKind::MulticolourBitmap || kind == ViewerKind::HiresBitmap; }
bool lineViewer(ViewerKind kind) { return kind == ViewerKind::Fli || kind == ViewerKind::Afli; }
bool colourRamViewer(ViewerKind kind) { return kind != ViewerKind::HiresBitmap; }

// The layouts with a viewer, for the refusals: "koala, doodle, vic-chars, fli or afli".
std::string layoutsWithViewer()
{
    std::vector<const char*> names;
    for (const LayoutDescriptor* l : layouts())
        if (l->viewer != ViewerKind::None)
            names.push_back(l->formatName);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

void put(std::vector<uint8_t>& bytes, int address, const uint8_t* from, size_t n)
{
    std::copy(from, from + n, bytes.begin() + std::ptrdiff_t(at(address)));
}

// The viewer's bytes are the program's, but for the colours the builder writes into its table.
bool holdsViewer(const std::vector<uint8_t>& bytes, std::span<const uint8_t> code)
{
    if (bytes.size() < at(kLoadAddress) + code.size())
        return false;
    for (size_t i = 0; i < code.size(); ++i) {
        const int address = kLoadAddress + int(i);
        if (address >= kBorderValue && address < kValues + 7)
            continue;
        if (bytes[at(address)] != code[i])
            return false;
    }
    return true;
}

} // namespace

size_t programBytes(const LayoutDescriptor& layout)
{
    if (programPossible(layout) != ProgramRefusal::None)
        return 0;
    if (lineViewer(layout.viewer))
        return at(kLineEnd);
    return at(bitmapViewer(layout.viewer) ? kBitmapEnd : kFontEnd);
}

ViewerKind viewerFor(const LayoutDescriptor& layout, int cellWidth)
{
    if (layout.viewer == ViewerKind::HiresCharacters && cellWidth == 4)
        return ViewerKind::MulticolourCharacters;
    return layout.viewer;
}

ProgramRefusal programPossible(const LayoutDescriptor& layout)
{
    if (layout.needsC128 || layout.family == LayoutFamily::Vdc)
        return ProgramRefusal::NeedsC128;
    if (std::find(layout.fliSections.begin(), layout.fliSections.end(), fli::Section::LineBackgrounds) !=
        layout.fliSections.end())
        return ProgramRefusal::LineBackgrounds;
    if (layout.viewer == ViewerKind::None)
        return ProgramRefusal::NoViewer;
    return ProgramRefusal::None;
}

std::string programRefusalText(ProgramRefusal refusal, const LayoutDescriptor& layout)
{
    const std::string name = layout.formatName;
    switch (refusal) {
    case ProgramRefusal::None: return "";
    case ProgramRefusal::NeedsC128:
        return name + " needs a C128 to be shown: a runnable program holds a C64 layout, " + layoutsWithViewer();
    case ProgramRefusal::NoViewer:
        return name + " is no whole picture: a runnable program holds " + layoutsWithViewer();
    case ProgramRefusal::FileShort: return "the " + name + " file lacks a part the program shows";
    case ProgramRefusal::LineBackgrounds:
        return name + " changes the background on every raster line, for which the FLI viewer's 23 cycles a line "
                      "leave no time: a runnable program holds " + layoutsWithViewer();
    case ProgramRefusal::ColourRamAbove7:
        return "multicolour characters show their own colours 0 to 7 only: a cell of this " + name +
               " picture has one of 8 to 15";
    }
    return "";
}

ProgramFile vic2Program(const LayoutDescriptor& layout, const std::vector<uint8_t>& file, int cellWidth, int border)
{
    if (const ProgramRefusal why = programPossible(layout); why != ProgramRefusal::None)
        return {{}, why};
    const ViewerKind kind = viewerFor(layout, cellWidth);
    if (lineViewer(kind))
        return lineColourProgram(kind, file, border);
    const std::optional<Vic2Parts> parts = splitVic2(file, layout.type, false);
    const bool bitmap = bitmapViewer(kind);
    if (!parts || !parts->matrix || (bitmap ? !parts->bitmap : !parts->font) ||
        (colourRamViewer(kind) && !parts->colourRam))
        return {{}, ProgramRefusal::FileShort};
    if (kind == ViewerKind::MulticolourCharacters &&
        std::any_of(parts->colourRam, parts->colourRam + kScreenCells, [](uint8_t c) { return (c & 15) > 7; }))
        return {{}, ProgramRefusal::ColourRamAbove7};

    ProgramFile program;
    std::vector<uint8_t>& bytes = program.bytes;
    bytes.assign(at(bitmap ? kBitmapEnd : kFontEnd), 0);
    bytes[0] = uint8_t(kLoadAddress);
    bytes[1] = uint8_t(kLoadAddress >> 8);
    const std::span<const uint8_t> code = viewerCode(kind);
    put(bytes, kLoadAddress, code.data(), code.size());
    put(bytes, kScreen, parts->matrix, kScreenCells);
    if (parts->matrixTail)
        put(bytes, kScreen + kScreenCells, parts->matrixTail, kTailBytes);
    if (colourRamViewer(kind))
        for (int i = 0; i < kScreenCells; ++i)
            bytes[at(kColourRamSource + i)] = parts->colourRam[i] & 15;
    if (bitmap)
        put(bytes, kPixels, parts->bitmap, kBitmapBytes);
    else
        put(bytes, kPixels, parts->font, std::min(parts->glyphs, size_t(kMaxGlyphs)) * 8);

    // The picture's background: Koala's own byte, else the first of the matrix tail.
    const int own = parts->background >= 0 ? parts->background : parts->matrixTail ? parts->matrixTail[0] : 0;
    const int background = own & 15;
    bytes[at(kBorderValue)] = uint8_t(border >= 0 ? border & 15 : background);
    bytes[at(kBackgroundValue)] = uint8_t(background);
    if (parts->shared) {
        bytes[at(kSharedValues)] = parts->shared[0] & 15;
        bytes[at(kSharedValues + 1)] = parts->shared[1] & 15;
    }
    return program;
}

ProgramFile lineColourProgram(ViewerKind kind, std::span<const uint8_t> file, int border)
{
    const bool colourRam = kind == ViewerKind::Fli;
    if (!lineViewer(kind) || file.size() < (colourRam ? kFliFileBytes : kAfliFileBytes))
        return {{}, ProgramRefusal::FileShort};
    ProgramFile program;
    std::vector<uint8_t>& bytes = program.bytes;
    bytes.assign(at(kLineEnd), 0);
    bytes[0] = uint8_t(kLoadAddress);
    bytes[1] = uint8_t(kLoadAddress >> 8);
    const std::span<const uint8_t> code = viewerCode(kind);
    put(bytes, kLoadAddress, code.data(), code.size());
    // The file's sections in its order, from where it loads on.
    const int first = colourRam ? kLineColourRam : kLineScreens;
    put(bytes, first, file.data(), size_t(kLineEnd - first));
    bytes[at(kBorderValue)] = uint8_t(border >= 0 ? border & 15 : 0);
    bytes[at(kBackgroundValue)] = 0;
    return program;
}

std::optional<ProgramContents> readVic2Program(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 2 || bytes[0] != uint8_t(kLoadAddress) || bytes[1] != uint8_t(kLoadAddress >> 8))
        return std::nullopt;
    for (const ViewerKind kind : {ViewerKind::MulticolourBitmap, ViewerKind::HiresBitmap, ViewerKind::HiresCharacters,
                                  ViewerKind::MulticolourCharacters}) {
        const bool bitmap = bitmapViewer(kind);
        if (bytes.size() != at(bitmap ? kBitmapEnd : kFontEnd) || !holdsViewer(bytes, viewerCode(kind)))
            continue;
        ProgramContents contents;
        contents.viewer = kind;
        Vic2Parts& parts = contents.parts;
        // The background is the one the viewer writes to $D021.
        parts.matrix = &bytes[at(kScreen)];
        parts.background = bytes[at(kBackgroundValue)];
        if (colourRamViewer(kind))
            parts.colourRam = &bytes[at(kColourRamSource)];
        if (bitmap) {
            parts.bitmap = &bytes[at(kPixels)];
        } else {
            parts.font = &bytes[at(kPixels)];
            parts.glyphs = kMaxGlyphs;
            parts.shared = &bytes[at(kSharedValues)];
        }
        contents.border = bytes[at(kBorderValue)];
        return contents;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> pictureFileOfProgram(const std::vector<uint8_t>& bytes)
{
    for (const ViewerKind kind : {ViewerKind::Fli, ViewerKind::Afli}) {
        if (bytes.size() != at(kLineEnd) || bytes[0] != uint8_t(kLoadAddress) ||
            bytes[1] != uint8_t(kLoadAddress >> 8) || !holdsViewer(bytes, viewerCode(kind)))
            continue;
        const int first = kind == ViewerKind::Fli ? kLineColourRam : kLineScreens;
        std::vector<uint8_t> file = {uint8_t(first), uint8_t(first >> 8)};
        file.insert(file.end(), bytes.begin() + std::ptrdiff_t(at(first)), bytes.end());
        return file;
    }
    const std::optional<ProgramContents> contents = readVic2Program(bytes);
    if (!contents || !bitmapViewer(contents->viewer))
        return std::nullopt;
    const LayoutDescriptor& layout =
        layoutOf(contents->viewer == ViewerKind::MulticolourBitmap ? SaveType::Koala : SaveType::Doodle);
    const Vic2Parts& parts = contents->parts;
    std::vector<uint8_t> file = {uint8_t(layout.conventionalAddress), uint8_t(layout.conventionalAddress >> 8)};
    auto append = [&file](const uint8_t* from, size_t n) {
        if (from)
            file.insert(file.end(), from, from + n);
        else
            file.insert(file.end(), n, 0);
    };
    for (const Section section : sections(layout.type)) {
        switch (section) {
        case Section::Matrix: append(parts.matrix, kScreenCells); break;
        case Section::MatrixTail:
        case Section::ColourRamTail: append(nullptr, kTailBytes); break;
        case Section::ColourRam: append(parts.colourRam, kScreenCells); break;
        case Section::Bitmap: append(parts.bitmap, kBitmapBytes); break;
        case Section::BitmapPad: append(nullptr, kBitmapPadBytes); break;
        case Section::Background: file.push_back(uint8_t(parts.background & 15)); break;
        case Section::Font:
        case Section::SharedColours: return std::nullopt;
        }
    }
    return file;
}
