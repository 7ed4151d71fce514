// Views of the main window: rendering of the source and work images, and the selection marks
// kept on the work view (the clean copy holds the view as rendered, without marks).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image/DisplayPalettes.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kOutline = 0;
constexpr int kIsolate = 1;
constexpr int kRemove = 2;

DisplayPalettes palettesOf(const ChipPalettes& chips)
{
    DisplayPalettes p;
    for (int i = 0; i < kChipCount; ++i)
        p.chip[i] = &chips[VideoChip(i)];
    return p;
}

bool usable(const Raster& r) { return !r.empty() && r.planes() == 1 && r.supported(); }

bool sameLayout(const Raster& a, const Raster& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.bitsPerPixel() == b.bitsPerPixel() &&
           a.data().size() == b.data().size();
}

} // namespace

// Both views take the source image's size, so that source and work show alike: the target's
// pixel aspect on this monitor, then at most 320 wide and 240 high.
void Workspace::viewSize(int& dw, int& dh, float& s) const
{
    // An absurd pixel ratio gives a view too narrow or too flat to draw, never an overflow.
    const double width = doc_.sourceImage().width * doc_.importSettings().outPixel / window_.yourPixel();
    dw = width >= 0 && width < 1e9 ? int(width) : (width >= 1e9 ? 1000000000 : 0);
    dh = doc_.sourceImage().height;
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

    // Render into a fresh raster: a failure leaves the view as it was.
    Raster view;
    view.create(dw, dh, 32);
    const DisplayPalettes palettes = palettesOf(doc_.chips());
    if (doc_.sourceImage().RenderToBitmap(view, doc_.sourceImage().width, doc_.sourceImage().height, selection(ctl::FilterSource),
                                   &palettes) != 0) {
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
    int dw = 0, dh = 0;
    float s = 1;
    viewSize(dw, dh, s);
    window_.workView() = Raster();
    if (isWork)
        window_.workViewClean() = Raster();
    window_.workView().create(dw, dh, 32);
    // Another image shows at the work image's scale, from its top-left corner.
    const DisplayPalettes palettes = palettesOf(doc_.chips());
    if (shown.RenderToBitmap(window_.workView(), doc_.workImage().width, doc_.workImage().height, selection(ctl::FilterWork),
                             &palettes) != 0) {
        message("Error rendering work image", MessageIcon::Information);
        return;
    }
    if (isWork)
        SaveCleanView();
    ui_.showView(ViewId::Work, window_.workView());
}

void Workspace::SaveCleanView()
{
    if (window_.workView().empty())
        return;
    window_.workViewClean() = window_.workView();
}

void Workspace::RestoreCleanView()
{
    if (!usable(window_.workView()) || !usable(window_.workViewClean()) || !sameLayout(window_.workView(), window_.workViewClean()))
        return;
    if (selection(ctl::SelectShow) == kIsolate)
        window_.workView().clear();
    else
        window_.workView().data() = window_.workViewClean().data();
    ui_.showView(ViewId::Work, window_.workView());
}

void Workspace::MarkCells(int cols, int rows, int c0, int r0, int c1, int r1)
{
    if (!usable(window_.workView()) || cols <= 0 || rows <= 0)
        return;
    const int mode = selection(ctl::SelectShow);
    if (mode != kOutline && mode != kIsolate && mode != kRemove)
        return;
    // Isolate brings pixels back from the clean view; without one there is nothing to show.
    if (mode == kIsolate && (!usable(window_.workViewClean()) || !sameLayout(window_.workView(), window_.workViewClean())))
        return;

    const int bw = window_.workView().width();
    const int bh = window_.workView().height();
    const float ex = float(bw) / cols;
    const float ey = float(bh) / rows;
    // Outline draws just outside the cells, the other modes on the cells themselves.
    const int x0 = int(ex * c0) - (mode == kOutline ? 1 : 0);
    const int x1 = int(ex * c1) - (mode == kOutline ? 0 : 1);
    const int y0 = int(ey * r0) - (mode == kOutline ? 1 : 0);
    const int y1 = int(ey * r1) - (mode == kOutline ? 0 : 1);
    if (x0 >= bw || x1 < 0 || y0 >= bh || y1 < 0 || y1 < y0 || x1 < x0)
        return;

    const int left = std::max(x0, 0);
    const int right = std::min(x1, bw - 1);
    const int top = std::max(y0, 0);
    const int bottom = std::min(y1, bh - 1);
    if (mode == kOutline) {
        static const uint8_t kMark[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        auto mark = [&](int x, int y) {
            const uint8_t* c = kMark[(y + x) % 3];
            window_.workView().setPixel(x, y, c[0], c[1], c[2]);
        };
        for (int y = top; y <= bottom; ++y) {
            if (y == y0 || y == y1) {
                for (int x = left; x <= right; ++x)
                    mark(x, y);
            } else {
                mark(left, y);
                if (x1 != left && x1 < bw)
                    mark(x1, y);
            }
        }
    } else {
        const int bytes = window_.workView().bitsPerPixel() / 8;
        const size_t span = size_t(right - left + 1) * size_t(bytes);
        for (int y = top; y <= bottom; ++y) {
            const size_t at = size_t(y) * size_t(window_.workView().rowLength()) + size_t(left) * size_t(bytes);
            if (mode == kIsolate)
                std::memcpy(window_.workView().bits() + at, window_.workViewClean().bits() + at, span);
            else
                std::memset(window_.workView().bits() + at, 0, span);
        }
    }
    ui_.showView(ViewId::Work, window_.workView());
}
