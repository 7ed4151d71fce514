#include "workspace/Workspace.h"

#include <cstdio>
#include <cstdlib>

Workspace::Workspace(UserInterface& userInterface, PictureDecoder* pictureDecoder)
    : ui(userInterface), decoder(pictureDecoder)
{
    for (const ControlSpec& def : controlTable())
        controls_[def.id] = ControlState{};
    currentChip = &chips[VideoChip::TED];
    currentCache = &subsetCaches[cacheIndex(VideoChip::TED)];
}

Workspace::~Workspace() { close(); }

int Workspace::cacheIndex(VideoChip chip)
{
    switch (chip) {
    case VideoChip::TED: return 0;
    case VideoChip::VIC1: return 1;
    case VideoChip::VIC2: return 2;
    case VideoChip::VDC: return 3;
    }
    return 0;
}

VideoChip Workspace::currentChipId() const
{
    // The four palettes lie in chip-list order.
    const ptrdiff_t position = currentChip - &chips[VideoChip::TED];
    return position >= 0 && position < kChipCount ? VideoChip(position) : VideoChip::TED;
}

double Workspace::monitorRatio(const MonitorInfo& m)
{
    if (m.mmWidth > 0 && m.mmHeight > 0) {
        const double across = double(m.pxWidth) / m.mmWidth;
        if (across > 0)
            return (double(m.pxHeight) / m.mmHeight) / across;
    }
    return 1.0;
}

