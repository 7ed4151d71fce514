#pragma once
// Runnable programs: one file that loads at $0801 and shows a VIC-II picture on a C64 until a
// key is pressed. It holds a BASIC line "10 SYS2061", the layout's viewer (src/output/viewers)
// and the layout's sections where the viewer shows them from, all in VIC bank 0:
//
//   $0801  BASIC line, then the viewer; $0810..$0816 the values it writes to $D011, $D016,
//          $D018, $D020 (border), $D021 (background), $D022, $D023 (shared colours)
//   $0C00  screen matrix (1000 bytes), then the matrix tail (24 bytes)
//   $1000  colour RAM (1000 bytes), copied to $D800 (colour RAM as it was kept at $1400 and put back)
//   $2000  bitmap (8000 bytes) or font (2048 bytes)
//
// The program ends with its last section: $3F40 for a bitmap, $2800 for a font.
//
// The line-by-line layouts (FLI in multicolour, AFLI in hires) have a viewer of their own in VIC
// bank 1, their sections where their files load them:
//
//   $0801  BASIC line, the viewer, the same values at $0810; its tables at $0900-$0AFF
//   $3C00  colour RAM (1024 bytes), copied to $D800 (FLI only)
//   $4000  eight screens of 1024 bytes, screen n for the pixel rows y with y & 7 = n
//   $6000  bitmap (8000 bytes); the program ends at $7F40

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/Layouts.h"
#include "output/Vic2Decoder.h"

namespace program {
constexpr int kLoadAddress = 0x0801;
constexpr int kSysAddress = 2061;
constexpr int kValues = 0x0810;          // $D011, $D016, $D018, $D020, $D021, $D022, $D023
constexpr int kBorderValue = kValues + 3;
constexpr int kScreen = 0x0C00;
constexpr int kColourRamSource = 0x1000;
constexpr int kPixels = 0x2000;          // bitmap or font
constexpr int kLineColourRam = 0x3C00;   // the line-by-line layouts' sections
constexpr int kLineScreens = 0x4000;
constexpr int kLineBitmap = 0x6000;
constexpr int kLineEnd = 0x7F40;
// Their files without the load address: FLI Designer's colour RAM, screens and bitmap; AFLI's
// screens and bitmap.
constexpr size_t kFliFileBytes = 1024 + 8 * 1024 + 8000;
constexpr size_t kAfliFileBytes = 8 * 1024 + 8000;
} // namespace program

// The length of a layout's program, load address included; 0 when it has none.
size_t programBytes(const LayoutDescriptor& layout);

// The viewer a layout's program takes with cells cellWidth wide; ViewerKind::None when it has none.
ViewerKind viewerFor(const LayoutDescriptor& layout, int cellWidth);

// Why a layout makes no program.
enum class ProgramRefusal {
    None,
    NeedsC128,        // a C128 layout: a C64 cannot show it
    NoViewer,         // a part alone is no picture to show
    FileShort,        // the layout's file lacks a section
    ColourRamAbove7,  // multicolour characters show colour RAM colours 0 to 7 only
    LineBackgrounds,  // a background a raster line: the line loop has no cycle left for it
};
// The sentence for the person, naming the layout.
std::string programRefusalText(ProgramRefusal refusal, const LayoutDescriptor& layout);

// Whether the layout can be made a program at all (before any file is written).
ProgramRefusal programPossible(const LayoutDescriptor& layout);

struct ProgramFile {
    std::vector<uint8_t> bytes;   // with its load address $0801 in front
    ProgramRefusal refusal = ProgramRefusal::None;
    explicit operator bool() const { return refusal == ProgramRefusal::None; }
};

// The program of a layout's file (written without a load address) for cells cellWidth wide.
// border: 0..15, or -1 for the picture's background.
ProgramFile vic2Program(const LayoutDescriptor& layout, const std::vector<uint8_t>& file, int cellWidth, int border);

// The program of a line-by-line file (without its load address) for ViewerKind::Fli or Afli, as
// vic2Program makes it for a layout whose viewer is one of them. Neither file keeps a
// background: it is black, and so is the border unless one is given.
ProgramFile lineColourProgram(ViewerKind kind, std::span<const uint8_t> file, int border);

// What a program holds, read back: its viewer and its sections (pointing into the program's
// bytes, which must outlive them); nothing when the bytes are no program of ours.
struct ProgramContents {
    ViewerKind viewer = ViewerKind::None;
    Vic2Parts parts;
    uint8_t border = 0;
};
std::optional<ProgramContents> readVic2Program(const std::vector<uint8_t>& bytes);

// The picture a bitmap program of ours shows, as the file of its layout (Koala for the
// multicolour viewer, Doodle for the hires one) with the load address that layout's files carry;
// a line-by-line program's as its file (FLI Designer from $3C00, AFLI from $4000); nothing for
// any other bytes.
std::optional<std::vector<uint8_t>> pictureFileOfProgram(const std::vector<uint8_t>& bytes);
