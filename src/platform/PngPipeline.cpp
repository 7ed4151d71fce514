// Three stages, each on its own thread for a large picture: the file's data chunks inflated
// into filtered rows; the rows unfiltered and made blue-green-red; the import taking them. Rows
// pass between the stages in batches through small rings, so nothing is held whole. The checks
// are libpng's: every chunk's check sum, the header's values, the filter of every row, the data
// running out, and, with the last row, the end of the data, its Adler-32 and its chunk's check sum.
#include "platform/PngPipeline.h"

#include <QRgb>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/PictureFile.h"
#include "platform/BgrPixel.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunk = 0x7FFFFFFFu;
// libpng's own limits on the sides, and on what it keeps of a chunk it reads.
constexpr uint32_t kMaxSide = 1000000;
constexpr uint32_t kMaxAncillary = 1u << 20;
constexpr size_t kInputBytes = 256 * 1024;
constexpr int kRowsPerBatch = 32;
constexpr int kSlots = 4;
// Below this much filtered data the rows are decoded on the calling thread, as they are asked for.
constexpr int64_t kThreadedBytes = 4 << 20;
// After the last row libpng looks at no more than this much of any data left over.
constexpr uint32_t kLeftOverLooked = 1024;
// Rows are unfiltered out of place, each buffer with kPad bytes to spare after it, so that a
// pixel moves as one load and one store.
constexpr size_t kPad = 16;
constexpr int64_t kNoFailure = std::numeric_limits<int64_t>::max();

uint32_t big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t crc(uint32_t c, const uint8_t* p, size_t n) { return crc32_gzip_refl(c, p, n); }

// The file read forward through a buffer of its own.
class Input {
public:
    explicit Input(PictureFile& file) : file_(file) {}
    bool allocate() { return (buffer_ = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kInputBytes])) != nullptr; }

    bool read(uint8_t* out, size_t n)
    {
        while (n > 0) {
            size_t k = n;
            const uint8_t* p = take(k);
            if (!p)
                return false;
            std::memcpy(out, p, k);
            out += k;
            n -= k;
        }
        return true;
    }

    // Up to n bytes (at least one) in the buffer, counted as read; n receives the count.
    const uint8_t* take(size_t& n)
    {
        if (at_ == end_) {
            const int64_t got = file_.read(buffer_.get(), int64_t(kInputBytes));
            if (got <= 0)
                return nullptr;
            at_ = 0;
            end_ = size_t(got);
        }
        n = std::min(n, end_ - at_);
        const uint8_t* p = buffer_.get() + at_;
        at_ += n;
        return p;
    }

private:
    PictureFile& file_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t at_ = 0;
    size_t end_ = 0;
};

// Rows in slots of a batch each, reused in turn.
class Ring {
public:
    bool allocate(int slots, size_t rowBytes)
    {
        slots_ = slots;
        rowBytes_ = rowBytes;
        data_.reset(new (std::nothrow) uint8_t[size_t(slots) * kRowsPerBatch * rowBytes + kPad]);
        return data_ != nullptr;
    }
    uint8_t* row(int64_t index) const
    {
        return data_.get() + size_t((index / kRowsPerBatch) % slots_ * kRowsPerBatch + index % kRowsPerBatch) * rowBytes_;
    }
    int slots() const { return slots_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    int slots_ = 1;
    size_t rowBytes_ = 0;
};

// How many rows each stage has done, and whether it has ended (done all it will), under one
// lock: a stage waits for the rows it needs from the stages before it, and for the stages
// after it to free the slot it fills.
class Progress {
public:
    void reset(int stages)
    {
        rows_.assign(size_t(stages), 0);
        ended_.assign(size_t(stages), false);
        stopped_ = false;
    }

    // The rows stage has done once it has done at least rows or ended; -1 once stopped.
    int64_t waitFor(int stage, int64_t rows)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || rows_[size_t(stage)] >= rows || ended_[size_t(stage)]; });
        return stopped_ ? -1 : rows_[size_t(stage)];
    }
    void advance(int stage, int64_t rows, bool ended)
    {
        {
            std::lock_guard lock(mutex_);
            rows_[size_t(stage)] = rows;
            ended_[size_t(stage)] = ended_[size_t(stage)] || ended;
        }
        changed_.notify_all();
    }
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int64_t> rows_;
    std::vector<bool> ended_;
    bool stopped_ = false;
};

// ---- the row filters ----

#if !defined(__SSE2__)
int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
#endif

#if defined(__SSE2__)
// One pixel of up to 8 bytes widened to 16 bits a byte (with the bytes after it), and back.
__m128i loadPixel(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

void storePixel(uint8_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)),
                                                                     _mm_setzero_si128()));
}

