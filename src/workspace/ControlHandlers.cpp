#include "workspace/ControlHandlers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "output/Layouts.h"
#include "workspace/Targets.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kFewestClusters = 8;

// "Cell X" and "Cell Y": the import's cell size.
void cellSizeChanged(Workspace& ws, int id)
{
    const int a = ws.controlInt(id);
    if (a <= 0)
        return;
    ImportSettings s = ws.document().importSettings();
    int& out = id == ctl::CellX ? s.outCols : s.outRows;
    int& cell = id == ctl::CellX ? s.cellWidth : s.cellHeight;
    // Keep the output's size in pixels, rounded up to whole new cells; a size from
    // "Advanced..." near 2^31 cells stays the largest rather than wrapping.
    if (out != 0)
        out = int(std::min<int64_t>((int64_t(out) * cell + a - 1) / a, INT_MAX));
    cell = a;
    ws.document().setImportSettings(s);
    ws.showNextImportScale();
}

void outPixelChanged(Workspace& ws, int)
{
    const double x = ws.controlDouble(ctl::OutPixel);
    if (x > 0) {
        ImportSettings s = ws.document().importSettings();
        s.outPixel = x;
        ws.document().setImportSettings(s);
        ws.showNextImportScale();
    }
}

// "Your Pixel": both views drawn anew for the monitor's pixel aspect.
void yourPixelLeft(Workspace& ws, int)
{
    const double x = ws.controlDouble(ctl::YourPixel);
    WindowState& window = ws.window();
    if (!(x > 0) || x == window.yourPixel())
        return;
    window.setYourPixel(x);
    const Document& doc = ws.document();
    if (doc.sourceImage().valid)
        ws.RenderSourceView();
    if (doc.workImage().valid) {
        ws.RenderWorkView();
        if (doc.workComplete() && !window.workView().empty() && !window.workViewClean().empty())
            ws.clusters().RestoreCleanView();
    }
}

// "Y", "U", "V": kept within 0..100.
void strengthLeft(Workspace& ws, int id)
{
    const int value = ws.controlInt(id);
    if (value < 0)
        ws.setControlText(id, "0");
    else if (value > 100)
        ws.setControlText(id, "100");
}

// "Max": the cluster limit, taken when the box is left.
void maxLeft(Workspace& ws, int)
{
    CClusterSet& set = ws.document().editClusterSet();
    const int a = ws.controlInt(ctl::Max);
    char text[96];
    if (a < kFewestClusters) {
        ws.message("Need at least 8 clusters!\r\n");
    } else if (a > CClusterSet::kCapacity) {
        std::snprintf(text, sizeof text, "Sorry, the code is currently limited to %i clusters.", CClusterSet::kCapacity);
        ws.message(text);
    } else if (a >= set.clusterCount) {
        set.maxClusters = a;
        return;
    } else {
        std::snprintf(text, sizeof text, "There are already %i clusters.\r\n\r\nExisiting clusters will be deleted!",
                      set.clusterCount);
        if (ws.ask(text, kAppTitle, Buttons::OkCancel, Answer::Ok, MessageIcon::Warning) == Answer::Ok) {
            ws.clusters().clearClusters();
            set.maxClusters = a;
            return;
        }
    }
    // Refused or cancelled: the box shows the limit in force.
    ws.setControlText(ctl::Max, std::to_string(set.maxClusters));
}

void chipChosen(Workspace& ws, int id)
{
    const int position = ws.selection(id);
    if (position >= 0 && position < kChipCount)
        ws.document().selectChip(VideoChip(position));   // the chip list holds the chips in their own order
}

// "Mode": the chip, cells, output size, out pixel, colours per cell and background the mode's
// first layout brings; back to cells 8 high for the standard modes.
void lineModeChosen(Workspace& ws, int id)
{
    const int mode = ws.selection(id);
    const LayoutDescriptor* layout = nullptr;
    for (const LayoutDescriptor* l : layouts())
        if (mode != int(LineMode::Standard) && l->defaults.lineMode == mode) {
            layout = l;
            break;
        }
    if (!layout) {
        if (ws.document().importSettings().cellHeight == 1)
            ws.setControlText(ctl::CellY, "8");
        return;
    }
    const LayoutDefaults& d = layout->defaults;
    ws.chooseItem(ctl::Chip, d.chip);
    ws.setControlText(ctl::CellX, std::to_string(d.cellW));
    ws.setControlText(ctl::CellY, std::to_string(d.cellH));
    ws.setControlText(ctl::OutPixel, d.outPixel ? d.outPixel : "1.000");
    ws.setControlText(ctl::PerCell, std::to_string(d.colours));
    ws.setSelection(ctl::Background, d.autoBackground    ? item::BackgroundAuto
                                     : d.background >= 0 ? item::BackgroundColour + d.background
                                                         : item::BackgroundNone);
    ImportSettings s = ws.document().importSettings();
    s.outCols = d.columns;
    s.outRows = d.rows;
    ws.document().setImportSettings(s);
}

void sourceFilterChosen(Workspace& ws, int)
{
    if (ws.document().sourceImage().valid)
        ws.RenderSourceView();
}

void workFilterChosen(Workspace& ws, int)
{
    // A work view needs a work image: take the source pixels (no analysis, no clusters).
    if (ws.document().fillEmptyWorkFromSource() == DocumentError::None)
        ws.RenderWorkView();
}

// "Select Show" and "Item shows": the marks drawn again the new way.
void markingChosen(Workspace& ws, int)
{
    if (ws.workViewShown() && ws.document().workComplete())
        ws.clusters().reshowClusters();
}

} // namespace

const std::vector<ControlHandler>& controlHandlers()
{
    static const std::vector<ControlHandler> table = {
        // id                 onChange          onLeave        onChoose
        {ctl::CellX,          cellSizeChanged,  nullptr,       nullptr},
        {ctl::CellY,          cellSizeChanged,  nullptr,       nullptr},
        {ctl::OutPixel,       outPixelChanged,  nullptr,       nullptr},
        {ctl::YourPixel,      nullptr,          yourPixelLeft, nullptr},
        {ctl::StrengthY,      nullptr,          strengthLeft,  nullptr},
        {ctl::StrengthU,      nullptr,          strengthLeft,  nullptr},
        {ctl::StrengthV,      nullptr,          strengthLeft,  nullptr},
        {ctl::Max,            nullptr,          maxLeft,       nullptr},
        {ctl::Chip,           nullptr,          nullptr,       chipChosen},
        {ctl::FilterSource,   nullptr,          nullptr,       sourceFilterChosen},
        {ctl::FilterWork,     nullptr,          nullptr,       workFilterChosen},
        {ctl::SelectShow,     nullptr,          nullptr,       markingChosen},
        {ctl::ItemShows,      nullptr,          nullptr,       markingChosen},
        {ctl::LineMode,       nullptr,          nullptr,       lineModeChosen},
        {ctl::Target,         nullptr,          nullptr,       targetChosen},
    };
    return table;
}

const ControlHandler* findControlHandler(int id)
{
    for (const ControlHandler& h : controlHandlers())
        if (h.id == id)
            return &h;
    return nullptr;
}
