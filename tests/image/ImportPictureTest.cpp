// The import conversion: geometry, exact and resampled paths, colour conversion, the rows handed
// to the statistics and malformed input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include "image/CellStatisticsSink.h"
#include "image/ImportSettings.h"
#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/YuvImage.h"
#include "support/ImportBytes.h"
#include "support/PictureBytes.h"
#include "support/TestSupport.h"

using namespace testpictures;
using testsupport::cells;

namespace {

// Prepared rows, bottom row first, each padded to 4 bytes; rows past delivered cannot be had.
struct HeldRows final : DecodedRows {
    // The row length is rounded up to a multiple of 4: 25 pixels take 75 bytes and a stride of 76.
    // The rows are held by reference, so the vector, here the decoder's own, must outlive this
    // object.
    HeldRows(const std::vector<uint8_t>& rows, int width, int delivered, int reduction = 1)
        : rows_(rows), width_(size_t(width)), stride_((width_ * 3 + 3) & ~size_t(3)), delivered_(delivered),
          reduction_(reduction)
    {
    }
    int reduction() const override { return reduction_; }
    // Gives one row by its place in the buffer, so index 0 is the bottom row of the picture. It
    // fails for a row past the delivered count and for one whose pixel bytes run past the buffer.
    // Padding after the last row may be absent, since only 3 * width bytes are asked for.
    bool row(int index, uint8_t* out) override
    {
        const size_t at = size_t(index) * stride_;
        if (index >= delivered_ || at + 3 * width_ > rows_.size())
            return false;
        std::copy_n(rows_.begin() + std::ptrdiff_t(at), 3 * width_, out);
        return true;
    }
    const std::vector<uint8_t>& rows_;
    const size_t width_, stride_;
    const int delivered_;
    const int reduction_;
};

// A decoder that hands back prepared rows, as Qt's would for a picture it recognises.
struct FakeDecoder : PictureDecoder {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    int delivered = -1;   // -1: all rows
    DecodeStatus status = DecodeStatus::Ok;
    // Counts calls whether or not they succeed, so a test can show that an import was refused
    // before any decoding.
    int decodes = 0;
    int reduceBy = 1;          // the rows given are of a picture reduced by this much
    DecodeLimits lastLimits;   // what the import allowed the last decode

    // Recognition rests on the first byte alone. The tests pass a file holding just 'F', and the
    // size comes from the fields, so a test may claim a size that its rows do not have.
    bool probe(PictureFile& file, int& w, int& h) override
    {
        uint8_t first = 0;
        if (file.read(&first, 1) != 1 || first != 'F')
            return false;
        w = width;
        h = height;
        return true;
    }
    // Records the call and its limits first, then fills out only when the status is Ok; a failing
    // decode leaves out as it was. The rows handed over refer to this decoder's vector, so the
    // decoder has to stay alive and unchanged while they are read.
    DecodeStatus decode(PictureFile&, int, int, const DecodeLimits& limits, std::unique_ptr<DecodedRows>& out) override
    {
        ++decodes;
        lastLimits = limits;
        // The size stays that of the full picture, as probed, and the rows are described divided
        // by the reduction: 64 wide reduced by 2 gives rows of 32 pixels.
        if (status == DecodeStatus::Ok)
            out = std::make_unique<HeldRows>(rows, width / reduceBy,
                                             delivered < 0 ? height / reduceBy : delivered, reduceBy);
        return status;
    }
    // Bottom-up BGR rows padded to 4 bytes from a picture given top row first.
    void setPicture(int w, int h, const ColourAt& at)
    {
        // Sets only the size and the rows. The status, delivered count and reduction keep their
        // values from earlier in a test and must be put back by hand.
        width = w;
        height = h;
        const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
        rows.assign(stride * size_t(h), 0);
        for (int k = 0; k < h; ++k)
            for (int x = 0; x < w; ++x) {
                // Buffer row k shows picture row h - 1 - k, so the pattern can be written with y =
                // 0 at the top while the buffer starts at the bottom.
                const Rgb c = at(x, h - 1 - k);
                uint8_t* p = rows.data() + size_t(k) * stride + 3 * size_t(x);
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
    }
};

// What the statistics were handed: the grid asked for and every row as it came.
struct SinkRecord {
    // These two add up over all the imports of a test; the grid values and the rows are replaced
    // each time a grid is asked for.
    int starts = 0, finishes = 0;
    int cols = 0, rows = 0, cellW = 0, cellH = 0;
    bool grey = false;
    std::vector<int> order;                  // image rows in the order they came
    std::vector<std::vector<int>> contents;  // luma, U, V and chroma of each row, in that order
    bool chromaGiven = false;
    bool refuseGrid = false;   // the sink refuses any grid
};

// The sink is handed to the import as a temporary, so it keeps nothing itself and writes
// everything into a record that the fixture owns and can read afterwards.
class RecordingSink final : public CellStatisticsSink {
public:
    explicit RecordingSink(SinkRecord& record) : r_(record) {}
    // Counts the request and notes the grid even when it then refuses it, so a refused grid still
    // shows up in starts.
    bool start(int cols, int rows, int cellW, int cellH, bool grey) override
    {
        ++r_.starts;
        r_.cols = cols;
        r_.rows = rows;
        r_.cellW = cellW;
        r_.cellH = cellH;
        r_.grey = grey;
        // Rows of an earlier import are dropped here, which lets a test run several imports and
        // look only at the last one that got as far as asking for a grid.
        r_.order.clear();
        r_.contents.clear();
        // As the analysis data: no grid of fewer than 3 x 3 cells.
        return cols >= 3 && rows >= 3 && !r_.refuseGrid;
    }
    void takeRow(const ImportedRow& row) override
    {
        r_.order.push_back(row.y);
        r_.chromaGiven = row.chroma != nullptr;
        // Pixels are flattened to four numbers each, so pixel x begins at 4 * x and its chroma is
        // at 4 * x + 3. A row without chroma gets -1 there, which cannot be mistaken for a real
        // chroma of 0.
        std::vector<int> all;
        for (int x = 0; x < row.width; ++x)
            all.insert(all.end(), {row.luma[x], row.u[x], row.v[x], row.chroma ? row.chroma[x] : -1});
        r_.contents.push_back(all);
    }
    void finish() override { ++r_.finishes; }

private:
    SinkRecord& r_;
};

class Import : public testing::Test {
protected:
    // Imports the bytes into the fixture's image with its current settings. Image, settings and
    // record all carry over between calls in one test; the tests about a previous picture depend
    // on that.
    ImportResult import(const std::vector<uint8_t>& bytes, PictureDecoder* decoder = nullptr)
    {
        return testsupport::importBytes(image, RecordingSink(record), bytes, settings, decoder, &info);
    }
    // Reads through the image's own index function, with (0, 0) as the top left pixel, so the
    // tests do not depend on how the planes are laid out.
    int Y(int x, int y) const { return image.yPlane[image.index(x, y)]; }
    int U(int x, int y) const { return image.uPlane[image.index(x, y)]; }
    int V(int x, int y) const { return image.vPlane[image.index(x, y)]; }

