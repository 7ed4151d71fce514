#include "palette/VicePalette.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

constexpr size_t kChunk = kVplMaxLine + 1;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view skipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return text.substr(i);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a hexadecimal integer prefix: optional sign, optional "0x", digits. The value is held
// as a 32-bit long would be, saturating at its limits. Returns the characters used, 0 when
// there were no digits.
size_t readHexPrefix(std::string_view text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // "0x" counts as a prefix only before a digit; otherwise the "0" is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && hexDigit(text[i + 2]) >= 0)
        i += 2;
    const size_t digitsFrom = i;
    constexpr uint64_t kBeyond = uint64_t(1) << 32;   // any magnitude past the limits
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            break;
        magnitude = std::min(magnitude * 16 + uint64_t(d), kBeyond);
    }
    if (i == digitsFrom)
        return 0;
    if (negative)
        value = magnitude >= (uint64_t(1) << 31) ? INT32_MIN : -int32_t(magnitude);
    else
        value = magnitude > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(magnitude);
    return i;
}

int clampByte(int value) { return std::clamp(value, 0, 255); }

}  // namespace

std::string writeVicePalette(const ChipPalette& palette, const ColorMatrix& matrix)
{
    std::string file;
    file.reserve(size_t(palette.count) * 32);
    for (int i = 0; i < palette.count; ++i) {
        const ChipColor& colour = palette.colours[i];
        const Rgb rgb = yPbPrToRgb(matrix, colour.y, colour.u, colour.v);
        char lines[64];
        const int length = std::snprintf(lines, sizeof lines, "# color %i\r\n%02x %02x %02x %1x\r\n\r\n", i,
                                         clampByte(rgb.r), clampByte(rgb.g), clampByte(rgb.b), colour.y >> 4);
        file.append(lines, size_t(length));
    }
    return file;
}

namespace {

// Tells a skipped line's problem while few were told, else counts it.
class ProblemList {
public:
    explicit ProblemList(VplReadResult& result) : result_(result) {}

    bool telling() const { return told_ < kVplProblemsTold; }
    void skipped(VplProblemKind kind, std::string message, int line)
    {
        if (telling()) {
            result_.problems.push_back({kind, std::move(message), line});
            ++told_;
        } else {
            ++untold_;
        }
    }
    void stopped(VplStatus status, VplProblemKind kind, std::string message, int line)
    {
        finish();
        result_.status = status;
        result_.problems.push_back({kind, std::move(message), line});
    }
    void finish()
    {
        if (untold_ > 0)
            result_.problems.push_back({VplProblemKind::Untold,
                                        "... and " + std::to_string(untold_) + " more lines with errors", 0});
        untold_ = 0;
    }

private:
    VplReadResult& result_;
    int told_ = 0;
    int untold_ = 0;
};

}  // namespace

VplReadResult readVicePalette(std::string_view file, const ColorMatrix& matrix, ChipPalette& palette)
{
    VplReadResult result;
    ProblemList problems(result);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    size_t position = file.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    int lineNumber = 1;
    while (position < file.size() && result.coloursSet < palette.count) {
        const size_t got = std::min(kChunk, file.size() - position);
        const std::string_view text = file.substr(position, got);
        const size_t end = text.find_first_of("\r\n");
        // Only the line itself is searched: a chunk reaches far past a short line.
        if (text.substr(0, end).find('\0') != std::string_view::npos) {
            problems.stopped(VplStatus::ZeroByte, VplProblemKind::ZeroByte,
                             "Line " + std::to_string(lineNumber) + " holds a NUL byte: the file is no text", lineNumber);
            break;
        }
        std::string_view line;
        const int thisLine = lineNumber;
        if (end == std::string_view::npos) {
            if (position + got < file.size()) {
                problems.stopped(VplStatus::LineTooLong, VplProblemKind::LineTooLong, "Input Line Too Long", thisLine);
                break;
            }
            line = text;
            position = file.size();
        } else {
            line = text.substr(0, end);
            // A CR LF pair ends one line: its LF is counted with the CR.
            const size_t at = position + end;
            if (file[at] == '\r' || at == 0 || file[at - 1] != '\r')
                ++lineNumber;
            position += end + 1;
        }

        line = skipBlanks(line);
        if (line.empty() || line.front() == '#')
            continue;
        int32_t values[3];
        bool accepted = true;
        for (int32_t& value : values) {
            line = skipBlanks(line);
            const size_t used = readHexPrefix(line, value);
            if (used == 0) {
                problems.skipped(VplProblemKind::BadField,
                                 problems.telling() ? "Error reading line: " + std::string(line) : std::string(),
                                 thisLine);
                accepted = false;
                break;
            }
            if (value < 0 || value > 255) {
                problems.skipped(VplProblemKind::BadQuantity,
                                 problems.telling() ? "Invalid color quantity: " + std::to_string(value) : std::string(),
                                 thisLine);
                accepted = false;
                break;
            }
            line.remove_prefix(used);
        }
        if (!accepted)
            continue;

        const YPbPr c = rgbToYPbPr(matrix, values[0], values[1], values[2]);
        ChipColor& colour = palette.colours[result.coloursSet++];
        colour.y = uint8_t(c.y);
        colour.u = int8_t(c.pb);
        colour.v = int8_t(c.pr);
    }
    problems.finish();
    return result;
}