// The same for a pixel at the end of a strip, whose following bytes are another thread's.
template <size_t Bpp>
__m128i loadExact(const uint8_t* p)
{
    uint8_t b[8] = {};
    std::memcpy(b, p, Bpp);
    return loadPixel(b);
}

template <size_t Bpp>
void storeExact(uint8_t* p, __m128i v)
{
    uint8_t b[8];
    storePixel(b, v);
    std::memcpy(p, b, Bpp);
}

__m128i choose(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Bytes begin to end of a row through step(a, b, c, x): the pixel to the left, above, above
// left (unfiltered) and the filtered pixel, all of its bytes at once.
template <size_t Bpp, class Step>
void eachPixel(const uint8_t* in, uint8_t* out, const uint8_t* above, size_t begin, size_t end, Step step)
{
    const bool left = begin >= Bpp;
    __m128i a = left ? loadExact<Bpp>(out + begin - Bpp) : _mm_setzero_si128();
    __m128i c = left ? loadExact<Bpp>(above + begin - Bpp) : _mm_setzero_si128();
    size_t i = begin;
    for (; i + 8 <= end; i += Bpp) {
        const __m128i b = loadPixel(above + i);
        a = _mm_and_si128(step(a, b, c, loadPixel(in + i)), _mm_set1_epi16(0xFF));
        storePixel(out + i, a);
        c = b;
    }
    for (; i < end; i += Bpp) {
        const __m128i b = loadExact<Bpp>(above + i);
        a = _mm_and_si128(step(a, b, c, loadExact<Bpp>(in + i)), _mm_set1_epi16(0xFF));
        storeExact<Bpp>(out + i, a);
        c = b;
    }
}
#endif

// Undoes a row's filter from in into out for bytes begin to end (whole pixels), above the row
// above unfiltered; the bytes left of begin are already unfiltered.
template <size_t Bpp>
void unfilterRow(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* above, size_t begin, size_t end)
{
    switch (filter) {
    case 0:
        std::memcpy(out + begin, in + begin, end - begin);
        return;
    case 2:
        for (size_t i = begin; i < end; ++i)
            out[i] = uint8_t(in[i] + above[i]);
        return;
    default:
        break;
    }
#if defined(__SSE2__)
    switch (filter) {
    case 1:
        eachPixel<Bpp>(in, out, above, begin, end, [](__m128i a, __m128i, __m128i, __m128i x) { return _mm_add_epi16(x, a); });
        break;
    case 3:
        eachPixel<Bpp>(in, out, above, begin, end, [](__m128i a, __m128i b, __m128i, __m128i x) {
            return _mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, b), 1));
        });
        break;
    case 4:
        // Paeth's predictor without branches, in a form whose steps hang less on the pixel to
        // the left: with t = 3c - (a + b), it is c when min(a, b) < t < max(a, b), else
        // max(a, b) when t <= min(a, b), else min(a, b).
        eachPixel<Bpp>(in, out, above, begin, end, [](__m128i a, __m128i b, __m128i c, __m128i x) {
            const __m128i t = _mm_sub_epi16(_mm_add_epi16(c, _mm_add_epi16(c, c)), _mm_add_epi16(a, b));
            const __m128i lo = _mm_min_epi16(a, b), hi = _mm_max_epi16(a, b);
            const __m128i t0 = choose(_mm_cmpgt_epi16(hi, t), c, lo);
            return _mm_add_epi16(x, choose(_mm_cmpgt_epi16(t, lo), t0, hi));
        });
        break;
    default:
        break;
    }
#else
    for (size_t i = begin; i < end; ++i) {
        const int a = i >= Bpp ? out[i - Bpp] : 0, b = above[i], c = i >= Bpp ? above[i - Bpp] : 0;
        const int predicted = filter == 1 ? a : filter == 3 ? (a + b) >> 1 : paeth(a, b, c);
        out[i] = uint8_t(in[i] + predicted);
    }
#endif
}

using Unfilter = void (*)(uint8_t, const uint8_t*, uint8_t*, const uint8_t*, size_t, size_t);

Unfilter unfilterFor(size_t bpp)
{
    switch (bpp) {
    case 1: return unfilterRow<1>;
    case 2: return unfilterRow<2>;
    case 3: return unfilterRow<3>;
    case 4: return unfilterRow<4>;
    case 6: return unfilterRow<6>;
    default: return unfilterRow<8>;
    }
}

// ---- the rows libpng's transformations give: grey to RGB, 16 bits scaled to 8 ----

