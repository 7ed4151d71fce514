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

// The problems of skipped lines told one by one; the rest are counted in one more.
constexpr int kVplProblemsTold = 5;

enum class VplStatus {
    Complete,      // the end of the file was reached, or every colour was set
    LineTooLong,   // stopped at a line without a line end within kVplMaxLine + 1 bytes
    ZeroByte,      // stopped at a line holding a NUL byte: the file is no text
};

enum class VplProblemKind {
    BadField,      // a field without hexadecimal digits; the line was skipped
    BadQuantity,   // a value outside 0..255; the line was skipped
    LineTooLong,   // reading stopped here
    ZeroByte,      // reading stopped here
    Untold,        // how many skipped lines past the first few were not told
};

struct VplProblem {
    VplProblemKind kind;
    std::string message;   // the text to show, e.g. "Invalid color quantity: 256"
    int line = 0;          // its line in the file, from 1 (a CR LF ends one line)
};

struct VplReadResult {
    VplStatus status = VplStatus::Complete;
    int coloursSet = 0;                 // colours 0..coloursSet - 1 were replaced
    // In the order met: the first kVplProblemsTold skipped lines, one Untold for the others,
    // and last a stopping problem.
    std::vector<VplProblem> problems;
};

// Whether reading stopped at the problem (the caller shows it as an error).
inline bool stopsReading(const VplProblem& p)
{
    return p.kind == VplProblemKind::LineTooLong || p.kind == VplProblemKind::ZeroByte;
}

// The file for the palette's colours, RGB clamped to 0..255.
std::string writeVicePalette(const ChipPalette& palette, const ColorMatrix& matrix);

// Replaces the palette's colours in order with the file's data lines, until the file ends or
// every colour is set; colours the file does not reach, and each colour's index, stay as they
// were. A UTF-8 byte order mark in front is passed over. The nearest-colour table is left for
// the caller to rebuild.
VplReadResult readVicePalette(std::string_view file, const ColorMatrix& matrix, ChipPalette& palette);
