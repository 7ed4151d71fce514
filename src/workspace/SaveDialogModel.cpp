#include "workspace/SaveDialogModel.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace {

using K = DialogControlKind;

// What differs between the two dialogs: caption, radios, their rules and VDC's header box.
const char* captionOf(const Vic2SaveChoice&) { return kSaveVic2Caption; }
const char* captionOf(const VdcSaveChoice&) { return kSaveVdcCaption; }
std::span<const Vic2SaveRadio> radiosOf(const Vic2SaveChoice&) { return vic2SaveRadios(); }
std::span<const Vic2SaveRadio> radiosOf(const VdcSaveChoice&) { return vdcSaveRadios(); }
void pick(Vic2SaveChoice& c, int radio) { pickVic2Radio(c, radio); }
void pick(VdcSaveChoice& c, int radio) { pickVdcRadio(c, radio); }
void tickAddress(Vic2SaveChoice& c, bool on) { tickVic2LoadAddress(c, on); }
void tickAddress(VdcSaveChoice& c, bool on) { tickVdcLoadAddress(c, on); }
void editAddress(Vic2SaveChoice& c, const std::string& text) { editVic2LoadAddress(c, text); }
void editAddress(VdcSaveChoice& c, const std::string& text) { editVdcLoadAddress(c, text); }

DialogControl control(int id, K kind, const std::string& label, bool enabled = true)
{
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.label = label;
    c.enabled = enabled;
    return c;
}

void addHeader(std::vector<DialogControl>&, const Vic2SaveChoice&) {}
void addHeader(std::vector<DialogControl>& controls, const VdcSaveChoice& c)
{
    DialogControl& header = controls.emplace_back(
        control(kIncludeHeaderControl, K::CheckBox, kIncludeHeaderCaption, c.headerEnabled));
    header.checked = c.includeHeader;
}
void tickHeader(Vic2SaveChoice&, bool) {}
void tickHeader(VdcSaveChoice& c, bool on) { tickVdcHeader(c, on); }
std::string radioLabel(const Vic2SaveChoice& c) { return vic2RadioLabel(c.selection); }
std::string radioLabel(const VdcSaveChoice& c) { return vdcRadioLabel(c.selection); }

void sortById(std::vector<DialogControl>& controls)
{
    std::sort(controls.begin(), controls.end(),
              [](const DialogControl& a, const DialogControl& b) { return a.id < b.id; });
}

} // namespace

const std::vector<std::string>& saveKindCaptions()
{
    static const std::vector<std::string> captions = {"24-Bit Color (BMP / PPM)", "8-Bit Gray scale (BMP / PGM)",
                                                      "VIC-II Image", "VDC Image"};
    return captions;
}

int saveKindByCaption(const std::string& caption)
{
    const auto& captions = saveKindCaptions();
    for (size_t i = 0; i < captions.size(); ++i)
        if (captions[i] == caption)
            return int(i);
    return SaveKindNone;
}

SaveKindDialog::SaveKindDialog(bool vic2Allowed, bool vdcAllowed, int preselection)
    : vic2Allowed_(vic2Allowed), vdcAllowed_(vdcAllowed)
{
    pick(preselection);
}

bool SaveKindDialog::allowed(int kind) const
{
    if (kind == int(LayoutFamily::Vic2))
        return vic2Allowed_;
    if (kind == int(LayoutFamily::Vdc))
        return vdcAllowed_;
    return kind == int(LayoutFamily::Colour24) || kind == int(LayoutFamily::Grey8);
}

bool SaveKindDialog::pick(int kind)
{
    if (!allowed(kind))
        return false;
    selection_ = kind;
    return true;
}

void SaveKindDialog::setNeeds(int kind, const std::string& needs)
{
    if (kind >= 0 && kind < int(std::size(needs_)))
        needs_[kind] = needs;
}

const std::vector<DialogControl>& SaveKindDialog::controls() const
{
    controls_.clear();
    DialogControl& ok = controls_.emplace_back(control(kDialogOk, K::Button, "OK"));
    ok.highlighted = true;
    controls_.push_back(control(kDialogCancel, K::Button, "Cancel"));
    const auto& captions = saveKindCaptions();
    for (int kind = 0; kind < int(captions.size()); ++kind) {
        DialogControl& radio = controls_.emplace_back(
            control(kSaveKindRadios[kind], K::Radio, captions[size_t(kind)], allowed(kind)));
        radio.group = "Kind of file";
        radio.checked = selection_ == kind;
        if (!radio.enabled)
            radio.tooltip = needs_[kind];
    }
    return controls_;
}