template <bool Deep>
uint8_t sample(const uint8_t*& in)
{
    if constexpr (Deep) {
        // libpng's rounding of V * 255 / 65535.
        int v = in[0];
        v += ((int(in[1]) - v + 128) * 65535) >> 24;
        in += 2;
        return uint8_t(v);
    } else {
        return *in++;
    }
}

// Grey (1 channel), grey and alpha (2), RGB (3) or RGBA (4), composited over black as Qt does.
template <int Channels, bool Deep>
void toBgr(const uint8_t* in, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, out += 3) {
        if constexpr (Channels <= 2) {
            const uint8_t g = sample<Deep>(in);
            if constexpr (Channels == 1) {
                out[0] = out[1] = out[2] = g;
            } else {
                const uint8_t a = sample<Deep>(in);
                putBgr(qPremultiply(qRgba(g, g, g, a)), out);
            }
        } else {
            const uint8_t r = sample<Deep>(in), g = sample<Deep>(in), b = sample<Deep>(in);
            if constexpr (Channels == 3) {
                out[0] = b;
                out[1] = g;
                out[2] = r;
            } else {
                putBgr(qPremultiply(qRgba(r, g, b, sample<Deep>(in))), out);
            }
        }
    }
}

using Convert = void (*)(const uint8_t*, uint8_t*, int);

Convert convertFor(int channels, bool deep)
{
    switch (channels) {
    case 1: return deep ? toBgr<1, true> : toBgr<1, false>;
    case 2: return deep ? toBgr<2, true> : toBgr<2, false>;
    case 3: return deep ? toBgr<3, true> : toBgr<3, false>;
    default: return deep ? toBgr<4, true> : toBgr<4, false>;
    }
}

class PipelineRows final : public DecodedRows {
public:
    explicit PipelineRows(PictureFile& file) : input_(file) {}

    ~PipelineRows() override
    {
        progress_.stop();
        for (std::thread& t : threads_)
            t.join();
    }

    // Reads the header and the chunks before the data; false when the picture is not one this
    // reader takes, or anything there is not plainly right (libpng then has its say).
    bool open(PictureFile& file, int width, int height)
    {
        if (!file.seek(0) || !input_.allocate())
            return false;
        uint8_t head[8 + 8 + 13 + 4];
        if (!input_.read(head, sizeof head) || std::memcmp(head, kSignature, 8) != 0 || big32(head + 8) != 13 ||
            std::memcmp(head + 12, "IHDR", 4) != 0 || crc(0, head + 12, 17) != big32(head + 29))
            return false;
        const uint8_t* h = head + 16;
        const uint32_t w = big32(h), ht = big32(h + 4);
        const int depth = h[8], type = h[9];
        if (w != uint32_t(width) || ht != uint32_t(height) || w == 0 || ht == 0 || w > kMaxSide || ht > kMaxSide ||
            (depth != 8 && depth != 16) || (type != 0 && type != 2 && type != 4 && type != 6) || h[10] != 0 ||
            h[11] != 0 || h[12] != 0)
            return false;
        const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4;
        width_ = width;
        height_ = height;
        pixelBytes_ = size_t(channels) * size_t(depth / 8);
        stride_ = 1 + pixelBytes_ * size_t(width);
        unfilter_ = unfilterFor(pixelBytes_);
        convert_ = convertFor(channels, depth == 16);

        // Chunks of information may come before the data; any other, or a damaged one, is libpng's.
        for (;;) {
            uint8_t c[8];
            if (!input_.read(c, 8))
                return false;
            const uint32_t length = big32(c);
            if (length > kMaxChunk)
                return false;
            if (std::memcmp(c + 4, "IDAT", 4) == 0) {
                chunkLeft_ = length;
                chunkCrc_ = crc(0, c + 4, 4);
                break;
            }
            if (!(c[4] & 0x20) || std::memcmp(c + 4, "tRNS", 4) == 0 || length > kMaxAncillary)
                return false;
            if (!finishChunk(length, crc(0, c + 4, 4)))
                return false;
        }

        zstream_.reset(new (std::nothrow) inflate_state);
        if (!zstream_)
            return false;
        isal_inflate_init(zstream_.get());
        zstream_->crc_flag = ISAL_ZLIB;

        // A large picture is unfiltered in strips of columns, each on its own thread behind the
        // one to its left; a small one is decoded on the calling thread as its rows are asked for.
        const unsigned cores = std::thread::hardware_concurrency();
        const bool threaded = int64_t(stride_) * height >= kThreadedBytes && cores > 1;
        strips_ = threaded && cores >= 4 && width >= 64 ? 3 : 1;
        const int slots = threaded ? kSlots : 1;
        zeros_.reset(new (std::nothrow) uint8_t[stride_ + kPad]());
        if (!zeros_ || !filtered_.allocate(slots, stride_) || !plain_.allocate(std::max(slots, 2), stride_) ||
            !finished_.allocate(slots, 3 * size_t(width)))
            return false;
        progress_.reset(strips_ + 2);
        threaded_ = threaded;
        return true;
    }

