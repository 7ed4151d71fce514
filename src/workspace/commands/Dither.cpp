// "Dither": error diffusion of the work image onto the current chip.
#include <algorithm>

#include "chips/Ditherer.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// Rows dithered between two reports of progress.
constexpr int kBandRows = 16;

} // namespace

CommandResult runDither(Workspace& ws, const DitherParams& params)
{
    Document& doc = ws.document();
    CYuvImage& image = doc.editWorkImage();
    Ditherer ditherer;
    const Strengths& s = params.strengths;
    if (ditherer.init(&image, &doc.editCurrentChip(), s.y, s.u, s.v) != 0)
        return CommandResult::nothing();
    // A stop part way puts the image back as it was.
    CYuvImage before;
    before.CopyFrom(image);
    if (!before.valid)
        return CommandResult::stopped("Not enough memory.");
    ditherer.halveLuma();
    // Bottom band first, as the whole rectangle is dithered: each band passes its error on to
    // the rows above it, so the bands give the same picture as one rectangle.
    for (int bottom = image.height; bottom > 0; bottom -= kBandRows) {
        const int top = std::max(0, bottom - kBandRows);
        ditherer.ditherRect(PixelRect{0, top, image.width, bottom}, true, true, nullptr, 0, 0, nullptr);
        if (!ws.progress(image.height - top, image.height)) {
            image.CopyFrom(before);
            return CommandResult::cancelled();
        }
    }
    ws.RenderWorkView();

    // The re-analysis keeps every cell's cluster number and flags.
    if (CommandResult realigned = ws.realignWork(); !realigned.done())
        return realigned;
    return CommandResult::ok();
}
