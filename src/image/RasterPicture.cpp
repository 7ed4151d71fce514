#include "image/RasterPicture.h"

#include <new>

namespace {

// Rows of a 32-bit raster, bottom row first, as blue-green-red bytes.
class RasterRows final : public DecodedRows {
public:
    explicit RasterRows(const Raster& raster) : raster_(raster) {}

    bool row(int index, uint8_t* out) override
    {
        if (index < 0 || index >= raster_.height())
            return false;
        const uint8_t* in = raster_.bits() + size_t(raster_.height() - 1 - index) * size_t(raster_.rowLength());
        for (int x = 0; x < raster_.width(); ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        return true;
    }

private:
    const Raster& raster_;
};

} // namespace

bool RasterPicture::probe(PictureFile&, int& width, int& height)
{
    if (raster_.empty() || raster_.bitsPerPixel() != 32)
        return false;
    width = raster_.width();
    height = raster_.height();
    return true;
}

DecodeStatus RasterPicture::decode(PictureFile&, int width, int height, const DecodeLimits& limits,
                                   std::unique_ptr<DecodedRows>& rows)
{
    if (raster_.empty() || raster_.bitsPerPixel() != 32 || width != raster_.width() || height != raster_.height())
        return DecodeStatus::Failed;
    if (int64_t(width) * height * 4 > limits.maxBytes)
        return DecodeStatus::NoMemory;
    rows.reset(new (std::nothrow) RasterRows(raster_));
    return rows ? DecodeStatus::Ok : DecodeStatus::NoMemory;
}
