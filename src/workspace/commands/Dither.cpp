// "Dither": error diffusion of the work image onto the current chip.
#include "chips/Ditherer.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runDither(Workspace& ws)
{
    Document& doc = ws.document();
    CYuvImage& image = doc.workImage();
    if (!image.valid)
        return CommandResult::stopped();
    Ditherer ditherer;
    if (ditherer.init(&image, &doc.currentChip(), ws.strength(ctl::StrengthY), ws.strength(ctl::StrengthU),
                      ws.strength(ctl::StrengthV)) != 0)
        return CommandResult::stopped();
    ditherer.halveLuma();
    ditherer.ditherRect(PixelRect{0, 0, image.width, image.height}, true, true, nullptr, 0, 0, nullptr);
    ws.RenderWorkView();

    // The re-analysis keeps every cell's cluster number and flags.
    if (CommandResult realigned = ws.realignWork(); !realigned.done())
        return realigned;
    return CommandResult::ok();
}
