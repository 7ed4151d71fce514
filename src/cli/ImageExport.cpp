#include "cli/ImageExport.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QIODevice>
#include <QImageWriter>
#include <QString>

#include "cli/Options.h"
#include "image/Raster.h"
#include "image/YuvImage.h"
#include "output/FileWriter.h"

namespace {

constexpr int kDisplayAll = 5;

uint8_t channel(float v)
{
    // Display colours may leave 0..255 for some display types; a picture file cannot.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return uint8_t(int(v));
}

// Hands the encoder's bytes to a FileWriter, which keeps the first system error for commit.
class FileWriterDevice : public QIODevice {
public:
    explicit FileWriterDevice(FileWriter& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        file_.write(data, size_t(n));
        return n;
    }

private:
    FileWriter& file_;
};

std::optional<std::string> savePicture(const QImage& picture, const std::string& path)
{
    const std::string ext = fileExtension(path);
    const char* format = ext == "png" ? "PNG" : ext == "ppm" ? "PPM" : ext == "bmp" ? "BMP" : nullptr;
    if (!format)
        return "cannot tell the picture format of \"" + path + "\" (name it .png, .ppm or .bmp)";
    FileWriter file;
    if (auto error = file.create(path))
        return error->text;
    FileWriterDevice device(file);
    QImageWriter writer(&device, format);
    if (!writer.write(picture))
        return path + ": " + writer.errorString().toStdString();
    if (auto error = file.commit())
        return error->text;
    return std::nullopt;
}

} // namespace

bool isPictureName(const std::string& path)
{
    const std::string ext = fileExtension(path);
    return ext == "png" || ext == "ppm" || ext == "bmp";
}

std::optional<std::string> writeRasterPicture(const Raster& raster, const std::string& path)
{
    if (raster.empty() || !raster.supported())
        return std::string("the view is empty");
    QImage picture(raster.width(), raster.height(), QImage::Format_RGB32);
    if (picture.isNull())
        return std::string("not enough memory for the picture");
    for (int y = 0; y < raster.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < raster.width(); ++x) {
            uint8_t r, g, b;
            raster.pixel(x, y, r, g, b);
            row[x] = qRgb(r, g, b);
        }
    }
    return savePicture(picture, path);
}

std::optional<std::string> writeImagePicture(const CYuvImage& image, const std::string& path, double pixelAspect)
{
    if (!image.valid || image.width <= 0 || image.height <= 0)
        return std::string("the image is empty");
    if (!(pixelAspect > 0))
        pixelAspect = 1;
    // A wide pixel widens the picture, a tall one heightens it; the other side stays.
    const double width = pixelAspect > 1 ? std::round(image.width * pixelAspect) : image.width;
    const double height = pixelAspect < 1 ? std::round(image.height / pixelAspect) : image.height;
    constexpr double kLargestSide = 32767;   // the most a picture writer takes
    if (width > kLargestSide || height > kLargestSide)
        return "the picture would be " + std::to_string(int64_t(width)) + " x " + std::to_string(int64_t(height)) +
               " pixels, more than " + std::to_string(int(kLargestSide)) + " a side";
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    if (picture.isNull())
        return std::string("not enough memory for the picture");
    std::vector<QRgb> stored(size_t(image.width));
    std::vector<int> column(size_t(picture.width()));
    for (int x = 0; x < picture.width(); ++x)
        column[size_t(x)] = int(int64_t(x) * image.width / picture.width());
    int shown = -1;   // the image row whose colours are in stored
    for (int y = 0; y < picture.height(); ++y) {
        const int sy = int(int64_t(y) * image.height / picture.height());
        if (sy != shown) {
            for (int x = 0; x < image.width; ++x) {
                const DisplayColour c = image.DisplayPixel(x, sy, kDisplayAll);
                stored[size_t(x)] = qRgb(channel(c.r), channel(c.g), channel(c.b));
            }
            shown = sy;
        }
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = stored[size_t(column[size_t(x)])];
    }
    return savePicture(picture, path);
}

std::optional<std::string> writeYuvDump(const CYuvImage& image, const std::string& path)
{
    if (!image.valid || image.width <= 0 || image.height <= 0 || !image.yPlane || !image.uPlane || !image.vPlane)
        return std::string("the image is empty");
    const size_t n = size_t(image.width) * size_t(image.height);
    FileWriter file;
    if (auto error = file.create(path))
        return error->text;
    file.putText("YUV8 " + std::to_string(image.width) + " " + std::to_string(image.height) + "\n");
    file.write(image.yPlane, n);
    file.write(image.uPlane, n);
    file.write(image.vPlane, n);
    if (auto error = file.commit())
        return error->text;
    return std::nullopt;
}
