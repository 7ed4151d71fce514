// Qt's image readers as the platform picture decoder. Pictures are read from the open file as
// the reader needs them; rows are handed out blue-green-red, bottom row first, except for PNG,
// which streams top row first. Transparent pixels come out as over black.
#include "platform/QtPictureDecoder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <new>

#include "image/PictureFile.h"
#include "platform/BgrPixel.h"
#include "platform/PngStream.h"

namespace {

// Qt refuses large pictures by default; the decoder's own limit comes first.
constexpr int kAllocationLimitMiB = 1024;

void raiseAllocationLimit()
{
    if (QImageReader::allocationLimit() < kAllocationLimitMiB)
        QImageReader::setAllocationLimit(kAllocationLimitMiB);
}

// A reader over the open file, from its start; the file stays open when the reader is done.
struct FileReader {
    explicit FileReader(PictureFile& file)
    {
        raiseAllocationLimit();
        opened = file.seek(0) && device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        reader.setDevice(&device);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(false);   // the stored orientation, as the probe reported it
    }
    QFile device;
    QImageReader reader;
    bool opened = false;
};

// Qt converts whole pictures in pieces on its global thread pool and waits for them, which
// never ends when no thread can be started. Pieces under 64 K pixels are converted by the
// calling thread, so conversion goes a few rows at a time.
constexpr int kPixelsPerSlice = 65535;

class QtRows final : public DecodedRows {
public:
    QtRows(QImage image, int reduction)
        : image_(std::move(image)), reduction_(reduction),
          // Formats with alpha are composited over black (premultiplied), the rest read as RGB32.
          wanted_(image_.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32),
          rowsPerSlice_(std::max(1, kPixelsPerSlice / std::max(1, image_.width())))
    {
    }

    bool row(int index, uint8_t* out) override
    {
        const int height = image_.height();
        if (index < 0 || index >= height)
            return false;
        const int y = height - 1 - index;
        const QRgb* in = nullptr;
        if (image_.format() == wanted_) {
            in = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        } else {
            if (y < first_ || y >= first_ + slice_.height()) {
                // Rows are asked for bottom up: the slice ends at this row.
                first_ = std::max(0, y - rowsPerSlice_ + 1);
                QImage view(image_.constScanLine(first_), image_.width(), y - first_ + 1, image_.bytesPerLine(),
                            image_.format());
                if (!image_.colorTable().isEmpty())
                    view.setColorTable(image_.colorTable());
                slice_ = view.convertToFormat(wanted_);
                if (slice_.isNull() || slice_.format() != wanted_) {
                    first_ = -1;
                    slice_ = QImage();
                    return false;
                }
            }
            in = reinterpret_cast<const QRgb*>(slice_.constScanLine(y - first_));
        }
        for (int x = 0, w = image_.width(); x < w; ++x, out += 3)
            putBgr(in[x], out);
        return true;
    }

    int reduction() const override { return reduction_; }

private:
    const QImage image_;
    const int reduction_;
    const QImage::Format wanted_;
    const int rowsPerSlice_;
    QImage slice_;
    int first_ = -1;
};

} // namespace

bool QtPictureDecoder::probe(PictureFile& file, int& width, int& height)
{
    FileReader r(file);
    if (!r.opened || !r.reader.canRead())
        return false;
    QSize size = r.reader.size();
    if (!size.isValid()) {
        // A reader that cannot tell its size up front: decode to learn it.
        const QImage image = r.reader.read();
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

DecodeStatus QtPictureDecoder::decode(PictureFile& file, int width, int height, const DecodeLimits& limits,
                                      std::unique_ptr<DecodedRows>& rows)
{
    rows.reset();
    if (width < 1 || height < 1)
        return DecodeStatus::Failed;
    FileReader r(file);
    if (!r.opened)
        return DecodeStatus::Failed;
    // JPEG scales by 1/2, 1/4 or 1/8 while decoding, for a fraction of the time and memory.
    // Only sides that divide evenly are asked for: any other size Qt resamples afterwards.
    int k = 1;
    if (r.reader.format() == "jpeg" && r.reader.supportsOption(QImageIOHandler::ScaledSize))
        for (int f = std::min(limits.maxReduction, 8); f > 1 && k == 1; f /= 2)
            if (width % f == 0 && height % f == 0)
                k = f;
    const int outWidth = width / k, outHeight = height / k;

    // PNG streams from the file a row at a time; what cannot stream is Qt's to decode whole.
    if (r.reader.format() == "png") {
        std::unique_ptr<DecodedRows> stream = streamPng(file, width, height);
        if (stream) {
            rows = std::move(stream);
            return DecodeStatus::Ok;
        }
    }

    // What the reader will hold, in its own format (at least 4 bytes a pixel when it cannot say),
    // is weighed before a row is decoded.
    const QImage::Format format = r.reader.imageFormat();
    const int64_t bits = format == QImage::Format_Invalid ? 32 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    if (int64_t(outWidth) * outHeight * (bits / 8) > limits.maxBytes)
        return DecodeStatus::NoMemory;
    if (int64_t(outWidth) * outHeight * 4 > int64_t(QImageReader::allocationLimit()) << 20)
        return DecodeStatus::NoMemory;

    if (k > 1)
        r.reader.setScaledSize(QSize(outWidth, outHeight));
    QImage image;
    if (!r.reader.read(&image) || image.isNull())
        return DecodeStatus::Failed;
    if (image.width() != outWidth || image.height() != outHeight)
        return DecodeStatus::Failed;
    rows.reset(new (std::nothrow) QtRows(std::move(image), k));
    return rows ? DecodeStatus::Ok : DecodeStatus::NoMemory;
}
