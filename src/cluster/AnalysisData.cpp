/*
 * Gathers brightness and colour statistics of a YUV image over a grid of cells, and over its rows,
 * columns, nine novettes and the whole image. Reanalyse sizes the grid and makes the first pass,
 * filling cell and whole-image sums through AnalyseCell; Finish then builds the other regions from
 * the cells and sweeps the pixels again for squared deviations from each mean. The state field
 * moves from AnalysisEmpty to AnalysisFirstPass to AnalysisComplete, and Finish does nothing
 * unless the first pass has just been made. The regions point into one cell array, which belongs
 * to the whole region.
 */
#include "cluster/AnalysisData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "cluster/CellSums.h"
#include "image/YuvImage.h"

namespace {

// 1.8·sqrt(U² + V²) for every U² + V² a pixel can have (at most 2·128²), so the second pass
// does no square roots per pixel.
struct ChromaTerms {
    // The largest index is reached at U = V = -128: 16384 + 16384 = 32768, hence the extra entry.
    static constexpr int kSize = 2 * 128 * 128 + 1;
    float value[kSize];
    ChromaTerms()
    {
        for (int k = kSize - 1; k >= 0; --k)
            value[k] = 1.8f * std::sqrt(float(k));
    }
};

// The table is built on the first call and shared by later ones.
const float* chromaTerms()
{
    static const ChromaTerms terms;
    return terms.value;
}

// Widths of the three bands a side of the grid is cut into for the novettes.
void bandSizes(int n, int out[3])
{
    // The remainder is spread symmetrically: 9 gives 3, 3, 3; 10 gives 3, 4, 3; 11 gives 4, 3, 4.
    // The widths add up to n. A side below 3 would give an empty band (2 gives 1, 0, 1), and the
    // mean of its novette would divide by zero.
    const int b = n / 3;
    out[0] = out[1] = out[2] = b;
    if (n % 3 == 1) {
        out[1] += 1;
    } else if (n % 3 == 2) {
        out[0] += 1;
        out[2] += 1;
    }
}

// The range starts inverted, so the first value merged in replaces both min and max.
void resetChannel(ChannelStats& c)
{
    c.min = 32767;
    c.max = -32768;
    c.sum = 0;
    c.sumSquares = 0;
    c.deviation = 0;
}

// The empty range is passed in because the channels differ in signedness: 255 and 0 for unsigned
// bytes, 127 and -128 for signed ones.
template <typename Byte, typename Sum>
void resetCellChannel(CellChannel<Byte, Sum>& c, Byte emptyMin, Byte emptyMax)
{
    c.min = emptyMin;
    c.max = emptyMax;
    c.sum = 0;
    c.sumSquares = 0;
    c.deviation = 0;
}

// Sums of squares are added in single precision, so the order in which cells are merged can change
// the last bits of a region's total.
template <typename Byte, typename Sum>
void addCellChannel(ChannelStats& r, const CellChannel<Byte, Sum>& c)
{
    if (c.min < r.min)
        r.min = c.min;
    if (c.max > r.max)
        r.max = c.max;
    r.sum += c.sum;
    r.sumSquares += float(c.sumSquares);
}

// Deviations are left out because they cannot be added: each cell's are measured from its own
// mean, not the region's. Finish computes the region's from the pixels.
void addCell(RegionStats& r, const CellStats& c)
{
    addCellChannel(r.y, c.y);
    addCellChannel(r.chroma, c.chroma);
    addCellChannel(r.u, c.u);
    addCellChannel(r.v, c.v);
    r.colouredPixels += c.colouredPixels;
}

template <typename Byte, typename Sum>
ChannelStats widen(const CellChannel<Byte, Sum>& c)
{
    ChannelStats r;
    r.min = c.min;
    r.max = c.max;
    r.sum = c.sum;
    r.sumSquares = float(c.sumSquares);
    r.deviation = c.deviation;
    return r;
}

// Sets cellCount to 0 for each region; Allocate then raises it for the whole region alone. A
// nonzero count is what marks the owner of the cell array.
void setRect(RegionStats& r, CellStats* cells, int firstCol, int firstRow, int width, int height)
{
    r.cells = cells;
    r.firstCol = int16_t(firstCol);
    r.firstRow = int16_t(firstRow);
    r.width = int16_t(width);
    r.height = int16_t(height);
    r.cellCount = 0;
}

// Means of Y, U, V and chroma over the pixels of a cell or region, and the running sums of
// squared deviations from them.
struct Means {
    float y, u, v, c;
};

struct Deviations {
    float y, u, v, c;
};

// pixels must not be 0. The sums become float before the division, so means keep their fraction.
template <typename Stats>
Means meansOf(const Stats& s, int pixels)
{
    const float n = float(pixels);
    return Means{float(s.y.sum) / n, float(s.u.sum) / n, float(s.v.sum) / n, float(s.chroma.sum) / n};
}

template <typename Stats>
Deviations loadDeviations(const Stats& s)
{
    return Deviations{s.y.deviation, s.u.deviation, s.v.deviation, s.chroma.deviation};
}

template <typename Stats>
void storeDeviations(Stats& s, const Deviations& d)
{
    s.y.deviation = d.y;
    s.u.deviation = d.u;
    s.v.deviation = d.v;
    s.chroma.deviation = d.c;
}

// Adds one pixel's squared distance from the means. The totals are not divided by the pixel count,
// here or in Finish.
inline void accumulate(Deviations& a, const Means& m, float y, float u, float v, float c)
{
    float d = y - m.y;
    a.y += d * d;
    d = u - m.u;
    a.u += d * d;
    d = v - m.v;
    a.v += d * d;
    d = c - m.c;
    a.c += d * d;
}

} // namespace

