#include "image/PictureSignature.h"

#include <cstring>

namespace {

// The magic, without its closing NUL, at position at.
template <size_t N>
bool startsWith(const uint8_t* head, size_t n, const char (&magic)[N], size_t at = 0)
{
    return n >= at + N - 1 && std::memcmp(head + at, magic, N - 1) == 0;
}

bool isNetpbmSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

bool hasPictureSignature(const uint8_t* head, size_t n)
{
    if (!head)
        return false;
    // Two letters alone would claim one Commodore bitmap in a few hundred: a BMP also names
    // one of the header sizes its versions have.
    if (startsWith(head, n, "BM") && n >= 18) {
        const uint32_t header = le32(head + 14);
        return header == 12 || header == 16 || header == 40 || header == 52 || header == 56 || header == 64 ||
               header == 108 || header == 124;
    }
    // "P5" and its kin are followed by white space before the width.
    if (n >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' && isNetpbmSpace(head[2]))
        return true;
    return startsWith(head, n, "\x89PNG\r\n\x1A\n") || startsWith(head, n, "\xFF\xD8\xFF") ||
           startsWith(head, n, "GIF87a") || startsWith(head, n, "GIF89a") || startsWith(head, n, "II*\0") ||
           startsWith(head, n, "MM\0*") || (startsWith(head, n, "RIFF") && startsWith(head, n, "WEBP", 8)) ||
           startsWith(head, n, "8BPS") || startsWith(head, n, "/* XPM */");
}
