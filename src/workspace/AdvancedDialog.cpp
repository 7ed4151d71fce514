#include "workspace/AdvancedDialog.h"

#include <iterator>

namespace {

using K = AdvancedControlKind;

constexpr AdvancedControl kControls[] = {
    {advctl::Ok, K::Button, "", "OK"},
    {advctl::Cancel, K::Button, "", "Cancel"},
    {advctl::Anchor, K::Static, "", "Dummy"},
    {filterctl::LumaScaleSlider, K::Slider, "Luminance", "Scale"},
    {filterctl::LumaScale, K::Edit, "Luminance", "Scale"},
    {filterctl::LumaBiasSlider, K::Slider, "Luminance", "Bias"},
    {filterctl::LumaBias, K::Edit, "Luminance", "Bias"},
    {filterctl::ChromaClipMin, K::Edit, "Chroma Clip", "Min"},
    {filterctl::ChromaClipLumaMin, K::Edit, "Chroma Clip", "Luma Min"},
    {filterctl::LumaMin, K::Edit, "Luminance", "Min"},
    {filterctl::ChromaScaleSlider, K::Slider, "Chroma", "Scale"},
    {filterctl::ChromaScale, K::Edit, "Chroma", "Scale"},
    {filterctl::ChromaBiasSlider, K::Slider, "Chroma", "Bias"},
    {filterctl::ChromaBias, K::Edit, "Chroma", "Bias"},
    {filterctl::LumaMax, K::Edit, "Luminance", "Max"},
    {filterctl::HueBiasSlider, K::Slider, "Hue", "Bias"},
    {filterctl::HueBias, K::Edit, "Hue", "Bias"},
    {cropctl::Left, K::DigitsEdit, "Crop (pixels)", "Left"},
    {cropctl::Top, K::DigitsEdit, "Crop (pixels)", "Top"},
    {cropctl::X, K::DigitsEdit, "Resize", "X"},
    {cropctl::Y, K::DigitsEdit, "Resize", "Y"},
    {cropctl::Units, K::Combo, "Resize", "Units"},
    {cropctl::Ratio, K::ReadOnlyEdit, "Resize", "Ratio"},
    {cropctl::Right, K::DigitsEdit, "Crop (pixels)", "Right"},
    {cropctl::Bottom, K::DigitsEdit, "Crop (pixels)", "Bottom"},
    {cropctl::Fit, K::Combo, "Resize", "Fit"},
};

} // namespace

std::span<const AdvancedControl> advancedControls() { return kControls; }

const AdvancedControl* advancedControl(int id)
{
    for (const AdvancedControl& c : kControls)
        if (c.id == id)
            return &c;
    return nullptr;
}

AdvancedDialog::AdvancedDialog(const ImportSettings& settings, const PanelSink& sink)
    : settings_(settings), filter_(settings_, sink), crop_(settings_, sink)
{
    filter_.open();
    crop_.open();
}

ImportSettings AdvancedDialog::ok()
{
    filter_.commit();
    settings_ = filter_.settings();
    const ImportSettings& c = crop_.settings();
    settings_.cropLeft = c.cropLeft;
    settings_.cropRight = c.cropRight;
    settings_.cropTop = c.cropTop;
    settings_.cropBottom = c.cropBottom;
    settings_.outCols = c.outCols;
    settings_.outRows = c.outRows;
    settings_.fit = c.fit;
    return settings_;
}

DialogEnd AdvancedDialog::press(int id)
{
    if (id != advctl::Ok)
        return DialogEnd::Cancelled;
    ok();
    return DialogEnd::Ok;
}

void AdvancedDialog::choose(int id, int index)
{
    if (id == cropctl::Fit) {
        if (index >= 0 && index < int(std::size(kFitItems)))
            crop_.fitChosen(PictureFit(index));
        return;
    }
    crop_.unitsChosen(SizeUnits(index));
}

void AdvancedDialog::boxChanged(int id, const std::string& text)
{
    if (id >= cropctl::Left)
        crop_.boxChanged(id, text);
    else
        filter_.boxChanged(id, text);
}

void AdvancedDialog::boxLeft(int id)
{
    if (id >= cropctl::Left)
        crop_.boxLeft(id);
    else
        filter_.boxLeft(id);
}

std::string AdvancedDialog::shown(int id) const
{
    const AdvancedControl* c = advancedControl(id);
    if (!c)
        return std::string();
    switch (c->kind) {
    case AdvancedControlKind::Button:
    case AdvancedControlKind::Static: return c->label;
    case AdvancedControlKind::Slider: return std::to_string(filter_.position(id));
    case AdvancedControlKind::Combo:
        return id == cropctl::Fit ? kFitItems[int(crop_.settings().fit)] : kSizeUnitsItems[int(crop_.units())];
    case AdvancedControlKind::Edit:
    case AdvancedControlKind::DigitsEdit:
    case AdvancedControlKind::ReadOnlyEdit: break;
    }
    return id >= cropctl::Left ? crop_.text(id) : filter_.text(id);
}

const std::vector<DialogControl>& AdvancedDialog::controls() const
{
    using K = AdvancedControlKind;
    using D = DialogControlKind;
    controls_.clear();
    for (const AdvancedControl& a : kControls) {
        DialogControl& c = controls_.emplace_back();
        c.id = a.id;
        c.label = a.label;
        c.group = a.group;
        c.text = shown(a.id);
        c.visible = a.id != advctl::Anchor;   // it lies under the colour-filter panel
        switch (a.kind) {
        case K::Button: c.kind = D::Button; break;
        case K::Static: c.kind = D::Label; break;
        case K::Edit: c.kind = D::Edit; break;
        case K::DigitsEdit:
            c.kind = D::Edit;
            c.digitsOnly = true;
            break;
        case K::ReadOnlyEdit: c.kind = D::ReadOnlyEdit; break;
        case K::Slider:
            c.kind = D::Slider;
            c.selection = filter_.position(a.id);
            c.range = {0, filterSliderField(a.id)->maxPosition};
            break;
        case K::Combo:
            c.kind = D::Combo;
            if (a.id == cropctl::Fit) {
                c.items.assign(std::begin(kFitItems), std::end(kFitItems));
                c.selection = int(crop_.settings().fit);
            } else {
                c.items.assign(std::begin(kSizeUnitsItems), std::end(kSizeUnitsItems));
                c.selection = int(crop_.units());
            }
            break;
        }
    }
    return controls_;
}