    testsupport::TempDir dir;
    ImportSettings settings = cells(8, 8);
    CYuvImage image;
    SinkRecord record;
    PictureInfo info;
};

// ---- exact path ----

TEST_F(Import, ExactCopyKeepsEveryPixelWithFullPrecisionLuma)
{
    // The channels wrap at 256, so columns 256 to 319 repeat red values, but blue and green shift
    // with the row and a misplaced pixel still tends to show.
    const ColourAt at = [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y * 3), uint8_t(x + y)}; };
    ASSERT_EQ(import(bmp24(320, 200, at)), ImportResult::Ok);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.valid, 1);
    EXPECT_EQ(record.finishes, 1);
    // 320 / 8 = 40 cells across and 200 / 8 = 25 down, with nothing left over to cut.
    EXPECT_EQ(record.cols, 40);
    EXPECT_EQ(record.rows, 25);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb c = at(x, y);
            // Weights in thousandths with one truncation at the end: pure red 255 gives 76245 /
            // 1000 = 76. Integer arithmetic keeps the expected value free of floating-point doubt.
            if (Y(x, y) != (299 * c.r + 587 * c.g + 114 * c.b) / 1000)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Import, GreyStaysItsOwnLevelThroughTheColourPath)
{
    // Every level v as (v, v, v): the luma weights add up to one, so Y must be v itself.
    ASSERT_EQ(import(ppm(256, 24, [](int x, int) { return Rgb{uint8_t(x), uint8_t(x), uint8_t(x)}; })),
              ImportResult::Ok);
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(Y(x, 5), x);
        ASSERT_EQ(U(x, 5), 0);
        ASSERT_EQ(V(x, 5), 0);
    }
}

TEST_F(Import, EightBitBmpIsGreyWhateverItsPalette)
{
    // Every palette entry is a strong colour, so if the palette were applied U and V would not be
    // 0 and Y would not be the index.
    std::vector<Rgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = Rgb{uint8_t(255 - i), uint8_t(i), 7};
    // A row of 27 bytes is no multiple of 4, so the file's rows are padded; the three columns past
    // the last whole cell are cut, leaving 24.
    const GreyAt at = [](int x, int y) { return uint8_t(x * 9 + y); };
    ASSERT_EQ(import(bmp8(27, 24, at, palette)), ImportResult::Ok);
    ASSERT_EQ(image.width, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            ASSERT_EQ(Y(x, y), at(x, y)) << x << "," << y;
            ASSERT_EQ(U(x, y), 0);
            ASSERT_EQ(V(x, y), 0);
        }
}

// One way of writing a grey picture to a file. Each test of the suite runs on every kind with the
// same pattern, so the expected pixels do not depend on the format or on the row order in the
// file.
struct CropCase {
    const char* name;
    std::function<std::vector<uint8_t>(int w, int h, const GreyAt&)> write;
};

// GoogleTest finds this overload for the parameter type and shows the name in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const CropCase& c, std::ostream* os) { *os << c.name; }

std::vector<CropCase> cropCases()
{
    auto grey = [](const GreyAt& at) {
        // The pattern is captured by value because the returned function outlives the reference it
        // was given.
        return [at](int x, int y) {
            const uint8_t v = at(x, y);
            return Rgb{v, v, v};
        };
    };
    return {
        {"Pgm", [](int w, int h, const GreyAt& at) { return pgm(w, h, at); }},
        {"Bmp8", [](int w, int h, const GreyAt& at) { return bmp8(w, h, at); }},
        {"Bmp8TopDown", [](int w, int h, const GreyAt& at) { return bmp8(w, h, at, {}, true); }},
        {"Ppm", [grey](int w, int h, const GreyAt& at) { return ppm(w, h, grey(at)); }},
        {"Bmp24", [grey](int w, int h, const GreyAt& at) { return bmp24(w, h, grey(at)); }},
        {"Bmp24TopDown", [grey](int w, int h, const GreyAt& at) { return bmp24(w, h, grey(at), true); }},
    };
}

class ImportCrop : public Import, public testing::WithParamInterface<CropCase> {};

// 322 is 40 cells of 8 and 2 pixels over, 203 is 25 cells and 3 rows over. In a bottom-up file the
// three surplus rows come first, so they have to be passed over before the first row that is kept.
TEST_P(ImportCrop, SurplusIsCutFromTheRightAndTheBottom)
{
    // Neighbours differ by 7 across and 13 down, modulo 256, so a cut taken from the wrong side by
    // even one column or row changes the values.
    const GreyAt at = [](int x, int y) { return uint8_t(x * 7 + y * 13); };
    ASSERT_EQ(import(GetParam().write(322, 203, at)), ImportResult::Ok);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Y(x, y), at(x, y)) << x << "," << y;
}

TEST_P(ImportCrop, CropTakesTheInnerArea)
{
    // 40 x 40 less 5 left, 1 right, 4 top, 2 bottom leaves 34 x 34: 32 x 32 after the surplus.
    settings.cropLeft = 5;
    settings.cropRight = 1;
    settings.cropTop = 4;
    settings.cropBottom = 2;
    const GreyAt at = [](int x, int y) { return uint8_t(x * 5 + y * 31); };
    ASSERT_EQ(import(GetParam().write(40, 40, at)), ImportResult::Ok);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    // Output (0, 0) is source pixel (5, 4). The surplus of 2 columns and 2 rows comes off the
    // right and the bottom of the cropped area, not off the picture.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(Y(x, y), at(x + 5, y + 4)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImportCrop, testing::ValuesIn(cropCases()),
                         [](const testing::TestParamInfo<CropCase>& p) { return std::string(p.param.name); });

