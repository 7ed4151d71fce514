// The import conversion, in one streaming pass over the stored rows: crop and whole-cell
// geometry, the exact copy or the area-average resampler, the colour adjustment into Y, U and V,
// and each finished row handed to the statistics sink.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "image/CellStatisticsSink.h"
#include "image/ImportSettings.h"
#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"

namespace {

// Stored rows of the file kinds are bounded so that a handful of them stream in little memory.
constexpr int64_t kMaxStoredRow = 12288;
// The resampling ring of a very tall picture squeezed into few rows: beyond this it is refused.
constexpr int64_t kMaxRingBytes = int64_t(256) << 20;
constexpr int64_t kMaxRingSlots = int64_t(1) << 22;
// A decoded picture is held whole by the decoder while its rows stream; beyond this it is
// refused before decoding, whatever its file claims.
constexpr int64_t kMaxDecodedBytes = int64_t(256) << 20;
// The analysis works on at least 3 x 3 cells of at most 256 pixels.
constexpr int64_t kMinGridCells = 3;
constexpr int64_t kMaxCellPixels = 256;

// Truncation toward zero that saturates instead of overflowing (and reads NaN as 0).
int truncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return int(v);
}

// Runs f, which allocates; false when memory ran out.
template <typename F>
bool withMemory(F f)
{
    try {
        f();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Stored rows in stored order, from the open file or from the decoder, read into the caller's
// buffer. Rows past the cropped area read as zeros.
class RowSource {
public:
    RowSource(PictureFile& file, DecodedRows* decoded, int64_t rowLength, int64_t rowsInCrop, const uint8_t* zeroRow)
        : file_(file), decoded_(decoded), rowLength_(rowLength), rowsInCrop_(rowsInCrop), zeroRow_(zeroRow)
    {
    }

    // Moves to the first stored row of the crop; rows before it are passed over.
    bool start(int64_t dataOffset, int64_t skipRows)
    {
        next_ = skipRows;
        if (decoded_)
            return true;
        return dataOffset >= 0 && file_.seek(dataOffset + skipRows * rowLength_);
    }

    // The next stored row, read into buffer. nullptr on a short read, a file error or a row the
    // decoder cannot deliver.
    const uint8_t* next(uint8_t* buffer)
    {
        if (used_ >= rowsInCrop_)
            return zeroRow_;
        ++used_;
        const int64_t row = next_++;
        if (decoded_)
            return row <= INT_MAX && decoded_->row(int(row), buffer) ? buffer : nullptr;
        return file_.read(buffer, rowLength_) == rowLength_ ? buffer : nullptr;
    }

private:
    PictureFile& file_;
    DecodedRows* decoded_;
    int64_t rowLength_;
    int64_t rowsInCrop_;
    const uint8_t* zeroRow_;
    int64_t next_ = 0;
    int64_t used_ = 0;
};

// ---- the colour adjustment ----

// Adjusts luma, hue and chroma of each pixel, converts it into the image planes one row at a
// time, and hands each finished row with the chroma of its pixels to the statistics sink.
class ColourAdjuster {
public:
    ColourAdjuster(CYuvImage& image, CellStatisticsSink& statistics, const ImportSettings& settings, bool grey,
              uint8_t* chromaRow)
        : image_(image), statistics_(statistics), s_(settings), grey_(grey), chromaRow_(chromaRow)
    {
    }

    void beginRow(int y)
    {
        const size_t at = size_t(y) * size_t(image_.width);
        yRow_ = image_.yPlane + at;
        uRow_ = image_.uPlane + at;
        vRow_ = image_.vPlane + at;
        y_ = y;
        x_ = 0;
    }

    // The next pixel of the row: f is the luma before adjustment, r, g, b its colour (unused
    // when grey).
    void put(float f, float r, float g, float b)
    {
        const double yf = double(f) * s_.lumaScale + s_.lumaBias;
        int y = truncToInt(yf);
        if (y < s_.lumaMin)
            y = 0;
        else if (y > s_.lumaMax)
            y = s_.lumaMax;
        yRow_[x_] = uint8_t(y);
        if (grey_) {
            uRow_[x_] = 0;
            vRow_[x_] = 0;
        } else {
            colour(y, yf, r, g, b);
        }
        ++x_;
    }

    void endRow() { statistics_.takeRow({y_, x_, yRow_, uRow_, vRow_, grey_ ? nullptr : chromaRow_}); }

private:
    void colour(int y, double yf, float r, float g, float b)
    {
        const float mx = std::max(r, std::max(g, b));
        const float mn = std::min(r, std::min(g, b));
        const float c = mx - mn;
        double chroma = 0;
        double hue = 0;
        int ci = 0;
        if (c != 0) {
            float h;
            if (mx == r)
                h = (g - b) / c;
            else if (mx == g)
                h = (b - r) / c + 2;
            else
                h = (r - g) / c + 4;
            hue = (60 * h + s_.hueBias) * 0.7111111111111111;
            if (hue >= 256)
                hue -= 256;
            else if (hue < 0)
                hue += 256;
            // Only a hue bias far outside a half turn gets here; keep the sector in range.
            if (!(hue >= 0 && hue < 256)) {
                hue = std::isfinite(hue) ? std::fmod(hue, 256.0) : 0.0;
                if (hue < 0)
                    hue += 256;
            }
            chroma = c * s_.chromaScale + s_.chromaBias;
            if (!(chroma > 0))
                chroma = 0;
            ci = truncToInt(chroma);
            if (ci == 0)
                chroma = 0;
        }
        if (y < s_.chromaClipLumaMin) {
            chroma = 0;
            ci = 0;
        }

        int u = 0, v = 0;
        if (ci < s_.chromaClipMin || ci == 0) {
            ci = 0;
        } else {
            if (ci > 255) {
                chroma = 255.5;
                ci = 255;
            }
            const double h6 = hue * 0.0234375;
            // fmod(h6, 2) for 0 <= h6 < 6, exactly: both the halving and the subtraction are exact.
            const double x = chroma * (1 - std::fabs((h6 - 2 * std::trunc(h6 * 0.5)) - 1));
            double r1 = 0, g1 = 0, b1 = 0;
            switch ((int(h6) + 6) % 6) {
            case 0: r1 = chroma; g1 = x; break;
            case 1: r1 = x; g1 = chroma; break;
            case 2: g1 = chroma; b1 = x; break;
            case 3: g1 = x; b1 = chroma; break;
            case 4: r1 = x; b1 = chroma; break;
            default: r1 = chroma; b1 = x; break;
            }
            const double m = yf - (0.299 * r1 + 0.587 * g1 + 0.114 * b1) + 0.25;
            const double r2 = r1 + m, g2 = g1 + m, b2 = b1 + m;
            u = truncToInt(0.5 * b2 - (0.331 * g2 + 0.169 * r2));
            v = truncToInt(0.5 * r2 - 0.419 * g2 - 0.081 * b2);
            if (u < -128 || u > 127)
                u = u >= 0 ? 127 : -128;
            if (v < -128 || v > 127)
                v = v >= 0 ? 127 : -128;
        }
        uRow_[x_] = int8_t(u);
        vRow_[x_] = int8_t(v);
        chromaRow_[x_] = uint8_t(ci);
    }

    CYuvImage& image_;
    CellStatisticsSink& statistics_;
    const ImportSettings& s_;
    const bool grey_;
    uint8_t* const chromaRow_;
    uint8_t* yRow_ = nullptr;
    int8_t* uRow_ = nullptr;
    int8_t* vRow_ = nullptr;
    int y_ = 0;
    int x_ = 0;
};

// One output column of the resampled path: the stored columns it covers and their weights.
// Byte offsets of columns outside the picture are -1 (they read as black).
struct ColumnSpan {
    double firstWeight;
    double lastWeight;   // 0 when the span ends on a column border
    int32_t begin;       // into the offsets: first column, full columns, then the last one
    int32_t fullCount;
};

struct Channels {
    int bpp;
    int red, green, blue;   // byte offsets within a pixel
};

// The sum of one stored row over one output column, per channel, in single precision.
inline void spanSum(const uint8_t* row, const ColumnSpan& span, const int64_t* offsets, const Channels& ch,
                    bool grey, float& r, float& g, float& b)
{
    auto px = [row](int64_t at, int c) -> float { return at < 0 ? 0.0f : float(row[at + c]); };
    const int64_t* o = offsets + span.begin;
    if (grey && ch.bpp == 1) {
        float s = float(span.firstWeight * px(o[0], 0));
        for (int j = 1; j <= span.fullCount; ++j)
            s += px(o[j], 0);
        if (span.lastWeight != 0)
            s = float(s + span.lastWeight * px(o[span.fullCount + 1], 0));
        r = g = b = s;
        return;
    }
    float sr = float(span.firstWeight * px(o[0], ch.red));
    float sg = float(span.firstWeight * px(o[0], ch.green));
    float sb = float(span.firstWeight * px(o[0], ch.blue));
    for (int j = 1; j <= span.fullCount; ++j) {
        sr += px(o[j], ch.red);
        sg += px(o[j], ch.green);
        sb += px(o[j], ch.blue);
    }
    if (span.lastWeight != 0) {
        const int64_t at = o[span.fullCount + 1];
        sr = float(sr + span.lastWeight * px(at, ch.red));
        sg = float(sg + span.lastWeight * px(at, ch.green));
        sb = float(sb + span.lastWeight * px(at, ch.blue));
    }
    r = sr;
    g = sg;
    b = sb;
}

// ---- crop and cell geometry ----

// One side of the picture: the crops before and after it, and the output size.
struct SideFit {
    int64_t before, after, out;
};

// Crop, then a whole number of cells; a surplus is cut from the far side (right, bottom).
SideFit fitSide(int64_t size, int64_t cropBefore, int64_t cropAfter, int64_t outCells, int64_t cell)
{
    SideFit f;
    f.before = std::max<int64_t>(cropBefore, 0);
    if (f.before >= size)
        f.before = size - 1;
    f.after = std::max<int64_t>(cropAfter, 0);
    if (f.after >= size - f.before)
        f.after = size - f.before - 1;
    const int64_t w0 = size - f.before - f.after;
    if (outCells > 0) {
        f.out = outCells * cell;
    } else {
        const int64_t r = w0 % cell;
        if (r == 0) {
            f.out = w0;
        } else if (r < w0) {
            f.after += r;
            f.out = w0 - r;
        } else {
            f.out = cell;
        }
    }
    return f;
}

// ---- the area-average resampler ----

// The resampled path: each output pixel is the single-precision total of the stored pixels
// under it, each weighted by how much of it is covered, divided by the double area; only the
// quotient is rounded to single. A ring holds the stored rows one output row covers.
class AreaResampler {
public:
    AreaResampler(RowSource& rows, const Channels& channels, bool grey, int64_t rowLength, uint8_t* buffers)
        : rows_(rows), channels_(channels), grey_(grey), rowLength_(rowLength), buffers_(buffers)
    {
    }

    // Slots the ring needs for a vertical scale factor.
    static int64_t slotsFor(double sy)
    {
        const double whole = std::trunc(sy);
        return int64_t(whole) + (sy != whole ? 2 : 0);
    }

    // Works out the stored columns under every output column once (they are the same for
    // every row). Throws std::bad_alloc or std::length_error when memory runs out.
    void prepare(int64_t pictureWidth, int64_t firstColumn, int64_t sourceWidth, int64_t outWidth,
                 int64_t outHeight, int64_t sourceHeight, int64_t slots)
    {
        sx_ = double(sourceWidth) / double(outWidth);
        sy_ = double(sourceHeight) / double(outHeight);
        slots_ = slots;
        outHeight_ = outHeight;
        ring_.assign(size_t(slots), nullptr);
        used_.resize(size_t(slots) + 2);
        spans_.resize(size_t(outWidth));
        offsets_.reserve(size_t(sourceWidth + 3 * outWidth + 2));
        const int bpp = channels_.bpp;
        double srcX = double(firstColumn);
        for (int64_t x = 0; x < outWidth; ++x) {
            double wx0 = 1 - (srcX - std::trunc(srcX));
            if (wx0 > sx_)
                wx0 = sx_;
            const double restX = sx_ - wx0;
            const int nX = truncToInt(restX);
            const double lastX = restX - nX;
            // Columns counted on from the first one: srcX + j in floating point can round
            // up to the next column when srcX lies a hair below a power of two.
            const double first = std::trunc(srcX);
            auto offsetOf = [&](int j) -> int64_t {
                const double c = first + j;
                return c >= 0 && c < double(pictureWidth) ? int64_t(c) * bpp : -1;
            };
            ColumnSpan& span = spans_[size_t(x)];
            span.firstWeight = wx0;
            span.lastWeight = lastX;
            span.begin = int32_t(offsets_.size());
            span.fullCount = nX;
            for (int j = 0; j <= nX + 1; ++j)
                offsets_.push_back(offsetOf(j));
            srcX += sx_;
        }
    }

    ImportResult run(ColourAdjuster& out, bool bottomUp)
    {
        const double area = sx_ * sy_;
        const int width = int(spans_.size());
        double srcY = 0;
        double base = 0;
        int64_t filled = 0;
        int64_t head = 0;   // ring position of slot 0
        auto slot = [&](int64_t i) -> const uint8_t*& { return ring_[size_t((head + i) % slots_)]; };
        for (int64_t k = 0; k < outHeight_; ++k) {
            double wy0 = 1 - (srcY - std::trunc(srcY));
            if (wy0 < 0.000001) {
                srcY = std::trunc(srcY + 0.5);
                wy0 = 1;
            }
            if (wy0 > sy_)
                wy0 = sy_;
            const double rest = sy_ - wy0;
            const int nY = truncToInt(rest);
            const double lastY = rest - nY;
            const int64_t need = int64_t(truncToInt(lastY + 0.99999)) + nY + 1;
            for (;;) {
                if (std::trunc(base) == std::trunc(srcY) && filled >= need)
                    break;
                if (filled > 0 && std::trunc(base) < std::trunc(srcY)) {
                    head = (head + 1) % slots_;
                    --filled;
                    base += 1;
                } else {
                    if (need > slots_ || filled >= slots_)
                        return ImportResult::ReadError;
                    const int64_t at = (head + filled) % slots_;
                    uint8_t* buffer = buffers_ ? buffers_ + at * rowLength_ : nullptr;
                    const uint8_t* row = rows_.next(buffer);
                    if (!row)
                        return ImportResult::ReadError;
                    ring_[size_t(at)] = row;
                    ++filled;
                }
            }

            // The rows this output row covers: the first, nY full ones, and the partial last one.
            // A last row with a weight too small to count as needed may not be loaded: left out.
            const int64_t r0 = int64_t(std::trunc(srcY - base));
            int64_t count = 0;
            if (r0 >= 0 && r0 < filled)
                used_[size_t(count++)] = slot(r0);
            const int64_t first = count;
            for (int j = 0; j <= nY; ++j) {
                if (j == nY && lastY == 0)
                    break;
                const int64_t r = r0 + 1 + j;
                used_[size_t(count++)] = r >= 0 && r < filled ? slot(r) : nullptr;
            }
            const bool hasLast = lastY != 0 && used_[size_t(count - 1)] != nullptr;
            const int64_t fullEnd = lastY != 0 ? count - 1 : count;

            out.beginRow(int(bottomUp ? outHeight_ - 1 - k : k));
            for (int x = 0; x < width; ++x) {
                const ColumnSpan& span = spans_[size_t(x)];
                float tr = 0, tg = 0, tb = 0;
                float r, g, b;
                if (first == 1) {
                    spanSum(used_[0], span, offsets_.data(), channels_, grey_, r, g, b);
                    tr = float(wy0 * r);
                    tg = float(wy0 * g);
                    tb = float(wy0 * b);
                }
                for (int64_t j = first; j < fullEnd; ++j) {
                    if (!used_[size_t(j)])
                        continue;
                    spanSum(used_[size_t(j)], span, offsets_.data(), channels_, grey_, r, g, b);
                    tr += r;
                    tg += g;
                    tb += b;
                }
                if (hasLast) {
                    spanSum(used_[size_t(count - 1)], span, offsets_.data(), channels_, grey_, r, g, b);
                    tr = float(tr + lastY * r);
                    tg = float(tg + lastY * g);
                    tb = float(tb + lastY * b);
                }
                const float ar = float(tr / area), ag = float(tg / area), ab = float(tb / area);
                if (grey_) {
                    out.put(ag, ag, ag, ag);
                } else {
                    const float ri = std::trunc(ar), gi = std::trunc(ag), bi = std::trunc(ab);
                    out.put(float(0.3 * ri + 0.59 * gi + 0.11 * bi), ri, gi, bi);
                }
            }
            out.endRow();
            srcY += sy_;
        }
        return ImportResult::Ok;
    }

private:
    RowSource& rows_;
    const Channels channels_;
    const bool grey_;
    const int64_t rowLength_;
    uint8_t* const buffers_;   // ring storage for file rows; null for decoded rows
    double sx_ = 1, sy_ = 1;
    int64_t slots_ = 1;
    int64_t outHeight_ = 0;
    std::vector<ColumnSpan> spans_;
    std::vector<int64_t> offsets_;
    std::vector<const uint8_t*> ring_;
    std::vector<const uint8_t*> used_;
};

// ---- the exact path ----

// Exact size: one stored row per output row.
ImportResult copyExact(RowSource& rows, uint8_t* buffer, int64_t firstColumn, const Channels& channels, bool grey,
                       int width, int64_t height, bool bottomUp, ColourAdjuster& out)
{
    const int bpp = channels.bpp;
    for (int64_t k = 0; k < height; ++k) {
        const uint8_t* row = rows.next(buffer);
        if (!row)
            return ImportResult::ReadError;
        out.beginRow(int(bottomUp ? height - 1 - k : k));
        const uint8_t* p = row + firstColumn * bpp;
        if (bpp == 1) {
            for (int x = 0; x < width; ++x) {
                const float v = p[x];
                out.put(v, v, v, v);
            }
        } else {
            for (int x = 0; x < width; ++x, p += 3) {
                const float r = p[channels.red], g = p[channels.green], b = p[channels.blue];
                const float f = grey ? g : float(0.299 * r + 0.587 * g + 0.114 * b);
                out.put(f, r, g, b);
            }
        }
        out.endRow();
    }
    return ImportResult::Ok;
}

} // namespace

ImportResult CYuvImage::ImportPicture(PictureFile& file, CellStatisticsSink&& statistics, const PictureInfo& info,
                                      const ImportSettings& settings)
{
    const PictureKind kind = info.kind;
    bool bottomUp = false, blueFirst = false;
    int bpp = 3;
    switch (kind) {
    case PictureKind::Bmp8: bpp = 1; [[fallthrough]];
    case PictureKind::Bmp24:
    case PictureKind::SystemPicture: bottomUp = blueFirst = true; break;
    case PictureKind::Pgm: bpp = 1; break;
    case PictureKind::Ppm: break;
    default: picture.reset(); return ImportResult::ReadError;
    }
    int64_t W = info.width;
    int64_t H = info.height;
    // A BMP with a negative height keeps its rows top first.
    if (H < 0 && (kind == PictureKind::Bmp8 || kind == PictureKind::Bmp24)) {
        H = -H;
        bottomUp = false;
    }
    if (W < 1 || H < 1) {
        picture.reset();
        return ImportResult::ReadError;
    }
    const bool grey = bpp == 1 || settings.forceGrey != 0;

    // The image lets go of a decoded picture whatever happens.
    const std::unique_ptr<SystemPicture> held = std::move(picture);

    // The whole-cell geometry comes first: nothing is decoded for an import that cannot be.
    const int64_t cw = settings.cellWidth, ch = settings.cellHeight;
    if (cw < 1 || ch < 1) {
        Reset();
        return ImportResult::NoMemory;
    }
    if (cw * ch > kMaxCellPixels)
        return ImportResult::CellTooLarge;
    // A picture reduced by k on each side while decoding has its crops reduced alike.
    SideFit across, down;
    int64_t sw = 0, sh = 0;
    auto fit = [&](int64_t k) {
        across = fitSide(W, settings.cropLeft / k, settings.cropRight / k, settings.outCols, cw);
        down = fitSide(H, settings.cropTop / k, settings.cropBottom / k, settings.outRows, ch);
        sw = W - across.before - across.after;
        sh = H - down.before - down.after;
    };
    fit(1);
    const int64_t ow = across.out, oh = down.out;
    if (ow / cw < kMinGridCells || oh / ch < kMinGridCells)
        return ImportResult::TooFewCells;
    if (ow > kMaxSide || oh > kMaxSide) {
        Reset();
        return ImportResult::NoMemory;
    }

    std::unique_ptr<DecodedRows> decoded;
    if (kind == PictureKind::SystemPicture) {
        if (!held || !held->decoder)
            return ImportResult::DecodeFailed;
        // A fixed output size may come from a picture reduced while decoding, as long as the
        // crop keeps at least twice the output's pixels each way for the area average.
        DecodeLimits limits;
        limits.maxBytes = kMaxDecodedBytes;
        if (settings.outCols > 0 && settings.outRows > 0)
            while (limits.maxReduction < 8 && sw / (2 * limits.maxReduction) >= 2 * ow &&
                   sh / (2 * limits.maxReduction) >= 2 * oh)
                limits.maxReduction *= 2;
        DecodeStatus status;
        try {
            status = held->decoder->decode(file, int(W), int(H), limits, decoded);
        } catch (const std::bad_alloc&) {
            return ImportResult::NoMemory;
        }
        if (status == DecodeStatus::NoMemory)
            return ImportResult::NoMemory;
        if (status != DecodeStatus::Ok || !decoded)
            return ImportResult::DecodeFailed;
        // A stream comes top row first.
        if (decoded->topFirst())
            bottomUp = false;
        const int k = decoded->reduction();
        if (k != 1) {
            if (k < 1 || k > limits.maxReduction || W % k != 0 || H % k != 0)
                return ImportResult::DecodeFailed;
            W /= k;
            H /= k;
            fit(k);
            if (across.out != ow || down.out != oh)
                return ImportResult::DecodeFailed;
        }
    }
    const int64_t rowLength = bpp == 1 ? (kind == PictureKind::Pgm ? W : (W + 3) & ~int64_t(3))
                                       : (kind == PictureKind::Ppm ? 3 * W : (3 * W + 3) & ~int64_t(3));

    // The image and the cell grid. Size limits come before the row-width limit.
    if (!Allocate(int(ow), int(oh)))
        return ImportResult::NoMemory;
    valid = 0;
    if (!statistics.start(int(ow / cw), int(oh / ch), int(cw), int(ch), grey))
        return ImportResult::NoMemory;

    // File rows and decoded rows alike go through fixed row buffers.
    if (kind != PictureKind::SystemPicture && bpp * W > kMaxStoredRow)
        return ImportResult::TooWide;
    if (kind != PictureKind::SystemPicture && !file.seek(info.dataOffset))
        return ImportResult::ReadError;

    // Row storage: the ring holds the stored rows one output row covers.
    const bool exact = sw == ow && sh == oh;
    const int64_t slots = exact ? 1 : AreaResampler::slotsFor(double(sh) / double(oh));
    if (slots > kMaxRingSlots || slots * rowLength > kMaxRingBytes)
        return ImportResult::NoMemory;

    std::vector<uint8_t> buffers, zeroRow, chromaRow;
    if (!withMemory([&] {
            zeroRow.assign(size_t(rowLength), 0);
            chromaRow.assign(size_t(ow), 0);
            buffers.resize(size_t(slots * rowLength));
        }))
        return ImportResult::NoMemory;
    RowSource rows(file, decoded.get(), rowLength, sh, zeroRow.data());
    const Channels channels{bpp, blueFirst ? 2 : 0, 1, blueFirst ? 0 : 2};
    AreaResampler resampler(rows, channels, grey, rowLength, buffers.data());
    if (!exact && !withMemory([&] { resampler.prepare(W, across.before, sw, ow, oh, sh, slots); }))
        return ImportResult::NoMemory;
    // Rows outside the crop at the start of the stored data are passed over.
    if (!rows.start(info.dataOffset, bottomUp ? down.after : down.before))
        return ImportResult::ReadError;

    ColourAdjuster adjuster(*this, statistics, settings, grey, chromaRow.data());
    const ImportResult result =
        exact ? copyExact(rows, buffers.data(), across.before, channels, grey, int(ow), oh, bottomUp, adjuster)
              : resampler.run(adjuster, bottomUp);
    if (result != ImportResult::Ok)
        return result == ImportResult::ReadError && decoded ? ImportResult::DecodeFailed : result;
    valid = 1;
    statistics.finish();
    return ImportResult::Ok;
}
