#include "workspace/Targets.h"

#include <cstdio>
#include <cstdlib>

#include "workspace/Workspace.h"

namespace {

// A whole picture whose cells Color colours: not one built from a character set.
bool isTarget(const LayoutDescriptor& l)
{
    if (!l.showsPicture || l.needsFont || l.keepsFont || l.defaults.chip < 0)
        return false;
    return l.family == LayoutFamily::Vdc || (l.family == LayoutFamily::Vic2 && l.needsColours);
}

const std::vector<const LayoutDescriptor*>& targets()
{
    static const std::vector<const LayoutDescriptor*> list = [] {
        std::vector<const LayoutDescriptor*> found;
        for (const LayoutDescriptor* l : layouts())
            if (isTarget(*l))
                found.push_back(l);
        return found;
    }();
    return list;
}

} // namespace

const std::vector<std::string>& targetNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"None"};
        for (const LayoutDescriptor* l : targets())
            n.push_back(l->filterName);
        return n;
    }();
    return names;
}

const LayoutDescriptor* targetLayout(int item)
{
    return item >= 1 && item <= int(targets().size()) ? targets()[size_t(item - 1)] : nullptr;
}

void targetChosen(Workspace& ws, int id)
{
    const LayoutDescriptor* layout = targetLayout(ws.selection(id));
    if (!layout)
        return;
    const LayoutDefaults& d = layout->defaults;
    // What a default leaves to the option is the window's own start: 8 x 8 cells, square pixels.
    const int cellW = d.cellW ? d.cellW : 8, cellH = d.cellH ? d.cellH : 8;
    const double outPixel = d.outPixel ? std::atof(d.outPixel) : 1.0;
    char pixel[32];
    std::snprintf(pixel, sizeof pixel, "%1.3f", outPixel);
    // The colours each pixel row of a character may take, first: the "Mode" list brings settings
    // of its own, which the target's then replace.
    ws.setSelection(ctl::LineMode, d.lineMode);
    ws.chooseItem(ctl::LineMode, d.lineMode);
    ws.setSelection(ctl::Chip, d.chip);   // shown, then chosen as the person would
    ws.chooseItem(ctl::Chip, d.chip);
    ws.setControlText(ctl::CellX, std::to_string(cellW));
    ws.setControlText(ctl::CellY, std::to_string(cellH));
    ws.setControlText(ctl::OutPixel, pixel);
    // The size in cells goes last: a cell size typed keeps the size in pixels.
    ImportSettings s = ws.document().importSettings();
    s.cellWidth = cellW;
    s.cellHeight = cellH;
    s.outPixel = outPixel;
    s.outCols = d.columns;
    s.outRows = d.rows;
    ws.document().setImportSettings(s);
    ws.showNextImportScale();
    ws.setControlText(ctl::PerCell, std::to_string(d.colours));
    ws.setSelection(ctl::Background, d.autoBackground   ? item::BackgroundAuto
                                     : d.background >= 0 ? item::BackgroundColour + d.background
                                                         : item::BackgroundNone);
    ws.document().editSaveSettings().saveType = layout->type;
    char info[160];
    std::snprintf(info, sizeof info, "Target %s: %s, cells %i x %i, %i x %i cells, Out Pixel %s, %i colors per cell%s",
                  layout->filterName, chipName(VideoChip(d.chip)), cellW, cellH, d.columns, d.rows, pixel, d.colours,
                  d.autoBackground ? ", background auto" : d.screenPair ? ", one pair for the screen" : "");
    ws.quickInfo(info);
}
