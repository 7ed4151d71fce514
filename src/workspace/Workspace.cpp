#include "workspace/Workspace.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "workspace/ControlHandlers.h"
#include "workspace/Targets.h"

Workspace::Workspace(UserInterface& userInterface, PictureDecoder* pictureDecoder)
    : ui_(userInterface), decoder_(pictureDecoder)
{
    workSaved();   // nothing to lose yet
}

Workspace::~Workspace() { close(); }

namespace {

double monitorRatio(const MonitorInfo& m)
{
    if (m.mmWidth > 0 && m.mmHeight > 0) {
        const double across = double(m.pxWidth) / m.mmWidth;
        if (across > 0)
            return (double(m.pxHeight) / m.mmHeight) / across;
    }
    return 1.0;
}

std::string format(const char* fmt, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

std::string formatInt(int value) { return std::to_string(value); }

} // namespace

void Workspace::initialise(const MonitorInfo& monitor)
{
    // The constructor's settings give way to 8 x 8 cells and square target pixels.
    ImportSettings settings = doc_.importSettings();
    settings.outPixel = 1.0;
    settings.cellWidth = 8;
    settings.cellHeight = 8;
    doc_.setImportSettings(settings);
    setControlText(ctl::CellX, "8");
    setControlText(ctl::CellY, formatInt(doc_.importSettings().cellHeight));
    setControlText(ctl::OutPixel, format("%1.3f", doc_.importSettings().outPixel));

    for (int id : {int(ctl::FilterSource), int(ctl::FilterWork)}) {
        window_.find(id)->items = displayTypeNames();
        setSelection(id, item::DisplayAll);
    }
    window_.find(ctl::WaveletType)->items = waveletTypeNames();
    window_.find(ctl::SelectArea)->items = selectAreaNames();
    window_.find(ctl::SelectShow)->items = selectShowNames();
    setSelection(ctl::WaveletType, 0);
    setSelection(ctl::SelectArea, 0);
    setSelection(ctl::SelectShow, 0);
    window_.find(ctl::Background)->items = backgroundNames();
    setSelection(ctl::Background, item::BackgroundNone);
    window_.find(ctl::Dithering)->items = ditheringNames();
    setSelection(ctl::Dithering, item::DitheringDiffusion);
    window_.find(ctl::LineMode)->items = lineModeNames();
    setSelection(ctl::LineMode, int(LineMode::Standard));
    window_.find(ctl::FliBug)->items = fliBugNames();
    setSelection(ctl::FliBug, int(FliBug::Blank));

    window_.find(ctl::ItemShows)->items = itemShowsNames();
    setSelection(ctl::ItemShows, item::AllCells);
    setControlText(ctl::NewClusters, "-1");
    setControlText(ctl::Max, formatInt(doc_.clusterSet().maxClusters));

    clusters_.hideClusterWindow();

    double ratio = monitorRatio(monitor);
    if (ratio < 0.1 || ratio > 10)
        ratio = 1.0;
    window_.setYourPixel(ratio);
    setControlText(ctl::YourPixel, format("%1.3f", ratio));
    char info[160];
    std::snprintf(info, sizeof info, "Monitor Size %ix%i mm, Resolution %ix%i pixels", monitor.mmWidth,
                  monitor.mmHeight, monitor.pxWidth, monitor.pxHeight);
    quickInfo(info);

    window_.setListUpdating(false);

    ControlState& chipList = *window_.find(ctl::Chip);
    chipList.items.clear();
    for (VideoChip chip : {VideoChip::TED, VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2}) {
        chipList.items.push_back(chipName(chip));
        doc_.loadChipColours(chip);   // most runs use one chip: the others' tables are never needed
    }
    setSelection(ctl::Chip, int(VideoChip::TED));
    doc_.selectChip(VideoChip::TED);

    setControlChecked(ctl::AndDither, true);

    for (int spin : {int(ctl::SpinY), int(ctl::SpinU), int(ctl::SpinV)}) {
        ControlState& range = *window_.find(spin);
        range.rangeMin = 0;
        range.rangeMax = 100;
        ui_.controlChanged(spin);
    }
    setControlText(ctl::StrengthY, "80");
    setControlText(ctl::StrengthU, "70");
    setControlText(ctl::StrengthV, "75");

    setControlText(ctl::PerCell, "2");
    setControlText(ctl::OldCount, "0");

    doc_.editSaveSettings().saveType = SaveType::ColourBmp;
    window_.find(ctl::Target)->items = targetNames();
    setSelection(ctl::Target, 0);
    refreshAvailability();
    initialised_ = true;
}

namespace {

// FNV-1a over the size and the planes: telling whether the work image changed costs one pass
// over it when the window closes, instead of every command keeping track.
uint64_t fingerprint(const CYuvImage& image)
{
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](const void* data, size_t n) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ull;
    };
    const int header[3] = {image.valid ? 1 : 0, image.width, image.height};
    add(header, sizeof header);
    if (!image.valid)
        return h;
    const size_t n = size_t(image.width) * size_t(image.height);
    add(image.yPlane, n);
    add(image.uPlane, n);
    add(image.vPlane, n);
    return h;
}

} // namespace

bool Workspace::workUnsaved() const
{
    return doc_.workImage().valid && fingerprint(doc_.workImage()) != savedWork_;
}

void Workspace::workSaved() { savedWork_ = fingerprint(doc_.workImage()); }

