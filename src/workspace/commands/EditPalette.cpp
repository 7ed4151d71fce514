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
    ChipPalette& palette = doc.editCurrentChip();
    const std::vector<ChipColor> opening(palette.colours, palette.colours + palette.count);
    PaletteEditModel model(palette, chipName(doc.currentChipId()), ws.ui());
    // A colour-limited work image keeps its cells' chip colours in the colours the chip has.
    std::vector<ChipColor> shown = opening;
    auto recolour = [&doc, &palette, &shown] {
        const bool changed = doc.recolourWork(shown);
        shown.assign(palette.colours, palette.colours + palette.count);
        return changed;
    };
    // The views show a loaded palette at once: the chip's tables follow its colours first.
    auto redraw = [&ws, &doc, &palette, &recolour] {
        const std::vector<ChipColor> colours(palette.colours, palette.colours + palette.count);
        if (doc.setChipColours(doc.currentChipId(), colours) != DocumentError::None)
            return;
        recolour();
        if (doc.sourceImage().valid)
            ws.RenderSourceView();
        if (doc.workImage().valid)
            ws.RenderWorkView();
    };
    bool loaded = false;
    model.onLoaded([&] {
        loaded = true;
        redraw();
    });
    const bool ok = ws.ui().runDialog(model) == DialogEnd::Ok;
    const std::vector<ChipColor> edited(palette.colours, palette.colours + palette.count);
    const bool changed = ok && !std::equal(opening.begin(), opening.end(), edited.begin(), [](const ChipColor& a, const ChipColor& b) {
        return a.index == b.index && a.u == b.u && a.v == b.v && a.y == b.y;
    });
    const DocumentError error = ok ? doc.setChipColours(doc.currentChipId(), edited)
                                   : doc.restoreChipColours(doc.currentChipId(), opening);
    if (error != DocumentError::None)
        return CommandResult::stopped("Out of memory for color indexing");
    const bool recoloured = recolour();
    if (changed || (!ok && loaded) || recoloured) {
        // The chip filters of both views show the colours the chip keeps.
        if (doc.sourceImage().valid)
            ws.RenderSourceView();
        if (doc.workImage().valid)
            ws.RenderWorkView();
    }
    return ok ? CommandResult::ok() : CommandResult::cancelled();
}