static std::string format(const char* fmt, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

static std::string formatInt(int value) { return std::to_string(value); }

void Workspace::initialise(const MonitorInfo& monitor)
{
    // The constructor's settings give way to 8 x 8 cells and square target pixels.
    importSettings.outPixel = 1.0;
    importSettings.cellWidth = 8;
    importSettings.cellHeight = 8;
    setControlText(ctl::CellX, "8");
    setControlText(ctl::CellY, formatInt(importSettings.cellHeight));
    setControlText(ctl::OutPixel, format("%1.3f", importSettings.outPixel));

    for (int id : {int(ctl::FilterSource), int(ctl::FilterWork)}) {
        controls_[id].items = displayTypeNames();
        setSelection(id, 5);   // "(all)"
    }
    controls_[ctl::WaveletType].items = waveletTypeNames();
    controls_[ctl::SelectArea].items = selectAreaNames();
    controls_[ctl::SelectShow].items = selectShowNames();
    setSelection(ctl::WaveletType, 0);
    setSelection(ctl::SelectArea, 0);
    setSelection(ctl::SelectShow, 0);

    controls_[ctl::ItemShows].items = itemShowsNames();
    setSelection(ctl::ItemShows, 1);   // "All cells"
    setControlText(ctl::NewClusters, "-1");
    setControlText(ctl::Max, formatInt(clusterSet.maxClusters));

    hideClusterWindow();

    yourPixel = monitorRatio(monitor);
    if (yourPixel < 0.1 || yourPixel > 10)
        yourPixel = 1.0;
    setControlText(ctl::YourPixel, format("%1.3f", yourPixel));
    char info[160];
    std::snprintf(info, sizeof info, "Monitor Size %ix%i mm, Resolution %ix%i pixels", monitor.mmWidth,
                  monitor.mmHeight, monitor.pxWidth, monitor.pxHeight);
    quickInfo(info);

    listUpdating = 0;

    ControlState& chipList = controls_[ctl::Chip];
    chipList.items.clear();
    for (VideoChip chip : {VideoChip::TED, VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2}) {
        chipList.items.push_back(chipName(chip));
        chips.load(chip);
    }
    setSelection(ctl::Chip, 0);
    selectChip(0);

    setControlChecked(ctl::AndDither, true);

    for (int spin : {int(ctl::SpinY), int(ctl::SpinU), int(ctl::SpinV)}) {
        controls_[spin].rangeMin = 0;
        controls_[spin].rangeMax = 100;
        ui.controlChanged(spin);
    }
    setControlText(ctl::StrengthY, "80");
    setControlText(ctl::StrengthU, "70");
    setControlText(ctl::StrengthV, "75");

    setControlText(ctl::PerCell, "2");
    setControlText(ctl::OldCount, "0");

    saveSettings.saveType = 1;
    initialised_ = true;
}

void Workspace::close()
{
    pictureFile.close();
    workView = Raster();
    workViewClean = Raster();
    if (clusterInfoVisible)
        hideClusterWindow();
}

void Workspace::hideClusterWindow()
{
    clusterInfoVisible = false;
    ui.setClusterWindowVisible(false);
}

const ControlState& Workspace::control(int id) const
{
    static const ControlState none;
    auto it = controls_.find(id);
    return it == controls_.end() ? none : it->second;
}

void Workspace::setControlText(int id, const std::string& newText)
{
    auto it = controls_.find(id);
    if (it == controls_.end())
        return;
    it->second.text = newText;
    ui.controlChanged(id);
    runChangeHandler(id);
}

void Workspace::typeText(int id, const std::string& newText)
{
    const ControlSpec* def = findControl(id);
    if (!def || def->kind == ControlKind::ReadOnlyEdit)
        return;
    if (def->kind != ControlKind::Edit && def->kind != ControlKind::DigitsEdit)
        return;
    controls_[id].text = newText;
    runChangeHandler(id);
}

void Workspace::setSelection(int id, int index)
{
    auto it = controls_.find(id);
    if (it == controls_.end())
        return;
    it->second.selection = index;
    ui.controlChanged(id);
}

void Workspace::setControlChecked(int id, bool isChecked)
{
    controls_[id].checked = isChecked;
    ui.controlChanged(id);
}

void Workspace::setEnabled(int id, bool enabled)
{
    controls_[id].enabled = enabled;
    ui.controlChanged(id);
}

void Workspace::setChecked(int id, bool isChecked) { controls_[id].checked = isChecked; }

void Workspace::clearClusterList()
{
    clusterListRows.clear();
    ui.clusterListChanged();
}

int Workspace::controlInt(int id) const { return std::atoi(text(id).c_str()); }

double Workspace::controlDouble(int id) const { return std::atof(text(id).c_str()); }

float Workspace::strength(int id) const { return float(controlInt(id) * 0.01); }

void Workspace::message(const std::string& text, MessageIcon icon, const std::string& caption)
{
    ui.showMessage(text, caption, icon);
}

Answer Workspace::ask(const std::string& text, const std::string& caption, Buttons buttons,
                      Answer defaultAnswer, MessageIcon icon)
{
    return ui.ask(text, caption, buttons, icon, defaultAnswer);
}

void Workspace::runChangeHandler(int id)
{
    switch (id) {
    case ctl::CellX:
    case ctl::CellY: cellSizeChanged(id); break;
    case ctl::OutPixel: outPixelChanged(); break;
    default: break;
    }
}

void Workspace::cellSizeChanged(int id)
{
    const int a = controlInt(id);
    if (a <= 0)
        return;
    int& out = id == ctl::CellX ? importSettings.outCols : importSettings.outRows;
    int& cell = id == ctl::CellX ? importSettings.cellWidth : importSettings.cellHeight;
    // Keep the output's size in pixels, rounded up to whole new cells.
    if (out != 0)
        out = int((int64_t(out) * cell + a - 1) / a);
    cell = a;
}

void Workspace::outPixelChanged()
{
    const double x = controlDouble(ctl::OutPixel);
    if (x > 0)
        importSettings.outPixel = x;
}

void Workspace::yourPixelLeft()
{
    const double x = controlDouble(ctl::YourPixel);
    if (!(x > 0) || x == yourPixel)
        return;
    yourPixel = x;
    if (sourceImage.valid)
        RenderSourceView();
    if (workImage.valid) {
        RenderWorkView();
        if (workAnalysis.state >= 2 && !workView.empty() && !workViewClean.empty())
            RestoreCleanView();
    }
}

void Workspace::strengthLeft(int id)
{
    const int value = controlInt(id);
    if (value < 0)
        setControlText(id, "0");
    else if (value > 100)
        setControlText(id, "100");
}

void Workspace::leaveControl(int id)
{
    switch (id) {
    case ctl::YourPixel: yourPixelLeft(); break;
    case ctl::StrengthY:
    case ctl::StrengthU:
    case ctl::StrengthV: strengthLeft(id); break;
    default: break;
    }
}

void Workspace::selectChip(int position)
{
    if (position < 0 || position >= kChipCount)
        return;
    currentChip = &chips.at(position);
    currentCache = &subsetCaches[cacheIndex(VideoChip(position))];
}

void Workspace::chooseItem(int id, int index)
{
    const ControlState& state = control(id);
    if (index < 0 || index >= int(state.items.size()))
        return;
    controls_[id].selection = index;
    switch (id) {
    case ctl::Chip: selectChip(index); break;
    case ctl::FilterSource:
        if (sourceImage.valid)
            RenderSourceView();
        break;
    case ctl::FilterWork:
        // A work view needs a work image: take the source pixels (no analysis, no clusters).
        if (!workImage.valid)
            workImage.CopyFrom(sourceImage);
        if (workImage.valid)
            RenderWorkView();
        break;
    default: break;
    }
}

void Workspace::displayChanged(const MonitorInfo& monitor)
{
    double ratio = monitorRatio(monitor);
    if (!(ratio > 0))
        ratio = 1.0;
    if (ratio == yourPixel)
        return;
    char info[96];
    std::snprintf(info, sizeof info, "New video mode! %ix%i", monitor.pxWidth, monitor.pxHeight);
    quickInfo(info);
    setControlText(ctl::YourPixel, format("%1.3f", ratio));
    yourPixelLeft();
}

void Workspace::about() { ui.showAbout(); }

void Workspace::press(int id)
{
    switch (id) {
    case ctl::Browse: browse(); break;
    case ctl::Import: importPicture(); break;
    case ctl::Advanced: advancedCommand(); break;
    case ctl::Copy: copyCommand(); break;
    case ctl::New: newCommand(); break;
    case ctl::Exchange: exchangeCommand(); break;
    case ctl::Big: bigCommand(); break;
    case ctl::ErrorInfo: errorInfoCommand(); break;
    case ctl::SaveAs: saveAsCommand(); break;
    case ctl::Dither: ditherCommand(); break;
    case ctl::Color: colorCommand(); break;
    default: break;   // commands that come with later work
    }
}
