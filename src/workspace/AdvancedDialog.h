#pragma once
// "Advanced...": the container of the colour-filter and crop panels. It holds a copy of the
// import settings, hands a copy to each panel and, on OK, reads both back into one record.

#include <span>
#include <string>

#include "image/ImportSettings.h"
#include "workspace/ColorFilterPanel.h"
#include "workspace/CropResizePanel.h"

inline constexpr const char* kAdvancedCaption = "Dialog";
namespace advctl {
enum Id : int { Ok = 1, Cancel = 2, Anchor = 1001 };
} // namespace advctl

enum class AdvancedControlKind { Button, Static, Edit, DigitsEdit, ReadOnlyEdit, Slider, Combo };

// A control of the dialog, in ascending id order: its group box and label as the panels show
// them.
struct AdvancedControl {
    int id;
    AdvancedControlKind kind;
    const char* group;   // "" outside a group
    const char* label;
};
std::span<const AdvancedControl> advancedControls();
const AdvancedControl* advancedControl(int id);

class AdvancedDialog {
public:
    // Opens both panels on copies of settings (the filter panel first).
    AdvancedDialog(const ImportSettings& settings, const PanelSink& sink);

    ColorFilterPanel& filter() { return filter_; }
    CropResizePanel& crop() { return crop_; }
    const ColorFilterPanel& filter() const { return filter_; }
    const CropResizePanel& crop() const { return crop_; }

    // A box's text changed, or the box lost the focus: told to the panel that holds it.
    void boxChanged(int id, const std::string& text);
    void boxLeft(int id);
    // What a control shows: a box's text, a slider's position, the chosen "Units" item, a
    // button's or label's text.
    std::string shown(int id) const;

    // OK: the filter panel takes its whole-number boxes; the record is its copy with the crop
    // and size of the crop panel over it.
    ImportSettings ok();

private:
    ImportSettings settings_;
    ColorFilterPanel filter_;
    CropResizePanel crop_;
};