// Leaves colourCounts as they are; Allocate and ClearColourCounts zero them.
void CellStats::reset()
{
    resetCellChannel<uint8_t, uint16_t>(y, 255, 0);
    resetCellChannel<uint8_t, uint16_t>(chroma, 255, 0);
    dcEnergy = 0;
    colouredPixels = 0;
    totalEnergy = 0;
    resetCellChannel<int8_t, int16_t>(u, 127, -128);
    resetCellChannel<int8_t, int16_t>(v, 127, -128);
    cluster = 0;
    flags = 0;
    std::memset(colours, 255, sizeof colours);
}

// Clears the figures, colourCounts included, but keeps the rectangle and the cell pointer, so a
// region can be refilled in place.
void RegionStats::resetStatistics()
{
    resetChannel(y);
    resetChannel(chroma);
    dcEnergy = 0;
    colouredPixels = 0;
    totalEnergy = 0;
    resetChannel(u);
    resetChannel(v);
    std::memset(colourCounts, 0, sizeof colourCounts);
}

CAnalysisData::CAnalysisData() : whole{}, novettes{}
{
    ResetStatistics();
}

// Only the whole region frees the cells; the rows, columns and novettes hold the same pointer.
CAnalysisData::~CAnalysisData()
{
    if (whole.cellCount != 0)
        delete[] whole.cells;
    delete[] rowRegions;
    delete[] colRegions;
}

void CAnalysisData::Release()
{
    if (whole.cellCount != 0)
        delete[] whole.cells;
    delete[] rowRegions;
    delete[] colRegions;
    rowRegions = nullptr;
    colRegions = nullptr;
    // The sizes must drop to 0 before ResetStatistics runs, as its loops would otherwise walk the
    // arrays just deleted.
    setRect(whole, nullptr, 0, 0, 0, 0);
    for (RegionStats& n : novettes)
        setRect(n, nullptr, 0, 0, 0, 0);
    cellW = 0;
    cellH = 0;
    ResetStatistics();
}

// Keeps the grid and its memory. On an object without a grid the sizes are 0, so no array is
// touched.
void CAnalysisData::ResetStatistics()
{
    whole.resetStatistics();
    for (int r = whole.height - 1; r >= 0; --r)
        rowRegions[r].resetStatistics();
    for (int c = whole.width - 1; c >= 0; --c)
        colRegions[c].resetStatistics();
    for (RegionStats& n : novettes)
        n.resetStatistics();
    for (int i = whole.cellCount - 1; i >= 0; --i)
        whole.cells[i].reset();
    state = AnalysisEmpty;
}