TEST_F(Import, CropsBeyondThePictureKeepOnePixel)
{
    // Crops of the whole width leave one column, which is less than a cell: no grid.
    settings.cropLeft = 1000;
    EXPECT_EQ(import(pgm(32, 32, [](int, int) { return uint8_t(1); })), ImportResult::TooFewCells);
    // Negative crops count as none.
    settings.cropLeft = -7;
    // The right end is checked too: if a negative crop were applied as it stands, the area would
    // grow or shift and (31, 31) would no longer be the last source pixel.
    settings.cropTop = -3;
    const GreyAt at = [](int x, int y) { return uint8_t(x + 40 * y); };
    ASSERT_EQ(import(pgm(32, 32, at)), ImportResult::Ok);
    ASSERT_EQ(image.width, 32);
    EXPECT_EQ(Y(0, 0), at(0, 0));
    EXPECT_EQ(Y(31, 31), at(31, 31));
}

// ---- resampled path ----

TEST_F(Import, HalvingAveragesTwoByTwoBlocksWithResampledLuma)
{
    // 40 x 25 cells of 8 pixels make 320 x 200, exactly half of the 640 x 400 source each way.
    settings.outCols = 40;
    settings.outRows = 25;
    // Channel values differ inside each 2 x 2 block so that the means are not whole numbers.
    const ColourAt at = [](int x, int y) {
        // The index i runs from 0 to 3 over the block. In the first block red is 0, 1, 2, 3, green
        // 0, 3, 6, 9 and blue 0, 1, 4, 9, with means of 1.5, 4.5 and 3.5.
        const int bx = x / 2, by = y / 2, i = (x % 2) + 2 * (y % 2);
        return Rgb{uint8_t((bx * 3 + i) % 200), uint8_t((by * 5 + 3 * i) % 250), uint8_t((bx + by + i * i) % 240)};
    };
    ASSERT_EQ(import(bmp24(640, 400, at)), ImportResult::Ok);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < 4; ++j) {
                const Rgb c = at(2 * x + j % 2, 2 * y + j / 2);
                r += c.r;
                g += c.g;
                b += c.b;
            }
            // Each channel mean is truncated before the luma is formed, and the order matters. For
            // the first block the truncated means 1, 4 and 3 give (30 + 236 + 33) / 100 = 2, while
            // the untruncated ones would give 3.49 and so 3.
            r /= 4;
            g /= 4;
            b /= 4;
            if (Y(x, y) != (30 * r + 59 * g + 11 * b) / 100)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Import, ResampledLumaUsesItsOwnWeights)
{
    // (100, 0, 0): 0.299 gives 29 on the exact path, 0.3 gives 30 once resampled.
    settings = cells(1, 1);
    ASSERT_EQ(import(ppm(8, 8, solid({100, 0, 0}))), ImportResult::Ok);
    EXPECT_EQ(Y(3, 3), 29);
    // A fixed size of 4 x 4 from 8 x 8 pixels forces resampling; before this the output followed
    // the picture and every pixel was copied.
    settings.outCols = 4;
    settings.outRows = 4;
    ASSERT_EQ(import(ppm(8, 8, solid({100, 0, 0}))), ImportResult::Ok);
    EXPECT_EQ(Y(3, 3), 30);
}

TEST_F(Import, OneAndAHalfToOneWeighsTheSharedPixelsByHalves)
{
    // 6 x 6 into 4 x 4: output (0, 0) covers pixel (0, 0) whole, (1, 0) and (0, 1) by half and
    // (1, 1) by a quarter, over an area of 2.25.
    settings = cells(1, 1);
    settings.outCols = 4;
    settings.outRows = 4;
    // Only pixel (1, 1) is lit. It is cut in half both ways by the output grid, so four output
    // pixels each receive a quarter of it: 90 * 0.25 / 2.25 = 10.
    ASSERT_EQ(import(pgm(6, 6, [](int x, int y) { return uint8_t(x == 1 && y == 1 ? 90 : 0); })), ImportResult::Ok);
    ASSERT_EQ(image.width, 4);
    EXPECT_EQ(Y(0, 0), 10);
    EXPECT_EQ(Y(1, 0), 10);
    EXPECT_EQ(Y(0, 1), 10);
    EXPECT_EQ(Y(1, 1), 10);
    // Output column 2 begins at source column 3, beyond the lit pixel, so any value here would
    // mean that weight had leaked over a box edge.
    EXPECT_EQ(Y(2, 0), 0);
    EXPECT_EQ(Y(0, 2), 0);
    EXPECT_EQ(Y(3, 3), 0);
}

TEST_F(Import, TheAverageIsRoundedToSingleOnlyAfterTheDivision)
{
    // 5 x 5 of level 1 into 3 x 3. The left column's totals divided by the area 25/9 in double
    // give 0.99999996..., rounded to single 0.99999994: Y = 0 there. Dividing by the area
    // rounded to single first would give exactly 1.
    settings = cells(1, 1);
    settings.outCols = 3;
    settings.outRows = 3;
    // Level 1 is the most sensitive choice: luma is truncated, so the slightest shortfall below 1
    // turns the pixel to 0 and becomes visible.
    ASSERT_EQ(import(pgm(5, 5, [](int, int) { return uint8_t(1); })), ImportResult::Ok);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(Y(0, y), 0) << y;
        EXPECT_EQ(Y(1, y), 1) << y;
        EXPECT_EQ(Y(2, y), 1) << y;
    }
}

// The mean of the picture over a rectangle of the source, by plain double-precision geometry.
double boxMean(const GreyAt& at, int w, int rowsFrom, int rowsTo, double x0, double y0, double sx, double sy)
{
    double total = 0;
    // Visits every source row the box touches, also those only partly inside: a box from 1.5 to 3
    // takes rows 1 and 2.
    for (int yy = int(std::floor(y0)); yy < int(std::ceil(y0 + sy)); ++yy) {
        // The height of the overlap between row yy and the box. For a box from 1.5 to 3, row 1
        // counts by 2 - 1.5 = 0.5 and row 2 by 1.
        const double wy = std::min(yy + 1.0, y0 + sy) - std::max(double(yy), y0);
        // A box edge computed in double may land a hair past the last row, which would make the
        // loop step outside the area. Such a row adds nothing, and the pattern is not read there.
        if (wy <= 0 || yy < rowsFrom || yy >= rowsTo)
            continue;
        for (int xx = int(std::floor(x0)); xx < int(std::ceil(x0 + sx)); ++xx) {
            const double wx = std::min(xx + 1.0, x0 + sx) - std::max(double(xx), x0);
            if (wx <= 0 || xx < 0 || xx >= w)
                continue;
            total += wx * wy * at(xx, yy);
        }
    }
    // The divisor is the whole box even if a sliver was skipped at an edge, so the result can fall
    // short of the true mean by a rounding error; callers allow for that.
    return total / (sx * sy);
}