bool Workspace::confirmClose()
{
    if (!workUnsaved())
        return true;
    // Enter keeps the window: nothing is lost by a key pressed in haste.
    switch (ui_.ask(kCloseQuestion, kAppTitle, Buttons::SaveDiscardCancel, MessageIcon::Question, Answer::Cancel)) {
    case Answer::Discard: return true;
    case Answer::Save:
        // Closed once the work is saved; a Save As cancelled or failed keeps the window.
        press(ctl::SaveAs);
        return !workUnsaved();
    default: return false;
    }
}

void Workspace::close()
{
    doc_.closePicture();
    window_.releaseWorkViews();
    if (window_.clusterWindowVisible())
        clusters_.hideClusterWindow();
}

bool Workspace::enabled(int id) const
{
    const Command* command = findCommand(id);
    return command && command->enabled(*this);
}

bool Workspace::available(int id) const
{
    const Command* command = findCommand(id);
    return command && command->enabled(*this) && command->available(*this);
}

bool Workspace::longWork(int id) const
{
    return id == ctl::Make || id == ctl::Fast || (id == ctl::Color && checked(ctl::BestColour));
}

CommandResult Workspace::press(int id)
{
    const CommandResult result = perform(id, nullptr);
    ui_.present(result);
    return result;
}

CommandResult Workspace::run(int id, const CommandParams& params) { return perform(id, &params); }

CommandResult Workspace::perform(int id, const CommandParams* given)
{
    const Command* command = findCommand(id);
    if (!command || !command->enabled(*this)) {
        const ControlSpec* def = findControl(id);
        return CommandResult::stopped((def ? std::string(def->name) : std::to_string(id)) + " is not available");
    }
    if (!command->available(*this))
        return CommandResult::nothing();
    CommandParams read;
    if (!given) {
        CommandResult asked = command->fromWindow(*this, read);
        if (!asked.done())
            return asked;
        given = &read;
    }
    // Only the outer command of a press is one step of the work; Exchange moves the source too.
    const bool outer = depth_++ == 0;
    if (outer)
        doc_.beginChange(id == ctl::Exchange);
    CommandResult result = command->run(*this, *given);
    --depth_;
    if (outer) {
        const ControlSpec* def = findControl(id);
        doc_.endChange(def ? def->name : std::to_string(id));
        afterChange(id, *given, result);
    }
    refreshAvailability();
    return result;
}

void Workspace::refreshAvailability()
{
    for (const ControlSpec& def : controlTable()) {
        if (def.kind != ControlKind::Button && def.kind != ControlKind::DefaultButton)
            continue;
        const bool usable = enabled(def.id);
        if (control(def.id).enabled != usable)
            setEnabled(def.id, usable);
    }
}

void Workspace::setControlText(int id, const std::string& newText)
{
    ControlState* state = window_.find(id);
    if (!state)
        return;
    state->text = newText;
    ui_.controlChanged(id);
    runChangeHandler(id);
}

void Workspace::typeText(int id, const std::string& newText)
{
    const ControlSpec* def = findControl(id);
    if (!def || !isTypedEdit(def->kind))
        return;
    window_.find(id)->text = newText;
    runChangeHandler(id);
}

void Workspace::setSelection(int id, int index)
{
    ControlState* state = window_.find(id);
    if (!state)
        return;
    state->selection = index;
    ui_.controlChanged(id);
}

void Workspace::setControlChecked(int id, bool isChecked)
{
    ControlState* state = window_.find(id);
    if (!state)
        return;
    state->checked = isChecked;
    ui_.controlChanged(id);
}

void Workspace::setEnabled(int id, bool enabled)
{
    ControlState* state = window_.find(id);
    if (!state)
        return;
    state->enabled = enabled;
    ui_.controlChanged(id);
}

void Workspace::setChecked(int id, bool isChecked)
{
    if (ControlState* state = window_.find(id))
        state->checked = isChecked;
}

int Workspace::controlInt(int id, int base) const
{
    // strtoll saturates at its own limits; the rest is clamped, so that a long run of digits
    // never wraps round to a small number.
    const long long v = std::strtoll(text(id).c_str(), nullptr, base);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

double Workspace::controlDouble(int id) const { return std::atof(text(id).c_str()); }

float Workspace::strength(int id) const { return float(controlInt(id) * 0.01); }

void Workspace::message(const std::string& text, MessageIcon icon, const std::string& caption)
{
    ui_.showMessage(text, caption, icon);
}

Answer Workspace::ask(const std::string& text, const std::string& caption, Buttons buttons,
                      Answer defaultAnswer, MessageIcon icon)
{
    return ui_.ask(text, caption, buttons, icon, defaultAnswer);
}

void Workspace::runChangeHandler(int id)
{
    const ControlHandler* handler = findControlHandler(id);
    if (handler && handler->onChange)
        handler->onChange(*this, id);
}

void Workspace::leaveControl(int id)
{
    const ControlHandler* handler = findControlHandler(id);
    if (handler && handler->onLeave)
        handler->onLeave(*this, id);
}

void Workspace::chooseItem(int id, int index)
{
    ControlState* state = window_.find(id);
    if (!state || index < 0 || index >= int(state->items.size()))
        return;
    state->selection = index;
    const ControlHandler* handler = findControlHandler(id);
    if (handler && handler->onChoose)
        handler->onChoose(*this, id);
}

void Workspace::displayChanged(const MonitorInfo& monitor)
{
    double ratio = monitorRatio(monitor);
    if (!(ratio > 0))
        ratio = 1.0;
    if (ratio == window_.yourPixel())
        return;
    char info[96];
    std::snprintf(info, sizeof info, "New video mode! %ix%i", monitor.pxWidth, monitor.pxHeight);
    quickInfo(info);
    setControlText(ctl::YourPixel, format("%1.3f", ratio));
    leaveControl(ctl::YourPixel);
}

