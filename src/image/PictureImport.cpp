// The format probe: BMP and raw PGM/PPM headers are read here, every other file goes to the
// platform picture decoder.
#include "image/PictureImport.h"

#include <limits>
#include <memory>
#include <new>

#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/YuvImage.h"

namespace {

constexpr int kHeaderBytes = 1024;
constexpr size_t kOpenErrorLength = 512;

int32_t le32(const uint8_t* p)
{
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return int32_t(v);
}

int le16(const uint8_t* p) { return p[0] | p[1] << 8; }

bool isSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number at pos: leading white space and a sign allowed, digits up to the first other
// byte, never past n. False when the value does not fit 32 bits.
bool readNumber(const uint8_t* b, int n, int pos, int64_t& value)
{
    while (pos < n && isSpace(b[pos]))
        ++pos;
    bool negative = false;
    if (pos < n && (b[pos] == '+' || b[pos] == '-'))
        negative = b[pos++] == '-';
    int64_t v = 0;
    while (pos < n && b[pos] >= '0' && b[pos] <= '9') {
        v = v * 10 + (b[pos++] - '0');
        if (v > std::numeric_limits<int32_t>::max())
            return false;
    }
    value = negative ? -v : v;
    return true;
}

// Moves pos one byte on, then to the next space or line feed, then one past it.
int pastField(const uint8_t* b, int n, int pos)
{
    ++pos;
    while (pos < n && b[pos] != ' ' && b[pos] != '\n')
        ++pos;
    return pos + 1;
}

PictureInfo probeNetpbm(PictureFile& file, const uint8_t* b, int n)
{
    PictureInfo info;
    if (n <= 3 || (b[1] != '5' && b[1] != '6') || b[2] != '\n')
        return info;
    int pos = 3;
    while (pos < n && b[pos] == '#') {
        while (pos < n && b[pos] != '\n')
            ++pos;
        if (pos >= n)
            return info;
        ++pos;
    }
    if (pos >= n)
        return info;

    int64_t width = 0, height = 0, maxValue = 0;
    if (!readNumber(b, n, pos, width) || width < 1)
        return info;
    info.width = int32_t(width);
    pos = pastField(b, n, pos);
    bool complete = false;
    if (pos < n) {
        if (!readNumber(b, n, pos, height) || height < 1)
            return PictureInfo{};
        info.height = int32_t(height);
        pos = pastField(b, n, pos);
        if (pos < n && readNumber(b, n, pos, maxValue) && maxValue == 255) {
            while (pos < n && b[pos] != '\n')
                ++pos;
            ++pos;
            complete = pos < n;
        }
    }
    if (complete)
        info.kind = b[1] == '5' ? PictureKind::Pgm : PictureKind::Ppm;
    info.dataOffset = pos;
    file.seek(pos);
    return info;
}

} // namespace

PictureInfo CYuvImage::ProbePicture(PictureFile& file, const char* path, PictureDecoder* decoder,
                                    std::string* openError)
{
    PictureInfo info;
    // A picture left from an earlier probe is of no further use.
    picture.reset();
    std::string error;
    if (!file.open(path ? path : "", error)) {
        if (error.size() > kOpenErrorLength)
            error.resize(kOpenErrorLength);
        if (openError)
            *openError = error;
        info.kind = PictureKind::NotOpened;
        return info;
    }

    uint8_t b[kHeaderBytes];
    const int64_t got = file.read(b, kHeaderBytes);
    if (got < 1)
        return info;
    const int n = int(got);

    if (b[0] == 'B' && n > 1 && b[1] == 'M') {
        if (n <= 18)
            return info;
        info.dataOffset = le32(b + 10);
        const int64_t headerSize = le32(b + 14);
        if (headerSize + 14 >= n || headerSize != 40)
            return info;
        const int32_t width = le32(b + 18);
        const int32_t height = le32(b + 22);
        const int planes = le16(b + 26);
        const int bits = le16(b + 28);
        const int32_t compression = le32(b + 30);
        PictureKind kind = PictureKind::Unsupported;
        if (planes == 1 && bits == 8)
            kind = PictureKind::Bmp8;
        else if (planes == 1 && bits == 24)
            kind = PictureKind::Bmp24;
        if (kind == PictureKind::Unsupported)
            return info;
        // A negative height marks rows stored top first; the import reads them so.
        if (width < 1 || height == 0 || height == std::numeric_limits<int32_t>::min())
            return info;
        if (compression == 0) {
            info.width = width;
            info.height = height;
            info.kind = kind;
            return info;
        }
        // Run-length and other packed rows are the decoder's to unpack.
        info.dataOffset = 0;
    } else if (b[0] == 'P') {
        return probeNetpbm(file, b, n);
    }

    // The decoder reads from the file as it needs, never the whole file at once.
    if (!decoder || file.length() < 1 || !file.seek(0))
        return info;
    auto held = std::unique_ptr<SystemPicture>(new (std::nothrow) SystemPicture);
    if (!held)
        return info;
    int w = 0, h = 0;
    bool recognised = false;
    try {
        recognised = decoder->probe(file, w, h);
    } catch (const std::bad_alloc&) {
        // A reader may trust a length in the file and ask for gigabytes: that is no picture.
    }
    if (!recognised || w < 1 || h < 1)
        return info;
    held->decoder = decoder;
    held->width = w;
    held->height = h;
    picture = std::move(held);
    info.width = w;
    info.height = h;
    info.kind = PictureKind::SystemPicture;
    info.dataOffset = 1;
    return info;
}
