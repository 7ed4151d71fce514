#pragma once
// "Advanced...": the container of the colour-filter and crop panels. It holds a copy of the
// import settings, hands a copy to each panel and, on OK, reads both back into one record.

#include <span>
#include <string>
#include <vector>

#include "image/ImportSettings.h"
#include "workspace/ColorFilterPanel.h"
#include "workspace/CropResizePanel.h"
#include "workspace/DialogModel.h"

inline constexpr const char* kAdvancedCaption = "Dialog";
namespace advctl {
enum Id : int { Ok = kDialogOk, Cancel = kDialogCancel, Anchor = 1001 };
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

class AdvancedDialog : public DialogModel {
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
    // What a control shows: a box's text, a slider's position, the chosen "Units" or "Fit"
    // item, a button's or label's text.
    std::string shown(int id) const;

    // OK: the filter panel takes its whole-number boxes; the record is its copy with the crop
    // and size of the crop panel over it.
    ImportSettings ok();
    // What OK handed back; the settings given until then.
    const ImportSettings& result() const { return settings_; }
    // Ends with these settings in place of the panels' (a front end that names them itself).
    void acceptAs(const ImportSettings& settings) { settings_ = settings; }

    // The dialog as a table of controls: labels in any case, each naming one control.
    std::string caption() const override { return kAdvancedCaption; }
    // Built from the panels at each call.
    const std::vector<DialogControl>& controls() const override;
    DialogNaming naming() const override { return {.anyCase = true, .uniqueLabels = true}; }
    const char* layout() const override { return "advanced"; }
    void typeText(int id, const std::string& text) override { boxChanged(id, text); }
    void leave(int id) override { boxLeft(id); }
    void slide(int id, int position) override { filter_.sliderMoved(id, position); }
    void choose(int id, int index) override;
    DialogEnd press(int id) override;

private:
    ImportSettings settings_;
    ColorFilterPanel filter_;
    CropResizePanel crop_;
    mutable std::vector<DialogControl> controls_;
};