    bool row(int index, uint8_t* out) override
    {
        if (failed_ || index < next_ || index >= height_)
            return false;
        // The threads start with the first row asked for, once the file is this reader's alone.
        if (threaded_ && next_ == 0 && threads_.empty())
            startThreads();
        for (; next_ <= index; ++next_) {
            if (!threaded_ && next_ % kRowsPerBatch == 0) {
                const int64_t b = next_ / kRowsPerBatch;
                inflateBatch(b);
                for (int k = 0; k < strips_; ++k)
                    stripBatch(k, b);
            }
            if (progress_.waitFor(strips_, next_ + 1) <= next_) {
                failed_ = true;
                return false;
            }
            if (next_ == index)
                std::memcpy(out, finished_.row(next_), 3 * size_t(width_));
            if (next_ % kRowsPerBatch == kRowsPerBatch - 1 || next_ == height_ - 1)
                progress_.advance(taker(), next_ + 1, false);
        }
        return true;
    }

    bool topFirst() const override { return true; }

private:
    // The stages in order: the inflater (0), the strips (1 to strips_), the taker of the rows.
    int taker() const { return strips_ + 1; }
    int64_t batches() const { return (height_ + kRowsPerBatch - 1) / kRowsPerBatch; }
    int64_t endOf(int64_t batch) const { return std::min<int64_t>((batch + 1) * kRowsPerBatch, height_); }

    // The strips first, then the inflater: until it runs nothing is read, so when a thread
    // cannot start the stages run on the calling thread instead, as for a small picture.
    void startThreads()
    {
        try {
            for (int k = 0; k < strips_; ++k)
                threads_.emplace_back([this, k] { runStrip(k); });
            threads_.emplace_back([this] { runInflater(); });
        } catch (const std::system_error&) {
            progress_.stop();
            for (std::thread& t : threads_)
                t.join();
            threads_.clear();
            threaded_ = false;
            progress_.reset(strips_ + 2);
        }
    }

    void runInflater()
    {
        for (int64_t b = 0; b < batches(); ++b)
            if (!inflateBatch(b))
                return;
    }

    void runStrip(int k)
    {
        for (int64_t b = 0; b < batches(); ++b)
            if (!stripBatch(k, b))
                return;
    }

    // ---- inflating ----

    // More data for the inflater: the rest of this chunk, or the next data chunk after this
    // one's check sum. False when the data runs out or a chunk is damaged.
    bool feed()
    {
        while (chunkLeft_ == 0) {
            uint8_t c[12];
            if (!input_.read(c, 4) || big32(c) != chunkCrc_ || !input_.read(c + 4, 8))
                return false;
            const uint32_t length = big32(c + 4);
            if (length > kMaxChunk || std::memcmp(c + 8, "IDAT", 4) != 0)
                return false;
            chunkLeft_ = length;
            chunkCrc_ = crc(0, c + 8, 4);
        }
        size_t n = chunkLeft_;
        const uint8_t* p = input_.take(n);
        if (!p)
            return false;
        chunkCrc_ = crc(chunkCrc_, p, n);
        chunkLeft_ -= uint32_t(n);
        zstream_->next_in = const_cast<uint8_t*>(p);
        zstream_->avail_in = uint32_t(n);
        return true;
    }

    // Inflates into out until it is full; false on damaged or missing data. The inflater is
    // asked first, as it may hold output of the data it was given.
    bool inflateInto(uint8_t* out, size_t n)
    {
        inflate_state& z = *zstream_;
        z.next_out = out;
        z.avail_out = uint32_t(n);
        for (;;) {
            const int r = isal_inflate(&z);
            if (r < 0 || r == ISAL_NEED_DICT)
                return false;
            if (z.avail_out == 0)
                return true;
            if (z.block_state == ISAL_BLOCK_FINISH || (z.avail_in == 0 && !feed()))
                return false;
        }
    }

