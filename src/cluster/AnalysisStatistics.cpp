/*
 * Gathers the first-pass statistics row by row into the analysis it was given. start sizes and
 * empties the grid and must succeed before takeRow, which adds each row to one line of cells and
 * to the whole; finish then marks the first pass done.
 */
#include "cluster/AnalysisData.h"
#include "cluster/CellSums.h"

bool AnalysisStatistics::start(int cols, int rows, int cellW, int cellH, bool grey)
{
    if (!analysis_.Allocate(cols, rows, cellW, cellH))
        return false;
    analysis_.ResetStatistics();
    grey_ = grey;
    // A grey picture has no chroma anywhere.
    if (grey)
        analysis_.whole.chroma.min = 0;
    return true;
}

void AnalysisStatistics::takeRow(const ImportedRow& row)
{
    RegionStats& whole = analysis_.whole;
    const int cellW = analysis_.cellW;
    CellStats* cell = &analysis_.cell(0, row.y / analysis_.cellH);
    SquareTotals totals = squareTotalsOf(whole);
    // Pixels right of the last full cell are left out: with width 35 and cellW 8, x stops at 24.
    for (int x = 0; x + cellW <= row.width; x += cellW, ++cell) {
        CellSums sums;
        if (grey_) {
            sumPixels(row.luma + x, row.u + x, row.v + x, 0, cellW, 1, StoredLuma{}, LumaOnly{}, sums, totals);
            cell->chroma.min = 0;
            cell->chroma.max = 0;
        } else {
            sumPixels(row.luma + x, row.u + x, row.v + x, 0, cellW, 1, StoredLuma{}, GivenChroma{row.chroma + x},
                      sums, totals);
        }
        addSums(*cell, sums);
        addSums(whole, sums, !grey_);
    }
    storeSquareTotals(whole, totals);
}

void AnalysisStatistics::finish() { analysis_.state = AnalysisFirstPass; }
