#pragma once
// The crop and size panel of "Advanced...": pixels cut from each edge before scaling, and the
// size of the imported image in cells, typed in cells or pixels. The rules that are not about
// widgets; every front end drives the panel through these operations.

#include <string>

#include "image/ImportSettings.h"
#include "workspace/PanelSink.h"

namespace cropctl {
enum Id : int {
    Left = 1138, Top = 1139, X = 1140, Y = 1141, Units = 1142, Ratio = 1143, Right = 1144, Bottom = 1145,
    Fit = 1146,
};
} // namespace cropctl

enum class SizeUnits : int { Pixels = 0, Cells = 1 };
// The "Units" items, by SizeUnits.
inline constexpr const char* kSizeUnitsItems[] = {"Pixels", "Cells"};
// The "Fit" items, by PictureFit.
inline constexpr const char* kFitItems[] = {"Stretch", "Crop", "Pad"};

// Cells from a count typed in units (pixels rounded up to whole cells); 0 for none. Never
// overflows: a count beyond 32 bits is taken as the largest one.
int32_t cellsFromTyped(long long typed, SizeUnits units, int cellSize);
// "%2.2f" of the width-to-height ratio of the output on the target display; "" without a size.
std::string sizeRatioText(const ImportSettings& settings);

class CropResizePanel {
public:
    CropResizePanel(const ImportSettings& settings, PanelSink sink);

    // Writes the crop boxes, selects "Pixels", fills "X", "Y" and the ratio.
    void open();
    // The person changed a box's text (digits only): a crop edge, or the size in the units.
    void boxChanged(int id, const std::string& text);
    // "X" or "Y" lost the focus: it shows the size again in the units.
    void boxLeft(int id);
    // A "Units" item was chosen.
    void unitsChosen(SizeUnits units);
    // A "Fit" item was chosen: how a picture of other proportions meets the size.
    void fitChosen(PictureFit fit) { settings_.fit = fit; }

    const ImportSettings& settings() const { return settings_; }
    SizeUnits units() const { return units_; }
    const std::string& text(int id) const;

private:
    void writeBox(int id, const std::string& text);
    void showSize();   // "X" and "Y" by the units
    int textIndex(int id) const;

    ImportSettings settings_;
    PanelSink sink_;
    SizeUnits units_ = SizeUnits::Pixels;
    std::string texts_[7];   // Left, Top, X, Y, Ratio, Right, Bottom
    bool updating_ = false;
};
