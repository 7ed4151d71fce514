#pragma once
// VICE palette files: for each colour a comment line, a line "rr gg bb d" in hexadecimal
// and an empty line, all ended by CR LF. The file holds RGB only; the luma weights in force
// turn it into Y, Pb and Pr. The caller opens, reads and writes the file.

#include <string>
#include <string_view>
#include <vector>

#include "palette/ChipPalette.h"
#include "palette/ColorMatrix.h"

// The longest line a reader takes before its line end; the file's last line may be one longer.
constexpr int kVplMaxLine = 767;
// The largest palette file read: thousands of times a palette with comments, far below memory.
constexpr long long kVplMaxFileBytes = 16LL << 20;

enum class VplStatus {
    Complete,      // the end of the file was reached, or every colour was set
    LineTooLong,   // stopped at a line without a line end within kVplMaxLine + 1 bytes
};

enum class VplProblemKind {
    BadField,      // a field without hexadecimal digits; the line was skipped
    BadQuantity,   // a value outside 0..255; the line was skipped
    LineTooLong,   // reading stopped here
};

struct VplProblem {
    VplProblemKind kind;
    std::string message;   // the text to show, e.g. "Invalid color quantity: 256"
};

struct VplReadResult {
    VplStatus status = VplStatus::Complete;
    int coloursSet = 0;                 // colours 0..coloursSet - 1 were replaced
    std::vector<VplProblem> problems;   // in the order met; a stopping problem comes last
};

// The file for the palette's colours, RGB clamped to 0..255.
std::string writeVicePalette(const ChipPalette& palette, const ColorMatrix& matrix);

// Replaces the palette's colours in order with the file's data lines, until the file ends or
// every colour is set; colours the file does not reach, and each colour's index, stay as they
// were. The nearest-colour table is left for the caller to rebuild.
VplReadResult readVicePalette(std::string_view file, const ColorMatrix& matrix, ChipPalette& palette);