// Gives an empty grid of the asked size, reusing the memory when the geometry is unchanged.
// Otherwise the old grid is released before the new size is checked, so after false the object is
// empty and the former analysis is gone.
bool CAnalysisData::Allocate(int cols, int rows, int cellW_, int cellH_)
{
    if (whole.cellCount != 0 && cols == whole.width && rows == whole.height && cellW_ == cellW &&
        cellH_ == cellH) {
        ResetStatistics();
        return true;
    }
    Release();

    // Computed in 64 bits so that large sides cannot overflow before they are checked. The last
    // product in the test is reached only when both factors are within their limits.
    const int64_t cells = int64_t(cols) * rows;
    const int64_t cellPixels = int64_t(cellW_) * cellH_;
    if (cols < kMinGrid || rows < kMinGrid || cols > kMaxGridSide || rows > kMaxGridSide || cells > kMaxCells ||
        cellW_ < 1 || cellH_ < 1 || cellPixels > kMaxCellPixels || cells * cellPixels > kMaxPixels)
        return false;

    CellStats* cellArray = new (std::nothrow) CellStats[size_t(cells)];
    RegionStats* rowArray = new (std::nothrow) RegionStats[size_t(rows)];
    RegionStats* colArray = new (std::nothrow) RegionStats[size_t(cols)];
    // Any of the three may have failed; delete[] on a null pointer does nothing, so one branch
    // covers all cases.
    if (!cellArray || !rowArray || !colArray) {
        delete[] cellArray;
        delete[] rowArray;
        delete[] colArray;
        return false;
    }
    for (int i = int(cells) - 1; i >= 0; --i) {
        cellArray[i].reset();
        // Needed because reset does not touch colourCounts and new leaves them unset for a plain
        // struct.
        std::memset(cellArray[i].colourCounts, 0, sizeof cellArray[i].colourCounts);
    }

    setRect(whole, cellArray, 0, 0, cols, rows);
    // The count is narrowed to 16 bits, so kMaxCells must not be raised above 65535.
    whole.cellCount = uint16_t(cells);
    whole.resetStatistics();
    rowRegions = rowArray;
    colRegions = colArray;
    for (int r = rows - 1; r >= 0; --r) {
        setRect(rowRegions[r], cellArray, 0, r, cols, 1);
        rowRegions[r].resetStatistics();
    }
    for (int c = cols - 1; c >= 0; --c) {
        setRect(colRegions[c], cellArray, c, 0, 1, rows);
        colRegions[c].resetStatistics();
    }
    int colBands[3], rowBands[3];
    bandSizes(cols, colBands);
    bandSizes(rows, rowBands);
    // The step adds band i to top before i advances. A 40 x 25 grid has bands 13, 14, 13 and 8, 9,
    // 8, so the middle novette, index 4, starts at column 13, row 8 and is 14 x 9 cells.
    for (int i = 0, top = 0; i < 3; top += rowBands[i], ++i) {
        for (int j = 0, left = 0; j < 3; left += colBands[j], ++j) {
            RegionStats& n = novettes[i * 3 + j];
            setRect(n, cellArray, left, top, colBands[j], rowBands[i]);
            n.resetStatistics();
        }
    }
    cellW = cellW_;
    cellH = cellH_;
    state = AnalysisEmpty;
    return true;
}

