// Views of the main window: rendering of the source and work images.
#include <algorithm>
#include <cstdio>

#include "image/DisplayPalettes.h"
#include "image/PalScreen.h"
#include "workspace/Workspace.h"

namespace {

DisplayPalettes palettesOf(const ChipPalettes& chips)
{
    DisplayPalettes p;
    for (int i = 0; i < kChipCount; ++i)
        p.chip[i] = &chips[VideoChip(i)];
    return p;
}

} // namespace

int Workspace::renderImage(const CYuvImage& image, Raster& view, int w, int h, int type) const
{
    if (type == kDisplayPal)
        return renderPalView(image, view, w, h, hiresPerPixel(doc_.importSettings().outPixel));
    const DisplayPalettes palettes = palettesOf(doc_.chips());
    return image.RenderToBitmap(view, w, h, type, &palettes);
}

// Both views take the source image's size, so that source and work show alike: the target's
// pixel aspect on this monitor, then at most 320 wide and 240 high.
void Workspace::viewSize(int& dw, int& dh, float& s) const
{
    viewSizeOf(doc_.sourceImage().width, doc_.sourceImage().height, dw, dh, s);
}

void Workspace::showNextImportScale()
{
    const ImportSettings& next = doc_.importSettings();
    if (next.outCols <= 0 || next.outRows <= 0)
        return;   // the picture decides
    int dw = 0, dh = 0;
    float s = 1;
    viewSizeOf(next.outCols * next.cellWidth, next.outRows * next.cellHeight, dw, dh, s);
    char scale[64];
    std::snprintf(scale, sizeof scale, "%1.3f (%i x %i)", double(s), dw, dh);
    setControlText(ctl::Scale, scale);
}

void Workspace::viewSizeOf(int sourceWidth, int sourceHeight, int& dw, int& dh, float& s) const
{
    // An absurd pixel ratio gives a view too narrow or too flat to draw, never an overflow.
    const double width = sourceWidth * doc_.importSettings().outPixel / window_.drawnPixel();
    dw = width >= 0 && width < 1e9 ? int(width) : (width >= 1e9 ? 1000000000 : 0);
    dh = sourceHeight;
    s = 1;
    if (dw > 320)
        s = 320.0f / dw;
    if (int(dh * s) > 240)
        s = s * 240 / (dh * s);
    if (s != 1) {
        dw = int(dw * s);
        dh = int(dh * s);
    }
    // However flat or narrow, a view keeps a pixel each way, so that it can be drawn.
    dw = std::max(dw, 1);
    dh = std::max(dh, 1);
}

void Workspace::RenderSourceView()
{
    int dw = 0, dh = 0;
    float s = 1;
    viewSize(dw, dh, s);
    char scale[64];
    std::snprintf(scale, sizeof scale, "%1.3f (%i x %i)", double(s), dw, dh);
    setControlText(ctl::Scale, scale);
    if (!ui_.showsViews())
        return;

    // Render into a fresh raster: a failure leaves the view as it was.
    Raster view;
    view.create(dw, dh, 32);
    if (renderImage(doc_.sourceImage(), view, doc_.sourceImage().width, doc_.sourceImage().height,
                    selection(ctl::FilterSource)) != 0) {
        // A view that cannot be drawn says so, but never fails the command that asked for it.
        message("Error rendering image", MessageIcon::Information);
        return;
    }
    window_.sourceView() = std::move(view);
    ui_.showView(ViewId::Source, window_.sourceView());
}

void Workspace::RenderWorkView(const CYuvImage* image)
{
    const CYuvImage& shown = image ? *image : doc_.workImage();
    const bool isWork = &shown == &doc_.workImage();
    if (!shown.valid)
        return;
    if (!ui_.showsViews()) {
        if (isWork)
            window_.setWorkViewUp(true);
        return;
    }
    int dw = 0, dh = 0;
    float s = 1;
    viewSize(dw, dh, s);
    window_.workView() = Raster();
    if (isWork)
        window_.workViewClean() = Raster();
    window_.workView().create(dw, dh, 32);
    // Another image shows at the work image's scale, from its top-left corner.
    if (renderImage(shown, window_.workView(), doc_.workImage().width, doc_.workImage().height,
                    selection(ctl::FilterWork)) != 0) {
        message("Error rendering work image", MessageIcon::Information);
        return;
    }
    if (isWork)
        clusters_.SaveCleanView();
    ui_.showView(ViewId::Work, window_.workView());
}

bool Workspace::workViewShown() const
{
    if (!ui_.showsViews())
        return window_.workViewUp();
    return !window_.workView().empty() && !window_.workViewClean().empty();
}
