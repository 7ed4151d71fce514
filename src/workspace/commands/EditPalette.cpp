// "Edit...": the palette editor on the current chip. It writes into the chip's palette as the
// person works (Apply, Load, other weights); Cancel puts back the colours the chip had when it
// opened, so that the palette and its nearest-colour tables always agree.
#include <algorithm>
#include <vector>

#include "workspace/PaletteEditModel.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runEditPalette(Workspace& ws)
{
    Document& doc = ws.document();
    ChipPalette& palette = doc.currentChip();
    const std::vector<ChipColor> opening(palette.colours, palette.colours + palette.count);
    PaletteEditModel model(palette, chipName(doc.currentChipId()), ws.ui());
    const bool ok = ws.ui().editPalette(model);
    if (!ok)
        std::copy(opening.begin(), opening.end(), palette.colours);
    const bool changed = !std::equal(opening.begin(), opening.end(), palette.colours, [](const ChipColor& a, const ChipColor& b) {
        return a.index == b.index && a.u == b.u && a.v == b.v && a.y == b.y;
    });
    if (!buildNearestTable(palette, nullptr))
        return CommandResult::stopped("Out of memory for color indexing");
    if (ok)
        doc.currentCache().clear();
    if (changed) {
        // The chip filters of both views show the new colours.
        if (doc.sourceImage().valid)
            ws.RenderSourceView();
        if (doc.workImage().valid)
            ws.RenderWorkView();
    }
    return ok ? CommandResult::ok() : CommandResult::cancelled();
}