// Makes a deep copy into this object's own arrays. If the other object has no grid, or memory runs
// out, this one ends up empty.
void CAnalysisData::CopyFrom(const CAnalysisData& other)
{
    if (&other == this)
        return;
    // Set before anything can fail, so an early return never leaves old results marked as usable.
    state = AnalysisEmpty;
    if (whole.cellCount == 0 || other.whole.width != whole.width || other.whole.height != whole.height ||
        other.cellW != cellW || other.cellH != cellH) {
        if (!Allocate(other.whole.width, other.whole.height, other.cellW, other.cellH))
            return;
    }
    if (other.state != AnalysisEmpty) {
        // A byte copy, so CellStats must stay free of pointers it owns and of members that need a
        // copy constructor.
        std::memcpy(static_cast<void*>(whole.cells), other.whole.cells, sizeof(CellStats) * whole.cellCount);
        // The assignment also overwrites cells and cellCount, so both are put back. Otherwise the
        // two objects would point at one cell array and both would delete it.
        auto copyRegion = [](RegionStats& to, const RegionStats& from) {
            CellStats* const cells = to.cells;
            const uint16_t count = to.cellCount;
            to = from;
            to.cells = cells;
            to.cellCount = count;
        };
        copyRegion(whole, other.whole);
        for (int r = whole.height - 1; r >= 0; --r)
            copyRegion(rowRegions[r], other.rowRegions[r]);
        for (int c = whole.width - 1; c >= 0; --c)
            copyRegion(colRegions[c], other.colRegions[c]);
        for (int n = 8; n >= 0; --n)
            copyRegion(novettes[n], other.novettes[n]);
    }
    cellW = other.cellW;
    cellH = other.cellH;
    state = other.state;
}

// Returns 0 when done and 2 when the cell lies outside the grid or the image. The cell starts
// afresh, but the whole region only accumulates: a second call for the same cell would count its
// pixels there twice. Start from ResetStatistics or Allocate, as Reanalyse does.
int CAnalysisData::AnalyseCell(const CYuvImage& image, int col, int row)
{
    if (col < 0 || row < 0 || col >= whole.width || row >= whole.height)
        return 2;
    // The cell must lie inside the image.
    if (!image.yPlane || !image.uPlane || !image.vPlane || int64_t(col + 1) * cellW > image.width ||
        int64_t(row + 1) * cellH > image.height)
        return 2;

    CellStats& cs = whole.cells[col + whole.width * row];
    cs.reset();
    // The whole region's ranges and integer sums take the cell's at the end; its
    // single-precision sums of squares grow pixel by pixel.
    SquareTotals totals = squareTotalsOf(whole);
    CellSums sums;
    // Offset of the cell's top left pixel: with 8 x 8 cells in an image 320 wide, column 2, row 1
    // starts at 8 * 320 + 16 = 2576.
    const size_t first = size_t(row * cellH) * size_t(image.width) + size_t(col * cellW);
    sumPixels(image.yPlane + first, image.uPlane + first, image.vPlane + first, size_t(image.width), cellW, cellH,
              StoredLuma{}, ChromaOfPixel{}, sums, totals);
    addSums(whole, sums, true);
    storeSquareTotals(whole, totals);
    addSums(cs, sums);
    return 0;
}

// Returns 0 when done, 2 for an unusable image or a cell size that does not divide it exactly, and
// 1 when the grid cannot be allocated. After 2 the previous analysis is untouched; after 1 it is
// gone. An image of 320 x 200 with 8 x 8 cells gives a 40 x 25 grid.
int CAnalysisData::Reanalyse(const CYuvImage& image, int cellW_, int cellH_)
{
    if (!image.valid || !image.yPlane || !image.uPlane || !image.vPlane || image.width <= 0 || image.height <= 0 ||
        cellW_ <= 0 || cellH_ <= 0 || image.width % cellW_ != 0 || image.height % cellH_ != 0)
        return 2;
    if (!Allocate(image.width / cellW_, image.height / cellH_, cellW_, cellH_))
        return 1;
    // Runs from the last cell to the first. The whole region's single-precision sums of squares
    // depend on this order.
    for (int r = whole.height - 1; r >= 0; --r)
        for (int c = whole.width - 1; c >= 0; --c)
            AnalyseCell(image, c, r);
    state = AnalysisFirstPass;
    return 0;
}