struct ResampleCase {
    const char* name;
    // The output is given in cells, so its size in pixels is outCols * cellW by outRows * cellH.
    int w, h, outCols, outRows, cellW, cellH;
    int cropL = 0, cropR = 0, cropT = 0, cropB = 0;
    // Chooses an 8-bit BMP, whose rows start at the bottom, in place of a PGM. Pairing cases that
    // differ only in this shows that the row order does not change the result.
    bool bottomUp = false;
};

void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.name; }

class ImportResample : public Import, public testing::WithParamInterface<ResampleCase> {};

TEST_P(ImportResample, MatchesTheAreaMean)
{
    const ResampleCase c = GetParam();
    settings = cells(c.cellW, c.cellH);
    settings.outCols = c.outCols;
    settings.outRows = c.outRows;
    settings.cropLeft = c.cropL;
    settings.cropRight = c.cropR;
    settings.cropTop = c.cropT;
    settings.cropBottom = c.cropB;
    // The product term is there so that the pattern is not a plain slope, on which a shifted or
    // swapped box could still give a plausible mean. Pixel (2, 3) is 74 + 273 + 30 = 377, wrapped
    // to 121.
    const GreyAt at = [](int x, int y) { return uint8_t((x * 37 + y * 91 + (x * y) % 17 * 5) % 256); };
    ASSERT_EQ(import(c.bottomUp ? bmp8(c.w, c.h, at) : pgm(c.w, c.h, at)), ImportResult::Ok);
    const int ow = c.outCols * c.cellW, oh = c.outRows * c.cellH;
    ASSERT_EQ(image.width, ow);
    ASSERT_EQ(image.height, oh);
    // Only the area inside the crops is spread over the output. OddCropped keeps 96 of 101 columns
    // and 62 of 67 rows, so a box is 96 / 23 by 62 / 17 source pixels, about 4.17 by 3.65.
    const double sw = c.w - c.cropL - c.cropR, sh = c.h - c.cropT - c.cropB;
    const double sx = sw / ow, sy = sh / oh;
    int wrong = 0;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            // The box starts at the crop plus a whole number of steps, in coordinates of the
            // uncropped picture, since that is what the pattern is defined on.
            const double mean = boxMean(at, c.w, c.cropT, c.h - c.cropB, c.cropL + x * sx, c.cropT + y * sy, sx, sy);
            const int got = Y(x, y);
            // The output is a truncated mean, so a mean of 10.5 must give 10. Very close to a
            // whole number either side is accepted: a mean of 10 may come out as 9 or 10.
            if (got < std::floor(mean - 1e-3) || got > std::floor(mean + 1e-3)) {
                // All wrong pixels are counted but only the first four are described, so that one
                // geometry error does not bury the log.
                if (++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " for a mean of " << mean;
            }
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ImportResample,
    testing::Values(ResampleCase{"OneAndAHalf", 6, 6, 4, 4, 1, 1},
                    ResampleCase{"Halving", 64, 48, 4, 3, 8, 8},
                    ResampleCase{"HalvingBottomUp", 64, 48, 4, 3, 8, 8, 0, 0, 0, 0, true},
                    ResampleCase{"OddCropped", 101, 67, 23, 17, 1, 1, 3, 2, 4, 1},
                    ResampleCase{"OddCroppedBottomUp", 101, 67, 23, 17, 1, 1, 3, 2, 4, 1, true},
                    ResampleCase{"Enlarging", 6, 6, 9, 10, 1, 1},
                    ResampleCase{"EnlargingBottomUp", 7, 5, 4, 3, 4, 4, 0, 0, 0, 0, true},
                    ResampleCase{"NonIntegerCells", 50, 30, 7, 4, 4, 4},
                    ResampleCase{"TallColumnOnly", 10, 500, 5, 3, 2, 8},
                    ResampleCase{"TallColumnOnlyBottomUp", 10, 500, 5, 3, 2, 8, 0, 0, 7, 11, true}),
    [](const testing::TestParamInfo<ResampleCase>& p) { return std::string(p.param.name); });

// A colour picture at a scale that is no whole number: every output pixel's blue is the mean of
// its box, the last partly covered column and row included; green is the same everywhere.
TEST_F(Import, ColourResamplingMeansEachChannelOverItsBox)
{
    settings = cells(1, 1);
    settings.outCols = 23;
    settings.outRows = 17;
    // Blue stays between 128 and 255 because it weighs only 0.11 in the luma; the large values
    // make an error in its mean easier to see.
    const GreyAt blue = [](int x, int y) { return uint8_t(128 + (x * 37 + y * 91 + (x * y) % 17 * 5) % 128); };
    const uint8_t green = 40;
    ASSERT_EQ(import(ppm(101, 67, [&](int x, int y) { return Rgb{0, green, blue(x, y)}; })), ImportResult::Ok);
    ASSERT_EQ(image.width, 23);
    ASSERT_EQ(image.height, 17);
    const double sx = 101.0 / 23, sy = 67.0 / 17;
    int wrong = 0;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) {
            // Luma of the truncated channel means, with the resampled path's weights; a hair of
            // rounding either way is allowed.
            const double b = boxMean(blue, 101, 0, 67, x * sx, y * sy, sx, sy);
            // The mean of a constant 40 may itself truncate to 39, so the lower bound uses green -
            // 1. For a blue mean of 200.5 the bounds are int(23.01 + 22) = 45 and int(23.6 + 22) =
            // 45, which leaves one accepted value.
            const int low = int(0.59 * (green - 1) + 0.11 * std::floor(b - 1e-3));
            const int high = int(0.59 * green + 0.11 * std::floor(b + 1e-3) + 1e-6);
            const int got = Y(x, y);
            if ((got < low || got > high) && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " for a blue mean of " << b;
        }
    EXPECT_EQ(wrong, 0);
}

// ---- colour conversion ----

struct ColourCase {
    const char* name;
    Rgb colour;
    // Left empty for a case that uses the default settings. Calling an empty std::function throws,
    // so the test checks it first.
    std::function<void(ImportSettings&)> adjust;
    int y, u, v;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ImportColour : public Import, public testing::WithParamInterface<ColourCase> {};

TEST_P(ImportColour, ConvertsWithTheAdjustments)
{
    const ColourCase& c = GetParam();
    if (c.adjust)
        c.adjust(settings);
    // The picture is one colour throughout, so any pixel can stand for all. 24 x 24 is three cells
    // each way, the smallest grid the sink accepts with cells of 8.
    ASSERT_EQ(import(ppm(24, 24, solid(c.colour))), ImportResult::Ok);
    EXPECT_EQ(Y(5, 7), c.y);
    EXPECT_EQ(U(5, 7), c.u);
    EXPECT_EQ(V(5, 7), c.v);
}

// Several cases sit on either side of a limit. The colour (200, 100, 50) has luma 124 and chroma
// 150: a chroma minimum of 150 keeps its colour and 151 removes it, and so does a luma minimum of
// 125 for chroma. RedLessChroma takes the chroma from 255 to 55, so V goes from 127 to 127 * 55 /
// 255, about 27.
INSTANTIATE_TEST_SUITE_P(
    Colours, ImportColour,
    testing::Values(
        ColourCase{"PureRed", {255, 0, 0}, nullptr, 76, -43, 127},
        ColourCase{"PureBlue", {0, 0, 255}, nullptr, 29, 127, -20},
        ColourCase{"Yellow", {255, 255, 0}, nullptr, 225, -127, 20},
        ColourCase{"Orange", {200, 100, 50}, nullptr, 124, -41, 54},
        ColourCase{"RedTurnedByHue", {255, 0, 0}, [](ImportSettings& s) { s.hueBias = 120; }, 76, -84, -106},
        ColourCase{"BlueTurnedBack", {0, 0, 255}, [](ImportSettings& s) { s.hueBias = -170; }, 29, -120, 0},
        ColourCase{"GreenTurnedBack", {10, 200, 30}, [](ImportSettings& s) { s.hueBias = -60; }, 123, -91, 5},
        ColourCase{"RedAtHalfChroma", {255, 0, 0}, [](ImportSettings& s) { s.chromaScale = 0.5; }, 76, -21, 63},
        ColourCase{"RedLessChroma", {255, 0, 0}, [](ImportSettings& s) { s.chromaBias = -200; }, 76, -9, 27},
        ColourCase{"ChromaBeyond255IsCapped", {200, 100, 50},
                   [](ImportSettings& s) {
                       // The chroma of 150 becomes 150 * 1.5 + 100 = 325 and is capped at 255, so
                       // U and V grow by 255 / 150 = 1.7 and not by 325 / 150: V goes from 54 to
                       // about 92.
                       s.chromaScale = 1.5;
                       s.chromaBias = 100;
                   },
                   124, -71, 92},
        ColourCase{"GreyIgnoresChromaBias", {100, 100, 100}, [](ImportSettings& s) { s.chromaBias = 50; }, 100, 0, 0},
        ColourCase{"LumaMaxClamps", {250, 250, 250}, [](ImportSettings& s) { s.lumaMax = 200; }, 200, 0, 0},
        ColourCase{"LumaMaxKeepsLower", {150, 150, 150}, [](ImportSettings& s) { s.lumaMax = 200; }, 150, 0, 0},
        ColourCase{"LumaMinDropsToBlack", {15, 15, 15}, [](ImportSettings& s) { s.lumaMin = 20; }, 0, 0, 0},
        ColourCase{"LumaMinKeepsItself", {20, 20, 20}, [](ImportSettings& s) { s.lumaMin = 20; }, 20, 0, 0},
        ColourCase{"LumaScaleAndBias", {100, 100, 100},
                   [](ImportSettings& s) {
                       // The scale is applied before the bias: 100 * 0.5 + 10 = 60. The other
                       // order would give 55.
                       s.lumaScale = 0.5;
                       s.lumaBias = 10;
                   },
                   60, 0, 0},
        ColourCase{"NegativeLumaIsBlack", {100, 100, 100}, [](ImportSettings& s) { s.lumaBias = -120; }, 0, 0, 0},
        ColourCase{"ChromaClipMin", {200, 100, 50}, [](ImportSettings& s) { s.chromaClipMin = 151; }, 124, 0, 0},
        ColourCase{"ChromaClipMinAtChroma", {200, 100, 50}, [](ImportSettings& s) { s.chromaClipMin = 150; }, 124, -41,
                   54},
        ColourCase{"ChromaClipLumaMin", {200, 100, 50}, [](ImportSettings& s) { s.chromaClipLumaMin = 125; }, 124, 0, 0},
        ColourCase{"ForcedGreyTakesGreen", {200, 100, 50}, [](ImportSettings& s) { s.forceGrey = 1; }, 100, 0, 0}),
    [](const testing::TestParamInfo<ColourCase>& p) { return std::string(p.param.name); });

TEST_F(Import, SettingsFarOutOfRangeStayWithinTheChannels)
{
    settings.hueBias = 1000;
    settings.chromaScale = 1e12;
    // Comparisons with a NaN are false and converting one to an integer is undefined in C++, so
    // the import has to settle on a value before the conversion; the expected one is black.
    settings.lumaScale = std::nan("");
    ASSERT_EQ(import(ppm(24, 24, [](int x, int y) { return Rgb{uint8_t(x * 10), uint8_t(y * 10), 3}; })),
              ImportResult::Ok);
    EXPECT_EQ(Y(3, 3), 0);
    // Starts again from plain settings, so that the NaN and the huge chroma scale do not mix with
    // the next case.
    settings = cells(8, 8);
    // A huge but finite scale has to stop at the top of the channel, the opposite end from the NaN
    // case above.
    settings.lumaScale = 1e300;
    settings.hueBias = -1e300;
    ASSERT_EQ(import(ppm(24, 24, solid({10, 200, 30}))), ImportResult::Ok);
    EXPECT_EQ(Y(3, 3), 255);
}

// ---- the rows the statistics take ----

struct RowsCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int outCols, outRows;   // 0: as the picture
    // Whether the file stores its bottom row first. The statistics are expected to get the rows in
    // that order also when the picture is resampled.
    bool bottomFirst;
    bool grey;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class ImportRows : public Import, public testing::WithParamInterface<RowsCase> {};

TEST_P(ImportRows, EveryRowComesOnceAsWrittenInTheOrderOfTheFile)
{
    const RowsCase& p = GetParam();
    settings.outCols = p.outCols;
    settings.outRows = p.outRows;
    ASSERT_EQ(import(p.bytes), ImportResult::Ok);
    ASSERT_EQ(record.starts, 1);
    EXPECT_EQ(record.finishes, 1);
    EXPECT_EQ(record.cols * 8, image.width);
    EXPECT_EQ(record.rows * 8, image.height);
    EXPECT_EQ(record.grey, p.grey);
    EXPECT_EQ(record.chromaGiven, !p.grey);
    // Checked with ASSERT because the loop below indexes the recorded rows up to the image height;
    // together with the order check it also shows that no row is repeated or left out.
    ASSERT_EQ(int(record.order.size()), image.height);
    for (int k = 0; k < image.height; ++k) {
        const int y = record.order[size_t(k)];
        ASSERT_EQ(y, p.bottomFirst ? image.height - 1 - k : k) << k;
        const std::vector<int>& row = record.contents[size_t(k)];
        ASSERT_EQ(int(row.size()), 4 * image.width);
        for (int x = 0; x < image.width; ++x) {
            // The values handed over are compared with the finished planes, so the sink must see
            // the final values of a row, after colour adjustment and resampling.
            ASSERT_EQ(row[size_t(4 * x)], Y(x, y)) << x << "," << y;
            ASSERT_EQ(row[size_t(4 * x + 1)], U(x, y)) << x << "," << y;
            ASSERT_EQ(row[size_t(4 * x + 2)], V(x, y)) << x << "," << y;
            const int chroma = row[size_t(4 * x + 3)];
            // A grey import hands over no chroma and the record holds -1, so there is nothing to
            // compare beyond Y, U and V.
            if (p.grey)
                continue;
            // A pixel without chroma is grey: U and V are 0 there.
            if (chroma == 0) {
                ASSERT_EQ(U(x, y), 0) << x << "," << y;
                ASSERT_EQ(V(x, y), 0) << x << "," << y;
            }
        }
    }
}

std::vector<RowsCase> rowsCases()
{
    // Every fifth column is grey, which gives the unresampled pictures pixels with a chroma of 0
    // for the check that U and V vanish with it.
    const ColourAt colour = [](int x, int y) {
        return x % 5 == 0 ? Rgb{90, 90, 90} : Rgb{uint8_t(x * 9), uint8_t(y * 11), uint8_t(200 - x - y)};
    };
    const GreyAt grey = [](int x, int y) { return uint8_t(x * 3 + y); };
    // The resampled colour cases take 48 x 40 to 24 x 32, a whole step of 2 across and 1.25 down,
    // so both whole and partly covered pixels occur. Bmp8Resampled takes 40 x 40 to 24 x 24.
    return {
        {"Bmp24BottomUp", bmp24(24, 32, colour), 0, 0, true, false},
        {"Bmp24TopDown", bmp24(24, 32, colour, true), 0, 0, false, false},
        {"PpmResampled", ppm(48, 40, colour), 3, 4, false, false},
        {"Bmp24Resampled", bmp24(48, 40, colour), 3, 4, true, false},
        {"Pgm", pgm(24, 32, grey), 0, 0, false, true},
        {"Bmp8Resampled", bmp8(40, 40, grey), 3, 3, true, true},
    };
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImportRows, testing::ValuesIn(rowsCases()),
                         [](const testing::TestParamInfo<RowsCase>& p) { return std::string(p.param.name); });

TEST_F(Import, ConstantColourHandsItsChromaOn)
{
    ASSERT_EQ(import(ppm(24, 24, solid({200, 100, 50}))), ImportResult::Ok);
    ASSERT_EQ(record.contents.size(), 24u);
    for (const std::vector<int>& row : record.contents)
        for (size_t x = 0; x < 24; ++x)
            ASSERT_EQ(row[4 * x + 3], 150) << x;
}

TEST_F(Import, ForcedGreyHasNoChromaAnywhere)
{
    settings.forceGrey = 1;
    ASSERT_EQ(import(ppm(24, 24, solid({200, 100, 50}))), ImportResult::Ok);
    // Needed alongside the next check: chromaGiven starts out false, so on its own it would also
    // pass if no row had arrived.
    EXPECT_TRUE(record.grey);
    EXPECT_FALSE(record.chromaGiven);
    EXPECT_EQ(U(5, 5), 0);
    EXPECT_EQ(V(5, 5), 0);
}

TEST_F(Import, AGridTheStatisticsRefuseIsNoMemory)
{
    record.refuseGrid = true;
    EXPECT_EQ(import(pgm(24, 24, [](int, int) { return uint8_t(1); })), ImportResult::NoMemory);
    EXPECT_EQ(record.starts, 1);
    EXPECT_EQ(record.finishes, 0);
    EXPECT_TRUE(record.order.empty());
    EXPECT_EQ(image.valid, 0);
    // The sink still refuses grids, so the result alone would not tell the two refusals apart. The
    // unchanged count of starts shows that this one came before the sink was asked.
    settings.cellWidth = 0;
    EXPECT_EQ(import(pgm(24, 24, [](int, int) { return uint8_t(1); })), ImportResult::NoMemory);
    EXPECT_EQ(record.starts, 1) << "no grid is asked for cells without pixels";
}

TEST_F(Import, TooFewOrTooLargeCellsAreSaidBeforeAnythingIsRead)
{
    // Puts a valid picture in place first, since the cases below check that a refused import does
    // not disturb it.
    ASSERT_EQ(import(pgm(24, 24, [](int, int) { return uint8_t(9); })), ImportResult::Ok);
    // Whole cells are counted: 19 x 13 with cells of 8 makes 2 x 1, too few. A cell of 17 x 16 has
    // 272 pixels and is refused, while 256 x 1 has exactly 256 and passes, with 800 / 256 = 3
    // cells across.
    struct Case {
        int width, height, cellW, cellH;
        ImportResult result;
    };
    // Two cells across, one pixel, a picture smaller than a cell, cells of more than 256 pixels.
    for (const Case& c : {Case{16, 24, 8, 8, ImportResult::TooFewCells}, Case{1, 1, 8, 8, ImportResult::TooFewCells},
                          Case{19, 13, 8, 8, ImportResult::TooFewCells}, Case{24, 24, 4, 2, ImportResult::Ok},
                          Case{600, 600, 17, 16, ImportResult::CellTooLarge},
                          Case{800, 600, 256, 1, ImportResult::Ok}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        settings.cellWidth = c.cellW;
        settings.cellHeight = c.cellH;
        // Taken anew for each case because the cases that succeed raise the count.
        const int starts = record.starts;
        EXPECT_EQ(import(pgm(c.width, c.height, [](int, int) { return uint8_t(1); })), c.result);
        if (c.result != ImportResult::Ok) {
            EXPECT_EQ(record.starts, starts) << "no grid is asked for";
            EXPECT_EQ(image.valid, 1) << "the previous picture stays";
        }
    }
}

// ---- size limits ----

TEST_F(Import, WidthLimitComesAfterTheSizeChecks)
{
    // Fixes the output at 320 pixels across, so that only the width of the source can be the
    // reason for a refusal. The limit applies to the colour file; the grey one of the same width
    // is taken.
    settings.outCols = 40;
    EXPECT_EQ(import(ppm(4097, 24, solid({1, 2, 3}))), ImportResult::TooWide);
    EXPECT_EQ(import(pgm(4097, 24, [](int x, int) { return uint8_t(x); })), ImportResult::Ok);
    EXPECT_EQ(image.width, 320);
    // 4096 is the last width accepted for a colour file.
    EXPECT_EQ(import(ppm(4096, 24, solid({1, 2, 3}))), ImportResult::Ok);
    // Now the output follows the picture and is itself too wide. That is found first, so the
    // colour file gives NoMemory here and not TooWide.
    settings.outCols = 0;
    EXPECT_EQ(import(ppm(4097, 24, solid({1, 2, 3}))), ImportResult::NoMemory);
    EXPECT_EQ(import(pgm(4097, 24, [](int x, int) { return uint8_t(x); })), ImportResult::NoMemory);
}

// ---- malformed files ----

TEST_F(Import, ShortDataIsAReadError)
{
    std::vector<uint8_t> b = bmp24(24, 24, solid({1, 2, 3}));
    // Rows of 24 * 3 = 72 bytes need no padding, so the five bytes cut off are real pixels of the
    // last row in the file.
    b.resize(b.size() - 5);
    EXPECT_EQ(import(b), ImportResult::ReadError);
    // The import had already begun to write its rows when the data ended, so the image must not be
    // left marked as valid.
    EXPECT_EQ(image.valid, 0);
    b = pgm(24, 24, [](int, int) { return uint8_t(1); });
    // Takes away exactly one whole row of 24 grey pixels, where the cut above ended inside a row.
    b.resize(b.size() - 24);
    EXPECT_EQ(import(b), ImportResult::ReadError);
    // The resampled path reads ahead into its ring: also short.
    settings.outCols = 3;
    settings.outRows = 3;
    b = ppm(48, 48, solid({1, 2, 3}));
    b.resize(b.size() - 3);
    EXPECT_EQ(import(b), ImportResult::ReadError);
}

TEST_F(Import, DataOffsetOutsideTheFile)
{
    BmpHeader h;
    h.width = 24;
    h.height = 24;
    h.dataOffset = 1 << 20;
    // Each row has the full 24 * 3 bytes, so nothing but the offset can make the read fail.
    auto rows = [](int) { return std::vector<uint8_t>(72, 5); };
    EXPECT_EQ(import(bmpFile(h, rows)), ImportResult::ReadError);
    h.dataOffset = int64_t(0x80000000u);   // negative as a 32-bit offset
    EXPECT_EQ(import(bmpFile(h, rows)), ImportResult::ReadError);
}

TEST_F(Import, HugeHeaderSizesFailCleanly)
{
    auto tiny = [](int) { return std::vector<uint8_t>(16, 5); };
    BmpHeader h;
    h.width = 1000000000;
    h.height = 24;
    EXPECT_EQ(import(bmpFile(h, tiny)), ImportResult::NoMemory);
    // With a fixed output width the size of the output is no longer the obstacle, and the width
    // limit for colour rows gives the answer instead.
    settings.outCols = 40;
    EXPECT_EQ(import(bmpFile(h, tiny)), ImportResult::TooWide);
    // Tall pictures: a few real rows, then the height patched in.
    auto tall = [](int32_t height) {
        std::vector<uint8_t> b = bmp24(8, 4, solid({5, 5, 5}));
        // Offset 22 is the height field of a BMP header. Patching it keeps the file at four real
        // rows while the header claims any number.
        put32(b, 22, uint32_t(height));
        return b;
    };
    settings.outCols = 3;
    EXPECT_EQ(import(tall(2000000000)), ImportResult::NoMemory) << "exact rows: the output would be far too tall";
    // 25 cells make 200 output rows, so each covers 2000000000 / 200 = 10 million source rows.
    settings.outRows = 25;
    EXPECT_EQ(import(tall(2000000000)), ImportResult::NoMemory) << "a ring of 10 million rows";
    // 24 output rows from 100000 are about 4167 source rows each, which can be held; the import
    // then reads on until the four real rows run out.
    settings.outRows = 3;
    EXPECT_EQ(import(tall(100000)), ImportResult::ReadError) << "a ring that fits, over a file that ends";
    // Lets the height follow the picture again, so that the 3 rows of the next file decide the
    // result.
    settings.outRows = 0;
    const std::string header = "P5\n2147483647 3\n255\n";
    EXPECT_EQ(import(withHeader(header, std::vector<uint8_t>(64, 1))), ImportResult::TooFewCells)
        << "3 rows make less than a cell";
}

TEST_F(Import, MeaninglessProbeResultsAreRefused)
{
    // The file itself is a valid 24 x 24 picture, so a refusal can only come from the description
    // passed in with it.
    const std::string path = dir.file("p.pgm");
    testsupport::writeFile(path, pgm(24, 24, [](int, int) { return uint8_t(1); }));
    for (const PictureInfo& bad : {PictureInfo{0, 24, PictureKind::Pgm, 11}, PictureInfo{24, 0, PictureKind::Pgm, 11},
                                  PictureInfo{-24, 24, PictureKind::Pgm, 11}, PictureInfo{24, -24, PictureKind::Pgm, 11},
                                  PictureInfo{24, 24, PictureKind::Unsupported, 11},
                                  PictureInfo{24, 24, PictureKind::SystemPicture, 1}}) {
        PictureFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, error));
        // Calls the import directly and skips the probe, which is how a description that disagrees
        // with the file can reach it. The SystemPicture case claims a decoded picture although no
        // decoder has run.
        const ImportResult r = image.ImportPicture(file, RecordingSink(record), bad, settings);
        EXPECT_NE(r, ImportResult::Ok) << int(bad.kind) << " " << bad.width << "x" << bad.height;
    }
}

// ---- decoded pictures ----

TEST_F(Import, DecodedRowsComeBottomUp)
{
    FakeDecoder decoder;
    const ColourAt at = [](int x, int y) { return Rgb{uint8_t(x * 10), uint8_t(y * 10), 0}; };
    // 25 columns give a stride of 76 for 75 bytes of pixels and one surplus column, so the test
    // also covers padding and the cut to 24.
    decoder.setPicture(25, 24, at);
    ASSERT_EQ(import({'F'}, &decoder), ImportResult::Ok);
    EXPECT_EQ(info.kind, PictureKind::SystemPicture);
    EXPECT_EQ(image.picture, nullptr) << "the decoded picture is let go";
    ASSERT_EQ(image.width, 24);
    ASSERT_EQ(image.height, 24);
    // Pure red-green mixes: Y = trunc(0.299 R + 0.587 G), and the top row comes first.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(Y(x, y), (299 * x * 10 + 587 * y * 10) / 1000) << x << "," << y;
}

TEST_F(Import, DecodedPicturesMayBeWiderThanFileRows)
{
    FakeDecoder decoder;
    // Wider than the 4096 pixels at which colour files are refused; a decoded picture is not held
    // to that limit.
    decoder.setPicture(5000, 24, [](int x, int) { return Rgb{uint8_t(x % 7 * 30), 100, 100}; });
    settings.outCols = 40;
    ASSERT_EQ(import({'F'}, &decoder), ImportResult::Ok);
    EXPECT_EQ(image.width, 320);
}

TEST_F(Import, AFixedOutputMayComeFromAPictureReducedWhileDecoding)
{
    // 64 x 64 into 3 x 3 cells of 4 x 4: a reduction by 2 still leaves twice the output each way.
    FakeDecoder decoder;
    decoder.setPicture(64, 64, [](int x, int y) { return Rgb{uint8_t(x * 4), uint8_t(y * 4), 0}; });
    settings = cells(4, 4);
    settings.outCols = 3;
    settings.outRows = 3;
    ASSERT_EQ(import({'F'}, &decoder), ImportResult::Ok);
    // Output is 12 x 12, so twice that is 24. Halving 64 leaves 32, which is enough; a reduction
    // by 4 would leave 16.
    EXPECT_EQ(decoder.lastLimits.maxReduction, 2);
    EXPECT_GT(decoder.lastLimits.maxBytes, 0);

    // The reduced picture: the same colours at half the size, cropped alike (8 of 64 is 4 of 32).
    decoder.setPicture(32, 32, [](int x, int y) { return Rgb{uint8_t(x * 8), uint8_t(y * 8), 0}; });
    // Has to follow setPicture, which has just set the size to 32. The probe must still report 64
    // while the rows are those of the reduced picture.
    decoder.width = decoder.height = 64;   // as probed
    decoder.reduceBy = 2;
    // Crops are given in pixels of the full picture, and the import has to divide them by the
    // reduction that the decoder reports.
    settings.cropLeft = 8;
    ASSERT_EQ(import({'F'}, &decoder), ImportResult::Ok);
    ASSERT_EQ(image.width, 12);
    ASSERT_EQ(image.height, 12);
    // 28 reduced columns over 12: the first output column averages columns 4, 5 and a third of 6
    // (red about 37) and rows 0, 1 and two thirds of 2 (green about 7), so Y is about 15; a crop
    // left unreduced would start at column 8 and give about 25.
    EXPECT_NEAR(Y(0, 0), 15, 1.5);

    // The decoder's claim is checked against the limit it was given: with at most 2 allowed, rows
    // reduced by 4 count as a failed decode.
    decoder.reduceBy = 4;   // more than was allowed
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::DecodeFailed);
    // A side that follows the picture is never reduced.
    settings.outRows = 0;
    // Back to unreduced rows, as the limit checked below is now 1 and a reduction left at 4 would
    // fail the import.
    decoder.reduceBy = 1;
    decoder.setPicture(64, 64, solid({1, 2, 3}));
    ASSERT_EQ(import({'F'}, &decoder), ImportResult::Ok);
    EXPECT_EQ(decoder.lastLimits.maxReduction, 1);
}