    // After the last row: the data must end within what libpng looks at of what is left (the
    // rest is passed over), and the chunk it ends in must be whole.
    bool finishData()
    {
        inflate_state& z = *zstream_;
        uint8_t scratch[kLeftOverLooked];
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        for (;;) {
            const int r = isal_inflate(&z);
            if (r < 0 || r == ISAL_NEED_DICT)
                return false;
            if (z.block_state == ISAL_BLOCK_FINISH || z.avail_out == 0)
                break;
            if (z.avail_in == 0 && !feed())
                return false;
        }
        return finishChunk(chunkLeft_, chunkCrc_);
    }

    // Reads the last left bytes of a chunk whose check sum so far is sum, and its check sum.
    bool finishChunk(size_t left, uint32_t sum)
    {
        while (left > 0) {
            size_t n = left;
            const uint8_t* p = input_.take(n);
            if (!p)
                return false;
            sum = crc(sum, p, n);
            left -= n;
        }
        uint8_t stored[4];
        return input_.read(stored, 4) && big32(stored) == sum;
    }

    // Fills the batch's slot once the last strip is done with the batch that was there.
    bool inflateBatch(int64_t batch)
    {
        const int64_t first = batch * kRowsPerBatch, end = endOf(batch);
        const int64_t reuse = (batch - filtered_.slots() + 1) * kRowsPerBatch;
        if (progress_.waitFor(strips_, reuse) < reuse) {
            progress_.advance(0, first, true);
            return false;
        }
        // A failure shows from the first row not inflated whole, at the latest with the last.
        const size_t bytes = stride_ * size_t(end - first);
        const bool inflated = inflateInto(filtered_.row(first), bytes);
        int64_t done = inflated ? end : first + int64_t(bytes - zstream_->avail_out) / int64_t(stride_);
        const bool ok = inflated && (end < height_ || finishData());
        if (!ok)
            done = std::min<int64_t>(done, height_ - 1);
        progress_.advance(0, done, !ok || end == height_);
        return ok;
    }

    // ---- unfiltering, strip by strip ----

    // Strip k's columns of the batch, once the inflater and the strip to its left have done
    // them and the slots it fills are free.
    bool stripBatch(int k, int64_t batch)
    {
        const int stage = k + 1;
        const int64_t first = batch * kRowsPerBatch, end = endOf(batch);
        int64_t ready = progress_.waitFor(0, end);
        if (k > 0)
            ready = std::min(ready, progress_.waitFor(stage - 1, end));
        const int64_t plainFree = (batch - plain_.slots() + 2) * kRowsPerBatch;
        const int64_t finishedFree = (batch - finished_.slots() + 1) * kRowsPerBatch;
        if (ready < 0 || progress_.waitFor(strips_, std::min(plainFree, first)) < std::min(plainFree, first) ||
            progress_.waitFor(taker(), finishedFree) < finishedFree) {
            progress_.advance(stage, first, true);
            return false;
        }
        const int64_t width = width_;
        const int64_t x0 = width * k / strips_, x1 = width * (k + 1) / strips_;
        const size_t begin = size_t(x0) * pixelBytes_, stop = size_t(x1) * pixelBytes_;
        int64_t r = first;
        for (const int64_t last = std::min(ready, end); r < last; ++r) {
            const uint8_t* line = filtered_.row(r);
            if (line[0] > 4)
                break;
            uint8_t* out = plain_.row(r) + 1;
            const uint8_t* above = r > 0 ? plain_.row(r - 1) + 1 : zeros_.get();
            unfilter_(line[0], line + 1, out, above, begin, stop);
            convert_(out + begin, finished_.row(r) + 3 * x0, int(x1 - x0));
        }
        progress_.advance(stage, r, r < end || end == height_);
        return r == end;
    }

    Input input_;
    std::unique_ptr<inflate_state> zstream_;
    uint32_t chunkLeft_ = 0;
    uint32_t chunkCrc_ = 0;
    int width_ = 0;
    int height_ = 0;
    size_t pixelBytes_ = 0;
    size_t stride_ = 0;
    int strips_ = 1;
    Unfilter unfilter_ = nullptr;
    Convert convert_ = nullptr;
    std::unique_ptr<uint8_t[]> zeros_;   // the row above the first
    Ring filtered_;                      // rows as inflated, each led by its filter
    Ring plain_;                         // rows unfiltered, in the same places
    Ring finished_;                      // rows blue-green-red
    Progress progress_;
    std::vector<std::thread> threads_;
    bool threaded_ = false;
    int next_ = 0;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<DecodedRows> pipelinePng(PictureFile& file, int width, int height)
{
    std::unique_ptr<PipelineRows> rows(new (std::nothrow) PipelineRows(file));
    if (!rows || !rows->open(file, width, height))
        return nullptr;
    return rows;
}