// Second pass, to be given the image the first pass read: the means come from the stored sums, the
// pixels from the image, and only the size is compared. There is no return value; a call that
// could not run leaves state short of AnalysisComplete.
void CAnalysisData::Finish(const CYuvImage& image)
{
    if (state != AnalysisFirstPass || whole.cellCount == 0 || !whole.cells)
        return;
    const int cols = whole.width;
    const int rows = whole.height;
    const int width = cols * cellW;
    const int height = rows * cellH;
    if (!image.valid || !image.yPlane || !image.uPlane || !image.vPlane || image.width != width ||
        image.height != height)
        return;

    // Scratch for the means of the columns and of the cells of one row of cells.
    std::unique_ptr<Means[]> scratch(new (std::nothrow) Means[size_t(cols) * 2]);
    if (!scratch)
        return;
    Means* const colMeans = scratch.get();
    Means* const cellMeans = scratch.get() + cols;

    // Region sums from the cell sums; the whole region keeps its own first-pass sums.
    for (int r = rows - 1; r >= 0; --r)
        rowRegions[r].resetStatistics();
    for (int c = cols - 1; c >= 0; --c)
        colRegions[c].resetStatistics();
    for (RegionStats& n : novettes)
        n.resetStatistics();
    int colBand[3], rowBand[3];
    for (int j = 0; j < 3; ++j) {
        // Ends are exclusive: 40 columns give 13, 27, 40 and 25 rows give 8, 17, 25. The cell at
        // column 30, row 10 therefore falls in bands 2 and 1, which is novette 1 * 3 + 2 = 5.
        colBand[j] = novettes[j].firstCol + novettes[j].width;   // end of band j
        rowBand[j] = novettes[j * 3].firstRow + novettes[j * 3].height;
    }
    for (int r = rows - 1; r >= 0; --r) {
        const int bandRow = r < rowBand[0] ? 0 : r < rowBand[1] ? 1 : 2;
        for (int c = cols - 1; c >= 0; --c) {
            const CellStats& cs = whole.cells[c + cols * r];
            const int bandCol = c < colBand[0] ? 0 : c < colBand[1] ? 1 : 2;
            addCell(rowRegions[r], cs);
            addCell(colRegions[c], cs);
            addCell(novettes[bandRow * 3 + bandCol], cs);
        }
    }

    // Squared deviations of every pixel from the means of its cell, row, column, novette and
    // of the whole image, in one sweep over the image in row-major order (which is also the
    // row-major order inside each of those rectangles).
    const int cellPixels = cellW * cellH;
    // Each divisor is the region's pixel count: with 8 x 8 cells and 25 rows, a column has 64 * 25
    // = 1600 pixels.
    for (int c = cols - 1; c >= 0; --c)
        colMeans[c] = meansOf(colRegions[c], cellPixels * rows);
    Means novMeans[9];
    for (int n = 8; n >= 0; --n)
        novMeans[n] = meansOf(novettes[n], cellPixels * novettes[n].width * novettes[n].height);
    const Means wholeMeans = meansOf(whole, cellPixels * cols * rows);
    Deviations wholeDev{0, 0, 0, 0};
    const float* const terms = chromaTerms();

    for (int r = 0; r < rows; ++r) {
        CellStats* const rowCells = whole.cells + size_t(cols) * size_t(r);
        for (int c = cols - 1; c >= 0; --c) {
            cellMeans[c] = meansOf(rowCells[c], cellPixels);
            // The pixel loop loads and adds to these totals on each image line, so they have to
            // start from zero.
            storeDeviations(rowCells[c], Deviations{0, 0, 0, 0});
        }
        const Means rowMeans = meansOf(rowRegions[r], cellPixels * cols);
        Deviations rowDev{0, 0, 0, 0};
        const int bandRow = r < rowBand[0] ? 0 : r < rowBand[1] ? 1 : 2;

        for (int py = r * cellH; py < (r + 1) * cellH; ++py) {
            const size_t lineStart = size_t(py) * size_t(width);
            const uint8_t* const yLine = image.yPlane + lineStart;
            const int8_t* const uLine = image.uPlane + lineStart;
            const int8_t* const vLine = image.vPlane + lineStart;
            int c = 0;
            // c is not reset between bands: each band goes on at the column where the last one
            // ended, and the third ends at cols.
            for (int j = 0; j < 3; ++j) {
                RegionStats& nov = novettes[bandRow * 3 + j];
                const Means& nm = novMeans[bandRow * 3 + j];
                Deviations novDev = loadDeviations(nov);
                for (; c < colBand[j]; ++c) {
                    CellStats& cs = rowCells[c];
                    const Means& cm = cellMeans[c];
                    const Means& km = colMeans[c];
                    // A cell's pixels are spread over cellH image lines, so its totals, like the
                    // column's and the novette's, are stored and loaded again from line to line.
                    // Those of the row and the whole image stay in locals until complete.
                    Deviations cellDev = loadDeviations(cs);
                    Deviations colDev = loadDeviations(colRegions[c]);
                    const int x0 = c * cellW;
                    for (int x = x0; x < x0 + cellW; ++x) {
                        const int U = uLine[x];
                        const int V = vLine[x];
                        const float fy = float(yLine[x]);
                        const float fu = float(U);
                        const float fv = float(V);
                        // U = 3, V = 4 looks up entry 25, which is 1.8 * 5 = 9.
                        const float fc = terms[U * U + V * V];
                        accumulate(cellDev, cm, fy, fu, fv, fc);
                        accumulate(rowDev, rowMeans, fy, fu, fv, fc);
                        accumulate(colDev, km, fy, fu, fv, fc);
                        accumulate(novDev, nm, fy, fu, fv, fc);
                        accumulate(wholeDev, wholeMeans, fy, fu, fv, fc);
                    }
                    storeDeviations(cs, cellDev);
                    storeDeviations(colRegions[c], colDev);
                }
                storeDeviations(nov, novDev);
            }
        }
        storeDeviations(rowRegions[r], rowDev);
    }
    storeDeviations(whole, wholeDev);
    state = AnalysisComplete;
}

