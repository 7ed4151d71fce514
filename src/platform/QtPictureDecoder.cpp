// Qt's image readers as the platform picture decoder. Pictures are read from the in-memory
// copy of the file and delivered as 24-bit rows, bottom row first, blue-green-red, each row
// padded to a multiple of 4 bytes. Transparent pixels come out as over black.
#include "platform/QtPictureDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <climits>
#include <cstring>
#include <new>

namespace {

// Qt refuses large pictures by default; a 6000 x 4000 photograph must still decode.
constexpr int kAllocationLimitMiB = 1024;

void raiseAllocationLimit()
{
    if (QImageReader::allocationLimit() < kAllocationLimitMiB)
        QImageReader::setAllocationLimit(kAllocationLimitMiB);
}

// A read-only device over the caller's bytes (no copy).
struct MemoryDevice {
    explicit MemoryDevice(const std::vector<uint8_t>& data)
        : bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))),
          buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray bytes;
    QBuffer buffer;
};

// The format the first bytes announce, or "" when they announce none of these.
QByteArray announcedFormat(const std::vector<uint8_t>& data)
{
    const auto starts = [&]<size_t N>(const char (&magic)[N], size_t at = 0) {
        return data.size() >= at + N - 1 && std::memcmp(data.data() + at, magic, N - 1) == 0;
    };
    if (starts("\xFF\xD8\xFF"))
        return "jpeg";
    if (starts("\x89PNG\r\n\x1A\n"))
        return "png";
    if (starts("GIF8"))
        return "gif";
    if (starts("BM"))
        return "bmp";
    if (starts("RIFF") && starts("WEBP", 8))
        return "webp";
    if (starts("II*") || starts("MM\0*"))
        return "tiff";
    return {};
}

// The formats to try, in order: the one the first bytes announce, then whatever any reader
// recognises. Told the format, the reader loads that one plugin instead of loading every plugin
// to ask each; bytes that are not what they announce still get every reader.
std::vector<QByteArray> formatsToTry(const std::vector<uint8_t>& data)
{
    const QByteArray announced = announcedFormat(data);
    if (announced.isEmpty())
        return {QByteArray()};
    return {announced, QByteArray()};
}

void prepare(QImageReader& reader, const QByteArray& format)
{
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
    reader.setAutoTransform(false);   // the stored orientation, as the probe reported it
}

// The picture's size from a reader that can read it.
bool sizeOf(QImageReader& reader, int& width, int& height)
{
    QSize size = reader.size();
    if (!size.isValid()) {
        // A reader that cannot tell its size up front: decode to learn it.
        const QImage image = reader.read();
        if (image.isNull())
            return false;
        size = image.size();
    }
    if (size.width() < 1 || size.height() < 1)
        return false;
    width = size.width();
    height = size.height();
    return true;
}

} // namespace

bool QtPictureDecoder::probe(const std::vector<uint8_t>& data, int& width, int& height)
{
    raiseAllocationLimit();
    if (data.empty() || data.size() > size_t(INT_MAX))
        return false;
    for (const QByteArray& format : formatsToTry(data)) {
        MemoryDevice device(data);
        QImageReader reader(&device.buffer);
        prepare(reader, format);
        if (reader.canRead())
            return sizeOf(reader, width, height);
    }
    return false;
}

DecodeStatus QtPictureDecoder::decode(const std::vector<uint8_t>& data, int width, int height,
                                      std::vector<uint8_t>& rows, int& rowsDelivered)
{
    rowsDelivered = 0;
    raiseAllocationLimit();
    if (data.empty() || data.size() > size_t(INT_MAX) || width < 1 || height < 1)
        return DecodeStatus::Failed;
    // Decoding holds the picture at 4 bytes per pixel; beyond the reader's limit it would refuse.
    if (int64_t(width) * height * 4 > int64_t(QImageReader::allocationLimit()) << 20)
        return DecodeStatus::NoMemory;

    QImage image;
    for (const QByteArray& format : formatsToTry(data)) {
        MemoryDevice device(data);
        QImageReader reader(&device.buffer);
        prepare(reader, format);
        if (reader.read(&image) && !image.isNull())
            break;
    }
    if (image.isNull())
        return DecodeStatus::Failed;
    if (image.width() != width || image.height() != height)
        return DecodeStatus::Failed;

    // Formats with alpha are composited over black (premultiplied), the rest read as RGB32.
    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted) {
        image.convertTo(wanted);
        if (image.isNull() || image.format() != wanted)
            return DecodeStatus::NoMemory;
    }

    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    try {
        rows.assign(stride * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return DecodeStatus::NoMemory;
    }
    for (int k = 0; k < height; ++k) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - k));
        uint8_t* out = rows.data() + size_t(k) * stride;
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            out[3 * x] = uint8_t(qBlue(p));
            out[3 * x + 1] = uint8_t(qGreen(p));
            out[3 * x + 2] = uint8_t(qRed(p));
        }
    }
    rowsDelivered = height;
    return DecodeStatus::Ok;
}
