#include "workspace/CropResizePanel.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

#include "palette/NumberText.h"

namespace {

constexpr int kBoxes[] = {cropctl::Left, cropctl::Top, cropctl::X, cropctl::Y, cropctl::Ratio, cropctl::Right,
                          cropctl::Bottom};

int32_t toInt32(long long v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// The size shown in the units; "" for none.
std::string sizeText(int32_t cells, int cellSize, SizeUnits units)
{
    if (cells <= 0)
        return std::string();
    return std::to_string(units == SizeUnits::Pixels ? int64_t(cells) * cellSize : int64_t(cells));
}

} // namespace

int32_t cellsFromTyped(long long typed, SizeUnits units, int cellSize)
{
    if (typed <= 0)
        return 0;
    const int64_t v = toInt32(typed);
    if (units == SizeUnits::Cells || cellSize <= 1)
        return int32_t(v);
    return int32_t((v + cellSize - 1) / cellSize);
}

std::string sizeRatioText(const ImportSettings& s)
{
    if (s.outCols <= 0 || s.outRows <= 0)
        return std::string();
    // In floating point: a whole-number quotient would make 320 x 200 read 1.
    const double ratio = double(s.outCols) * s.cellWidth / (double(s.outRows) * s.cellHeight) * s.outPixel;
    char text[64];
    std::snprintf(text, sizeof text, "%2.2f", ratio);
    return text;
}

CropResizePanel::CropResizePanel(const ImportSettings& settings, PanelSink sink)
    : settings_(settings), sink_(std::move(sink))
{
}

int CropResizePanel::textIndex(int id) const
{
    for (int i = 0; i < int(std::size(kBoxes)); ++i)
        if (kBoxes[i] == id)
            return i;
    return -1;
}

const std::string& CropResizePanel::text(int id) const
{
    static const std::string none;
    const int i = textIndex(id);
    return i < 0 ? none : texts_[i];
}

void CropResizePanel::writeBox(int id, const std::string& text)
{
    updating_ = true;
    texts_[textIndex(id)] = text;
    sink_.tellChanged(id);
    updating_ = false;
}

void CropResizePanel::showSize()
{
    writeBox(cropctl::X, sizeText(settings_.outCols, settings_.cellWidth, units_));
    writeBox(cropctl::Y, sizeText(settings_.outRows, settings_.cellHeight, units_));
}

void CropResizePanel::open()
{
    writeBox(cropctl::Left, std::to_string(settings_.cropLeft));
    writeBox(cropctl::Right, std::to_string(settings_.cropRight));
    writeBox(cropctl::Top, std::to_string(settings_.cropTop));
    writeBox(cropctl::Bottom, std::to_string(settings_.cropBottom));
    units_ = SizeUnits::Pixels;
    sink_.tellChanged(cropctl::Units);
    showSize();
    writeBox(cropctl::Ratio, sizeRatioText(settings_));
}

void CropResizePanel::boxChanged(int id, const std::string& text)
{
    const int i = textIndex(id);
    if (updating_ || i < 0 || id == cropctl::Ratio)
        return;
    texts_[i] = text;
    const long long v = readLongPrefix(text);
    switch (id) {
    case cropctl::X:
    case cropctl::Y: {
        const bool across = id == cropctl::X;
        (across ? settings_.outCols : settings_.outRows) =
            cellsFromTyped(v, units_, across ? settings_.cellWidth : settings_.cellHeight);
        writeBox(cropctl::Ratio, sizeRatioText(settings_));
        break;
    }
    case cropctl::Left: settings_.cropLeft = v < 0 ? 0 : toInt32(v); break;
    case cropctl::Right: settings_.cropRight = v < 0 ? 0 : toInt32(v); break;
    case cropctl::Top: settings_.cropTop = v < 0 ? 0 : toInt32(v); break;
    case cropctl::Bottom: settings_.cropBottom = v < 0 ? 0 : toInt32(v); break;
    }
}

void CropResizePanel::boxLeft(int id)
{
    if (id == cropctl::X || id == cropctl::Y)
        showSize();
}

void CropResizePanel::unitsChosen(SizeUnits units)
{
    units_ = units;
    sink_.tellChanged(cropctl::Units);
    showSize();
}