// Presents one cell as a 1 x 1 region, so code written for regions can read it. The result is a
// copy with no cell pointer, and an index out of range gives an empty region of width 0.
RegionStats CAnalysisData::CellAsRegion(int index) const
{
    RegionStats r{};
    r.resetStatistics();
    setRect(r, nullptr, 0, 0, 0, 0);
    if (index < 0 || index >= whole.cellCount)
        return r;
    const CellStats& cs = whole.cells[index];
    r.y = widen(cs.y);
    r.chroma = widen(cs.chroma);
    r.u = widen(cs.u);
    r.v = widen(cs.v);
    r.dcEnergy = cs.dcEnergy;
    r.colouredPixels = cs.colouredPixels;
    r.totalEnergy = cs.totalEnergy;
    // Cells are numbered row by row: in a grid 40 wide, index 45 is column 5, row 1. The width
    // cannot be 0 here, since an empty grid has already returned.
    r.firstCol = int16_t(index % whole.width);
    r.firstRow = int16_t(index / whole.width);
    r.width = 1;
    r.height = 1;
    for (int k = 15; k >= 0; --k)
        r.colourCounts[k] = cs.colourCounts[k];
    return r;
}

// Zeroes the colour counts of the cells and of the regions alike, leaving the other statistics and
// state as they are, so colours can be counted again without a new analysis.
void CAnalysisData::ClearColourCounts()
{
    for (int i = whole.cellCount - 1; i >= 0; --i)
        std::memset(whole.cells[i].colourCounts, 0, sizeof whole.cells[i].colourCounts);
    for (int r = whole.height - 1; r >= 0; --r)
        std::memset(rowRegions[r].colourCounts, 0, sizeof rowRegions[r].colourCounts);
    for (int c = whole.width - 1; c >= 0; --c)
        std::memset(colRegions[c].colourCounts, 0, sizeof colRegions[c].colourCounts);
    for (RegionStats& n : novettes)
        std::memset(n.colourCounts, 0, sizeof n.colourCounts);
    std::memset(whole.colourCounts, 0, sizeof whole.colourCounts);
}
