#include "image/PictureFit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinCells = 3;   // the import's smallest grid each way

} // namespace

FitPlan planFit(const ImportSettings& settings, int width, int height)
{
    FitPlan plan;
    plan.settings = settings;
    ImportSettings& s = plan.settings;
    if (settings.fit == PictureFit::Stretch || settings.outCols <= 0 || settings.outRows <= 0 || width < 1 ||
        height < 1 || settings.cellWidth < 1 || settings.cellHeight < 1 || !(settings.outPixel > 0) ||
        settings.outCols < kMinCells || settings.outRows < kMinCells)
        return plan;
    const auto kept = [](int side, int before, int after) {
        return std::max(side - std::max(before, 0) - std::max(after, 0), 1);
    };
    const double shownW = double(kept(width, s.cropLeft, s.cropRight));
    const double shownH = double(kept(height, s.cropTop, s.cropBottom));
    const double picture = shownW / shownH;
    const double output = double(s.outCols) * s.cellWidth * s.outPixel / (double(s.outRows) * s.cellHeight);
    if (settings.fit == PictureFit::Crop) {
        // The excess of the longer side goes, half from each end.
        if (picture > output) {
            const int excess = int(shownW - std::lround(shownH * output));
            s.cropLeft = std::max(s.cropLeft, 0) + excess / 2;
            s.cropRight = std::max(s.cropRight, 0) + excess - excess / 2;
        } else {
            const int excess = int(shownH - std::lround(shownW / output));
            s.cropTop = std::max(s.cropTop, 0) + excess / 2;
            s.cropBottom = std::max(s.cropBottom, 0) + excess - excess / 2;
        }
        return plan;
    }
    // Pad: the whole picture on the largest grid inside the output of its proportions.
    const double cellShape = s.cellWidth * s.outPixel / s.cellHeight;   // a cell's width / height shown
    const int cols = int(std::clamp<long>(std::lround(s.outRows * picture / cellShape), kMinCells, s.outCols));
    const int rows = int(std::clamp<long>(std::lround(s.outCols * cellShape / picture), kMinCells, s.outRows));
    const bool wide = picture > output;
    plan.outCols = s.outCols;
    plan.outRows = s.outRows;
    s.outCols = wide ? s.outCols : std::min(cols, s.outCols);
    s.outRows = wide ? std::min(rows, s.outRows) : s.outRows;
    plan.padLeft = (plan.outCols - s.outCols) / 2;
    plan.padTop = (plan.outRows - s.outRows) / 2;
    return plan;
}
