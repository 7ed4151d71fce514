// libpng reads the file a row at a time. The transformations give the rows Qt's reader gives:
// palettes, grey and fewer than 8 bits expanded to RGB, 16 bits rounded to 8, no gamma, and
// transparency composited over black with Qt's own premultiplication.
#include "platform/PngStream.h"

#include <QRgb>

#include <png.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "image/PictureFile.h"
#include "platform/BgrPixel.h"
#include "platform/PngPipeline.h"

namespace {

void readBytes(png_structp png, png_bytep data, size_t n)
{
    auto* file = static_cast<PictureFile*>(png_get_io_ptr(png));
    if (file->read(data, int64_t(n)) != int64_t(n))
        png_error(png, "the file ends early");
}

[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

class PngRows final : public DecodedRows {
public:
    ~PngRows() override { png_destroy_read_struct(&png_, &info_, nullptr); }

    // Reads the header and sets up the transformations; false when this PNG cannot stream.
    bool open(PictureFile& file, int width, int height)
    {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
        if (!info_ || !file.seek(0))
            return false;
        // Nothing with a destructor lives in this frame: libpng's errors jump back here.
        if (setjmp(png_jmpbuf(png_)))
            return false;
        png_set_read_fn(png_, &file, readBytes);
        png_read_info(png_, info_);
        const png_uint_32 w = png_get_image_width(png_, info_), h = png_get_image_height(png_, info_);
        const int depth = png_get_bit_depth(png_, info_);
        const int type = png_get_color_type(png_, info_);
        if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE || w != png_uint_32(width) ||
            h != png_uint_32(height))
            return false;
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png_);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png_);
        if (depth == 16)
            png_set_scale_16(png_);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png_);
        png_read_update_info(png_, info_);
        channels_ = png_get_channels(png_, info_);
        if (channels_ != 3 && channels_ != 4)
            return false;
        width_ = width;
        line_.resize(png_get_rowbytes(png_, info_));
        return line_.size() >= size_t(width) * size_t(channels_);
    }

    bool row(int index, uint8_t* out) override
    {
        if (failed_ || index < next_ || !readThrough(index))
            return false;
        const uint8_t* in = line_.data();
        if (channels_ == 3) {
            for (int x = 0; x < width_; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        } else {
            for (int x = 0; x < width_; ++x, in += 4, out += 3)
                putBgr(qPremultiply(qRgba(in[0], in[1], in[2], in[3])), out);
        }
        return true;
    }

    bool topFirst() const override { return true; }

private:
    // Reads rows up to index into the line; rows before it (a crop) are passed over.
    bool readThrough(int index)
    {
        if (setjmp(png_jmpbuf(png_))) {
            failed_ = true;
            return false;
        }
        for (; next_ <= index; ++next_)
            png_read_row(png_, line_.data(), nullptr);
        return true;
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<uint8_t> line_;
    int width_ = 0;
    int channels_ = 0;
    int next_ = 0;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<DecodedRows> streamPng(PictureFile& file, int width, int height)
{
    if (std::unique_ptr<DecodedRows> plain = pipelinePng(file, width, height))
        return plain;
    std::unique_ptr<PngRows> rows(new (std::nothrow) PngRows);
    if (!rows || !rows->open(file, width, height))
        return nullptr;
    return rows;
}