TEST_F(Import, NothingIsDecodedForAnImportThatCannotBe)
{
    FakeDecoder decoder;
    decoder.setPicture(4097, 24, solid({1, 2, 3}));
    // The output follows the picture and is too wide; then too few cells down.
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::NoMemory);
    // 12 rows hold a single cell of 8, fewer than the three needed.
    decoder.setPicture(40, 12, solid({1, 2, 3}));
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::TooFewCells);
    // Both refusals rest on the probed size alone, so the cost of decoding is never paid for them.
    EXPECT_EQ(decoder.decodes, 0);
    settings.outCols = 40;   // a size in cells: the wide picture is scaled down and decoded
    decoder.setPicture(4097, 24, solid({1, 2, 3}));
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::Ok);
    EXPECT_EQ(decoder.decodes, 1);
}

TEST_F(Import, DecodeFailuresLeaveThePreviousPicture)
{
    ASSERT_EQ(import(pgm(32, 24, [](int, int) { return uint8_t(77); })), ImportResult::Ok);
    FakeDecoder decoder;
    decoder.setPicture(40, 40, solid({1, 2, 3}));

    decoder.status = DecodeStatus::NoMemory;
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::NoMemory);
    decoder.status = DecodeStatus::Failed;
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::DecodeFailed);

    EXPECT_EQ(image.picture, nullptr);
    EXPECT_EQ(image.valid, 1);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(Y(31, 23), 77);
    // Still the one from the first import: a failed decode is noticed before a grid is asked for,
    // so the record and the image keep their contents.
    EXPECT_EQ(record.starts, 1) << "no failed decode reached the statistics";
    EXPECT_EQ(record.finishes, 1);
    EXPECT_EQ(record.cols, 4);

    // Rows stream from the decoder: one that cannot be had fails the import part way.
    decoder.status = DecodeStatus::Ok;
    // 40 rows are five whole cells, so none is surplus and the row with index 39, the top one of
    // the picture, is needed.
    decoder.delivered = 39;
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::DecodeFailed);
    // Unlike the failed decodes above, this failure comes after rows have been written over the
    // old picture, which therefore cannot be kept as valid.
    EXPECT_EQ(image.valid, 0);
    decoder.delivered = -1;
    // A row of 40 pixels is 120 bytes without padding, so the four bytes removed belong to pixels
    // and the last row cannot be given.
    decoder.rows.resize(decoder.rows.size() - 4);   // claims every row, holds less
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::DecodeFailed);
    // Neither broken stream reached finish, so the statistics are never told that a partial
    // picture is complete.
    EXPECT_EQ(record.finishes, 1);
}

TEST_F(Import, ADecoderThatRunsOutOfMemoryIsNoMemory)
{
    // Inherits the probe, so the picture is recognised and sized as usual and only the decode
    // throws. The import must turn the exception into a result and not let it pass to the caller.
    struct Throwing : FakeDecoder {
        DecodeStatus decode(PictureFile&, int, int, const DecodeLimits&, std::unique_ptr<DecodedRows>&) override
        {
            throw std::bad_alloc();
        }
    } decoder;
    // Three cells each way, enough to pass the size checks; otherwise the import would be refused
    // before the decode that throws. No rows are needed.
    decoder.width = decoder.height = 24;
    EXPECT_EQ(import({'F'}, &decoder), ImportResult::NoMemory);
}

} // namespace
