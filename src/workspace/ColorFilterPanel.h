#pragma once
// The colour-filter panel of "Advanced...": the nine colour fields of the import settings in
// boxes and sliders, with the rules that are not about widgets. Every front end drives the
// panel through these operations and shows what it reports.

#include <array>
#include <string>

#include "image/ImportSettings.h"
#include "workspace/PanelSink.h"

namespace filterctl {
enum Id : int {
    LumaScaleSlider = 1031, LumaScale = 1032, LumaBiasSlider = 1033, LumaBias = 1034,
    ChromaClipMin = 1035, ChromaClipLumaMin = 1036, LumaMin = 1037,
    ChromaScaleSlider = 1039, ChromaScale = 1040, ChromaBiasSlider = 1041, ChromaBias = 1042,
    LumaMax = 1043, HueBiasSlider = 1045, HueBias = 1046,
};
} // namespace filterctl

// A field edited by a box and a slider.
struct FilterSliderField {
    int box;
    int slider;
    double ImportSettings::*value;
    double low, high;     // valid input: low <= v < high
    int maxPosition;      // the slider runs 0..maxPosition, 0 at the top
    int defaultPosition;
    double top, step;     // the value at position 0, and what one step down takes off
    const char* format;   // of the box's text
};
// In the order the panel fills them: luma scale and bias, chroma scale and bias, hue bias.
const std::array<FilterSliderField, 5>& filterSliderFields();
// The field of a box or of its slider; nullptr for any other control.
const FilterSliderField* filterSliderField(int id);
// The value at a slider position, and the position of a value within the valid range.
double filterValueAt(const FilterSliderField& field, int position);
int filterPositionOf(const FilterSliderField& field, double value);

// A field edited by a box of whole numbers 0..255, taken when the box loses the focus.
struct FilterByteField {
    int box;
    uint8_t ImportSettings::*value;
};
// In the order OK takes them: "Luma Min", "Chroma Clip" "Min", "Max", "Luminance" "Min".
const std::array<FilterByteField, 4>& filterByteFields();
const FilterByteField* filterByteField(int id);

class ColorFilterPanel {
public:
    ColorFilterPanel(const ImportSettings& settings, PanelSink sink);

    // Fills the boxes and sliders; a value whose text does not read back within its range beeps.
    void open();
    // The person changed a box's text (one notification per change). A box of a slider field
    // takes a number within its range and moves the slider, else beeps and keeps the value.
    void boxChanged(int id, const std::string& text);
    // The person moved a slider: its value, written into the box.
    void sliderMoved(int id, int position);
    // A box of whole numbers lost the focus: its number, clamped with a beep, keeping
    // "Min" <= "Max".
    void boxLeft(int id);
    // OK: takes the four boxes of whole numbers, so that one still being typed in counts.
    void commit();

    const ImportSettings& settings() const { return settings_; }
    const std::string& text(int box) const;
    int position(int slider) const;

private:
    void writeBox(int id, const std::string& text);
    void moveSlider(const FilterSliderField& field, int position);
    int textIndex(int box) const;   // -1 for a control that is no box

    ImportSettings settings_;
    PanelSink sink_;
    std::array<std::string, 9> texts_;   // the slider fields' boxes, then the byte fields'
    std::array<int, 5> positions_;
    bool updating_ = false;   // the panel is writing a box or moving a slider itself
};