DialogEnd SaveKindDialog::press(int id)
{
    if (id == kDialogOk)
        return DialogEnd::Ok;
    if (id == kDialogCancel)
        return DialogEnd::Cancelled;
    for (int kind = 0; kind < int(std::size(kSaveKindRadios)); ++kind)
        if (kSaveKindRadios[kind] == id)
            pick(kind);
    return DialogEnd::Open;
}

std::string SaveKindDialog::endRecord(DialogEnd end) const
{
    return end == DialogEnd::Ok && selection_ >= 0 ? saveKindCaptions()[size_t(selection_)] : "cancelled";
}

template <class Choice>
std::string SaveDialogModel<Choice>::caption() const
{
    return captionOf(choice_);
}

template <class Choice>
const std::vector<DialogControl>& SaveDialogModel<Choice>::controls() const
{
    const Choice& c = choice_;
    controls_.clear();
    // Enter presses OK while it is enabled.
    DialogControl& ok = controls_.emplace_back(control(kDialogOk, K::Button, "OK", c.okEnabled));
    ok.highlighted = c.okEnabled;
    controls_.push_back(control(kDialogCancel, K::Button, "Cancel"));
    const std::span<const Vic2SaveRadio> radios = radiosOf(c);
    for (size_t i = 0; i < radios.size(); ++i) {
        DialogControl& radio = controls_.emplace_back(
            control(radios[i].control, K::Radio, saveRadioLabel(radios, int(i)), c.enabled[i]));
        radio.checked = c.selection == int(i);
        // The checked layout's numbers follow the address typed; the others show where they would land.
        const bool typed = radio.checked && vic2::hasLoadAddress(c.loadAddress);
        radio.text = saveRadioCaptionAt(radios[i], typed ? c.loadAddress : radios[i].defaultAddress);
        if (!radio.enabled)
            radio.tooltip = c.needs[i];
    }
    controls_.push_back(control(kIncludeLoadAddressControl, K::CheckBox, "Include CBM load address"));
    controls_.back().checked = c.includeAddress;
    controls_.push_back(control(kLoadAddressControl, K::Edit, "Address", c.addressEnabled));
    controls_.back().text = c.addressText;
    addHeader(controls_, c);
    sortById(controls_);
    return controls_;
}

template <class Choice>
std::vector<int> SaveDialogModel<Choice>::placement() const
{
    std::vector<int> ids;
    for (const Vic2SaveRadio& r : radiosOf(choice_))
        ids.push_back(r.control);
    if (std::is_same_v<Choice, VdcSaveChoice>)
        ids.push_back(kIncludeHeaderControl);
    ids.insert(ids.end(), {kIncludeLoadAddressControl, kLoadAddressControl, kDialogOk, kDialogCancel});
    return ids;
}

template <class Choice>
std::string SaveDialogModel<Choice>::endRecord(DialogEnd end) const
{
    return end == DialogEnd::Ok ? radioLabel(choice_) : "cancelled";
}

template <class Choice>
void SaveDialogModel<Choice>::typeText(int, const std::string& text)
{
    editAddress(choice_, text);   // the address is the only edit
}

template <class Choice>
void SaveDialogModel<Choice>::tick(int id, bool on)
{
    if (id == kIncludeLoadAddressControl)
        tickAddress(choice_, on);
    else
        tickHeader(choice_, on);
}

template <class Choice>
DialogEnd SaveDialogModel<Choice>::press(int id)
{
    if (id == kDialogOk)
        return DialogEnd::Ok;
    if (id == kDialogCancel)
        return DialogEnd::Cancelled;
    const std::span<const Vic2SaveRadio> radios = radiosOf(choice_);
    for (size_t i = 0; i < radios.size(); ++i)
        if (radios[i].control == id)
            pick(choice_, int(i));
    return DialogEnd::Open;
}

template class SaveDialogModel<Vic2SaveChoice>;
template class SaveDialogModel<VdcSaveChoice>;
