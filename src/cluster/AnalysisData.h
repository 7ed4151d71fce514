#pragma once
// Cell grid of an image with per-cell and per-region statistics, gathered in two passes.

#include <cstdint>

#include "image/CellStatisticsSink.h"

class CYuvImage;

// Statistics of one quantity over one cell. Unsigned for Y and chroma, signed for U and V.
template <typename Byte, typename Sum>
struct CellChannel {
    Byte min;
    Byte max;
    Sum sum;
    int32_t sumSquares;
    float deviation;
};
using CellChannelU = CellChannel<uint8_t, uint16_t>;
using CellChannelS = CellChannel<int8_t, int16_t>;

struct CellStats {
    CellChannelU y;
    CellChannelU chroma;
    float dcEnergy;
    int32_t colouredPixels;
    float totalEnergy;
    CellChannelS u;
    CellChannelS v;
    uint16_t cluster;
    uint16_t flags;
    uint8_t colours[4];
    uint8_t colourCounts[16];

    void reset();   // empty record; colourCounts untouched
};

struct ChannelStats {
    int16_t min;
    int16_t max;
    int32_t sum;
    float sumSquares;
    float deviation;
};

struct RegionStats {
    ChannelStats y;
    ChannelStats chroma;
    float dcEnergy;
    int32_t colouredPixels;
    float totalEnergy;
    ChannelStats u;
    ChannelStats v;
    CellStats* cells;
    int16_t firstCol;
    int16_t firstRow;
    int16_t width;
    int16_t height;
    uint16_t cellCount;
    int32_t colourCounts[16];

    void resetStatistics();   // channels, energies, counts and colourCounts back to empty
};

// How far an analysis has come.
enum AnalysisState : int32_t {
    AnalysisEmpty = 0,
    AnalysisFirstPass = 1,
    AnalysisComplete = 2,
    AnalysisColourLimited = 4,   // complete, and every cell holds its chip colours
};

// Bits of a cluster's flags; a cell that joins a cluster takes the cluster's flag word, so a
// cell's flags carry the same bits.
namespace clusterflag {
constexpr uint16_t Member = 1;         // the cluster has members; the cell is one of them
constexpr uint16_t OldCharacter = 2;   // a character of the old font (its index from bit 6)
constexpr uint16_t Shown = 8;          // marked in the work picture
constexpr uint16_t KeptOnLeaving = 0x3C;   // what stays of a cell's flags when it leaves
} // namespace clusterflag

class CAnalysisData {
public:
    static constexpr int kMinGrid = 3;
    static constexpr int kMaxCells = 65000;
    static constexpr int kMaxGridSide = 4096;
    static constexpr int kMaxCellPixels = 256;
    static constexpr int64_t kMaxPixels = 8000000;

    CAnalysisData();
    CAnalysisData(const CAnalysisData&) = delete;
    CAnalysisData& operator=(const CAnalysisData&) = delete;
    virtual ~CAnalysisData();

    bool Allocate(int cols, int rows, int cellW, int cellH);
    void ResetStatistics();
    void Release();
    void CopyFrom(const CAnalysisData& other);
    int AnalyseCell(const CYuvImage& image, int col, int row);
    int Reanalyse(const CYuvImage& image, int cellW, int cellH);
    void Finish(const CYuvImage& image);
    RegionStats CellAsRegion(int cell) const;
    void ClearColourCounts();
    // The data no longer describes its image; the cells stay allocated.
    void Invalidate() { state = AnalysisEmpty; }
    // A colour limit wrote every cell's chip colours into complete data.
    void MarkColourLimited() { state = AnalysisColourLimited; }

    int cols() const { return whole.width; }
    int rows() const { return whole.height; }
    int cellCount() const { return whole.cellCount; }
    CellStats& cell(int index) { return whole.cells[index]; }
    const CellStats& cell(int index) const { return whole.cells[index]; }
    CellStats& cell(int col, int row) { return whole.cells[col + whole.width * row]; }
    const CellStats& cell(int col, int row) const { return whole.cells[col + whole.width * row]; }

    RegionStats whole;
    RegionStats* rowRegions = nullptr;
    RegionStats* colRegions = nullptr;
    RegionStats novettes[9];
    int32_t cellW = 0;
    int32_t cellH = 0;
    int32_t state = AnalysisEmpty;   // an AnalysisState
};

// A cell of the grid.
struct CellPosition {
    int col = 0;
    int row = 0;
};

// The cell whose sums and deviations lie nearest a target given as sums over a cell, using only
// the channels asked for; (0, 0) when no cell scores below 1e20.
CellPosition FindNearestCell(const CAnalysisData& analysis, float targetY, float targetU, float targetV, bool useY,
                             bool useU, bool useV);

// The import's first pass of the statistics, into an analysis data object (state 1 when every
// row has come).
class AnalysisStatistics final : public CellStatisticsSink {
public:
    explicit AnalysisStatistics(CAnalysisData& analysis) : analysis_(analysis) {}

    bool start(int cols, int rows, int cellW, int cellH, bool grey) override;
    void takeRow(const ImportedRow& row) override;
    void finish() override;

private:
    CAnalysisData& analysis_;
    bool grey_ = false;
};
