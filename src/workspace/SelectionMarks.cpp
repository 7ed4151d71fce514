// The selection marks on the work view: the clean copy holds the view as rendered, without
// marks; the marks live only in the view.
#include <algorithm>
#include <cstring>

#include "workspace/ClusterListView.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kOutline = 0;
constexpr int kIsolate = 1;
constexpr int kRemove = 2;

bool usable(const Raster& r) { return !r.empty() && r.planes() == 1 && r.supported(); }

bool sameLayout(const Raster& a, const Raster& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.bitsPerPixel() == b.bitsPerPixel() &&
           a.data().size() == b.data().size();
}

} // namespace

void ClusterListView::SaveCleanView()
{
    if (window().workView().empty())
        return;
    window().workViewClean() = window().workView();
}

void ClusterListView::RestoreCleanView()
{
    if (!usable(window().workView()) || !usable(window().workViewClean()) || !sameLayout(window().workView(), window().workViewClean()))
        return;
    if (ws_.selection(ctl::SelectShow) == kIsolate)
        window().workView().clear();
    else
        window().workView().data() = window().workViewClean().data();
    ui().showView(ViewId::Work, window().workView());
}

void ClusterListView::MarkCells(int cols, int rows, int c0, int r0, int c1, int r1)
{
    if (!usable(window().workView()) || cols <= 0 || rows <= 0)
        return;
    const int mode = ws_.selection(ctl::SelectShow);
    if (mode != kOutline && mode != kIsolate && mode != kRemove)
        return;
    // Isolate brings pixels back from the clean view; without one there is nothing to show.
    if (mode == kIsolate && (!usable(window().workViewClean()) || !sameLayout(window().workView(), window().workViewClean())))
        return;

    const int bw = window().workView().width();
    const int bh = window().workView().height();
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
            window().workView().setPixel(x, y, c[0], c[1], c[2]);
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
        const int bytes = window().workView().bitsPerPixel() / 8;
        const size_t span = size_t(right - left + 1) * size_t(bytes);
        for (int y = top; y <= bottom; ++y) {
            const size_t at = size_t(y) * size_t(window().workView().rowLength()) + size_t(left) * size_t(bytes);
            if (mode == kIsolate)
                std::memcpy(window().workView().bits() + at, window().workViewClean().bits() + at, span);
            else
                std::memset(window().workView().bits() + at, 0, span);
        }
    }
    ui().showView(ViewId::Work, window().workView());
}

void ClusterListView::markCell(int cell)
{
    const CAnalysisData& a = doc().workAnalysis();
    if (cell < 0 || cell >= a.cellCount() || a.cols() <= 0)
        return;
    const int col = cell % a.cols(), row = cell / a.cols();
    MarkCells(a.cols(), a.rows(), col, row, col + 1, row + 1);
}
