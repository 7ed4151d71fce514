#include <gtest/gtest.h>

#include <algorithm>

#include "support/FakeUi.h"
#include "support/DocumentSetup.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb at(const Raster& raster, int x, int y)
{
    uint8_t r, g, b;
    raster.pixel(x, y, r, g, b);
    return {r, g, b};
}

class Views : public testing::Test {
protected:
    Views() : ws(ui, nullptr)
    {
        ws.initialise(MonitorInfo{510, 287, 1920, 1080});
        ws.window().setYourPixel(1.0);
    }
    int shown(ViewId view) const { return int(std::count(ui.viewsShown.begin(), ui.viewsShown.end(), view)); }

    FakeUi ui;
    Workspace ws;
};

struct SizeCase {
    int width, height;
    double outPixel;
    int dw, dh;
    const char* scale;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " out pixel " << c.outPixel;
}

class ViewSize : public Views, public testing::WithParamInterface<SizeCase> {};

TEST_P(ViewSize, FitsTheViewAndReportsTheScale)
{
    const SizeCase c = GetParam();
    testsupport::fillSource(ws.document(), c.width, c.height, 100, 0, 0);
    testsupport::changeImportSettings(ws.document(), [&](ImportSettings& s) { s.outPixel = c.outPixel; });
    ws.RenderSourceView();
    EXPECT_EQ(ws.text(ctl::Scale), c.scale);
    EXPECT_EQ(ws.window().sourceView().width(), c.dw);
    EXPECT_EQ(ws.window().sourceView().height(), c.dh);
    EXPECT_EQ(ws.window().sourceView().bitsPerPixel(), 32);
    EXPECT_EQ(ui.lastSourceView.width(), c.dw);
    EXPECT_EQ(ui.lastSourceView.height(), c.dh);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewSize,
                         testing::Values(SizeCase{320, 200, 1.0, 320, 200, "1.000 (320 x 200)"},
                                         SizeCase{320, 200, 2.0, 320, 100, "0.500 (320 x 100)"},
                                         SizeCase{160, 400, 1.0, 96, 240, "0.600 (96 x 240)"},
                                         SizeCase{160, 200, 1.6625, 266, 200, "1.000 (266 x 200)"},
                                         SizeCase{16, 16, 1.0, 16, 16, "1.000 (16 x 16)"}));

TEST_F(Views, TheViewWidthFollowsYourPixel)
{
    testsupport::fillSource(ws.document(), 200, 100, 100, 0, 0);
    ws.window().setYourPixel(0.5);   // monitor pixels half as wide as high: the view doubles in width
    ws.RenderSourceView();
    EXPECT_EQ(ws.text(ctl::Scale), "0.800 (320 x 80)");
    EXPECT_EQ(ws.window().sourceView().width(), 320);
    EXPECT_EQ(ws.window().sourceView().height(), 80);
}

TEST_F(Views, AnAbsurdPixelRatioStillGivesAViewOfAPixelEachWay)
{
    // Too flat, too narrow, flat from the image itself: each view keeps at least 1 x 1 and is drawn.
    struct Case {
        int width, height;
        double outPixel;
        int dw, dh;
    };
    for (const Case& c : {Case{320, 200, 1e12, 320, 1}, Case{64, 48, 255, 320, 1}, Case{64, 48, 1e-300, 1, 48},
                          Case{2048, 3, 1.6625, 320, 1}, Case{1, 2048, 1.6625, 1, 240}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.outPixel));
        testsupport::fillSource(ws.document(), c.width, c.height, 100, 0, 0);
        testsupport::changeImportSettings(ws.document(), [&](ImportSettings& s) { s.outPixel = c.outPixel; });
        ui.messages.clear();
        ws.RenderSourceView();
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(ws.window().sourceView().width(), c.dw);
        EXPECT_EQ(ws.window().sourceView().height(), c.dh);
    }
}

TEST_F(Views, SourceViewUsesTheSourceFilter)
{
    testsupport::fillSource(ws.document(), 16, 8, 120, -30, 20);
    ws.RenderSourceView();
    EXPECT_EQ(at(ws.window().sourceView(), 3, 3), (Rgb{148, 116, 66}));
    ws.chooseItem(ctl::FilterSource, 20);   // "Red"
    EXPECT_EQ(at(ws.window().sourceView(), 3, 3), (Rgb{148, 0, 0}));
    EXPECT_EQ(at(ui.lastSourceView, 3, 3), (Rgb{148, 0, 0}));
    EXPECT_EQ(shown(ViewId::Source), 2);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Views, ChipPreviewsUseTheWorkspacePalettes)
{
    // VIC-II red (80, -20, 47) looks up table position (80, -32, 32), whose nearest VIC-II
    // colour is 8 (95, -36, 36): shown as (145.47, 81.64, 31.24).
    testsupport::fillSource(ws.document(), 16, 8, 80, -20, 47);
    ws.chooseItem(ctl::FilterSource, 3);   // "VIC-II"
    ASSERT_FALSE(ws.window().sourceView().empty());
    EXPECT_EQ(at(ws.window().sourceView(), 0, 0), (Rgb{145, 81, 31}));
}

TEST_F(Views, AOnePixelWideSourceStillShows)
{
    testsupport::fillSource(ws.document(), 16, 8, 200, 0, 0);
    ws.RenderSourceView();
    // One pixel wide and 2048 high: the view keeps one column.
    testsupport::fillSource(ws.document(), 1, 2048, 50, 0, 0);
    ws.RenderSourceView();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ws.window().sourceView().width(), 1);
    EXPECT_EQ(ws.window().sourceView().height(), 240);
    EXPECT_EQ(at(ws.window().sourceView(), 0, 100), (Rgb{50, 50, 50}));
    EXPECT_EQ(shown(ViewId::Source), 2);
}

TEST_F(Views, WorkViewKeepsACleanCopy)
{
    testsupport::fillSource(ws.document(), 16, 8, 100, 0, 0);
    testsupport::fillWork(ws.document(), 16, 8, 60, 0, 0);
    ws.RenderWorkView();
    ASSERT_EQ(ws.window().workView().width(), 16);
    EXPECT_EQ(ws.window().workView().bitsPerPixel(), 32);
    EXPECT_EQ(at(ws.window().workView(), 5, 5), (Rgb{60, 60, 60}));
    EXPECT_EQ(ws.window().workViewClean().data(), ws.window().workView().data());
    EXPECT_EQ(shown(ViewId::Work), 1);
    EXPECT_EQ(at(ui.lastWorkView, 5, 5), (Rgb{60, 60, 60}));
}

TEST_F(Views, WorkViewUsesTheWorkFilter)
{
    testsupport::fillSource(ws.document(), 16, 8, 100, 0, 0);
    testsupport::fillWork(ws.document(), 16, 8, 255, 0, 127);
    ws.chooseItem(ctl::FilterWork, 29);   // "Cyan" shows (255.5 -> 255) in green and blue
    EXPECT_EQ(at(ws.window().workView(), 0, 0), (Rgb{255, 255, 255}));
    ws.chooseItem(ctl::FilterWork, 6);    // "Luma"
    EXPECT_EQ(at(ws.window().workView(), 0, 0), (Rgb{255, 255, 255}));
    ws.chooseItem(ctl::FilterWork, 23);   // "Green": 255 - 0.714 * 127
    EXPECT_EQ(at(ws.window().workView(), 0, 0), (Rgb{0, 164, 0}));
}

TEST_F(Views, AnotherImageShowsAtTheWorkScaleAndLeavesTheCleanCopy)
{
    testsupport::fillSource(ws.document(), 16, 8, 100, 0, 0);
    testsupport::fillWork(ws.document(), 16, 8, 60, 0, 0);
    ws.RenderWorkView();
    const Raster clean = ws.window().workViewClean();
    CYuvImage font;
    testsupport::fillImage(font, 8, 4, 200, 0, 0);
    ws.RenderWorkView(&font);
    EXPECT_EQ(ws.window().workView().width(), 16);
    EXPECT_EQ(at(ws.window().workView(), 7, 3), (Rgb{200, 200, 200}));
    EXPECT_EQ(at(ws.window().workView(), 8, 3), (Rgb{0, 0, 0}));   // beyond the image: black
    EXPECT_EQ(at(ws.window().workView(), 7, 4), (Rgb{0, 0, 0}));
    EXPECT_EQ(ws.window().workViewClean().data(), clean.data());
    EXPECT_EQ(shown(ViewId::Work), 2);
}

TEST_F(Views, AnInvalidImageIsNotShown)
{
    testsupport::fillSource(ws.document(), 16, 8, 100, 0, 0);
    CYuvImage none;
    ws.RenderWorkView(&none);
    ws.RenderWorkView();   // no work image either
    EXPECT_TRUE(ws.window().workView().empty());
    EXPECT_EQ(shown(ViewId::Work), 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Views, AOnePixelWideWorkViewStillShows)
{
    testsupport::fillSource(ws.document(), 16, 8, 100, 0, 0);
    testsupport::fillWork(ws.document(), 16, 8, 60, 0, 0);
    ws.RenderWorkView();
    testsupport::fillSource(ws.document(), 1, 2048, 50, 0, 0);   // a view one pixel wide
    ws.RenderWorkView();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ws.window().workView().width(), 1);
    EXPECT_EQ(shown(ViewId::Work), 2);
}

// Marks on a 16 x 16 view of a 4 x 4 grid of 4 x 4 cells; the work image is a gradient so
// that restored pixels can be told apart.
class Marks : public Views {
protected:
    void SetUp() override
    {
        testsupport::fillSource(ws.document(), 16, 16, 100, 0, 0);
        CYuvImage work;
        testsupport::fillImage(work, 16, 16, 0, 0, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                work.yPlane[work.index(x, y)] = uint8_t(8 + x * 8 + y);
        ASSERT_EQ(ws.document().replaceWorkImage(work), DocumentError::None);
        ws.RenderWorkView();
        ASSERT_EQ(ws.window().workView().width(), 16);
        ASSERT_EQ(ws.window().workView().height(), 16);
    }
    Rgb clean(int x, int y) const { return at(ws.window().workViewClean(), x, y); }
    static Rgb outline(int x, int y)
    {
        static const Rgb colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        return colours[(x + y) % 3];
    }
    // Every pixel is either marked as expected or unchanged.
    template <typename Marked>
    void expectOutline(Marked marked)
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(at(ws.window().workView(), x, y), marked(x, y) ? outline(x, y) : clean(x, y)) << x << "," << y;
    }
};

TEST_F(Marks, OutlineAroundTheFirstCellStartsInsideTheView)
{
    ws.clusters().MarkCells(4, 4, 0, 0, 1, 1);
    // The top edge and the left edge would lie on row and column -1: the top is not drawn,
    // the left edge falls on column 0. Right edge on column 4, bottom edge on row 4.
    expectOutline([](int x, int y) { return (y <= 4 && (x == 0 || x == 4)) || (y == 4 && x <= 4); });
    EXPECT_EQ(at(ws.window().workView(), 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(ws.window().workView(), 4, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(at(ui.lastWorkView, 4, 4), (Rgb{0, 0, 255}));
}

TEST_F(Marks, OutlineOfARectangleLiesJustOutsideItsCells)
{
    ws.clusters().MarkCells(4, 4, 1, 1, 3, 2);   // cells x 4..11, y 4..7
    expectOutline([](int x, int y) {
        const bool across = (y == 3 || y == 8) && x >= 3 && x <= 12;
        const bool sides = y > 3 && y < 8 && (x == 3 || x == 12);
        return across || sides;
    });
}

TEST_F(Marks, OutlineAtTheLastCellsLosesTheEdgesBeyondTheView)
{
    ws.clusters().MarkCells(4, 4, 3, 3, 4, 4);   // right and bottom edges on column and row 16
    expectOutline([](int x, int y) { return (y == 11 && x >= 11) || (y > 11 && x == 11); });
}

TEST_F(Marks, RemoveBlackensTheCells)
{
    ws.chooseItem(ctl::SelectShow, 2);
    ws.clusters().MarkCells(4, 4, 0, 0, 2, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(at(ws.window().workView(), x, y), x < 8 && y < 4 ? Rgb({0, 0, 0}) : clean(x, y)) << x << "," << y;
}

TEST_F(Marks, IsolateShowsOnlyTheMarkedCells)
{
    ws.chooseItem(ctl::SelectShow, 1);
    ws.clusters().RestoreCleanView();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(at(ws.window().workView(), x, y), (Rgb{0, 0, 0}));
    ws.clusters().MarkCells(4, 4, 1, 1, 3, 2);
    ws.clusters().MarkCells(4, 4, 0, 3, 1, 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool marked = (x >= 4 && x < 12 && y >= 4 && y < 8) || (x < 4 && y >= 12);
            EXPECT_EQ(at(ws.window().workView(), x, y), marked ? clean(x, y) : Rgb({0, 0, 0})) << x << "," << y;
        }
    EXPECT_EQ(at(ui.lastWorkView, 5, 5), clean(5, 5));
}

TEST_F(Marks, RestoreRemovesTheMarks)
{
    ws.clusters().MarkCells(4, 4, 1, 1, 2, 2);
    ASSERT_NE(ws.window().workView().data(), ws.window().workViewClean().data());
    const int before = shown(ViewId::Work);
    ws.clusters().RestoreCleanView();
    EXPECT_EQ(ws.window().workView().data(), ws.window().workViewClean().data());
    EXPECT_EQ(shown(ViewId::Work), before + 1);
}

TEST_F(Marks, RenderingTheWorkImageAgainClearsTheMarks)
{
    ws.clusters().MarkCells(4, 4, 1, 1, 2, 2);
    ws.RenderWorkView();
    EXPECT_EQ(ws.window().workView().data(), ws.window().workViewClean().data());
    EXPECT_EQ(at(ws.window().workView(), 3, 3), clean(3, 3));
}

struct NothingCase {
    int mode;
    int cols, rows, c0, r0, c1, r1;
};

void PrintTo(const NothingCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << ", grid " << c.cols << "x" << c.rows << ", cells (" << c.c0 << ", " << c.r0
        << ")-(" << c.c1 << ", " << c.r1 << ")";
}

class MarksOutside : public Marks, public testing::WithParamInterface<NothingCase> {};

TEST_P(MarksOutside, DrawNothing)
{
    const NothingCase c = GetParam();
    ws.chooseItem(ctl::SelectShow, c.mode);
    const int before = shown(ViewId::Work);
    ws.clusters().MarkCells(c.cols, c.rows, c.c0, c.r0, c.c1, c.r1);
    EXPECT_EQ(ws.window().workView().data(), ws.window().workViewClean().data());
    EXPECT_EQ(shown(ViewId::Work), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarksOutside,
                         testing::Values(NothingCase{2, 4, 4, 4, 0, 5, 1},     // starts beyond the right
                                         NothingCase{2, 4, 4, 0, 4, 1, 5},     // starts below the bottom
                                         NothingCase{2, 4, 4, -3, 0, 0, 1},    // ends left of the view
                                         NothingCase{2, 4, 4, 2, 2, 1, 3},     // ends before it starts
                                         NothingCase{2, 4, 4, 1, 1, 1, 2},     // no columns
                                         NothingCase{0, 4, 4, 2, 3, 3, 1},     // rows reversed
                                         NothingCase{2, 0, 4, 0, 0, 1, 1},     // no grid
                                         NothingCase{2, 4, -1, 0, 0, 1, 1}));

TEST_F(Marks, NoSelectShowModeDrawsNothing)
{
    ws.setSelection(ctl::SelectShow, -1);
    ws.clusters().MarkCells(4, 4, 0, 0, 2, 2);
    EXPECT_EQ(ws.window().workView().data(), ws.window().workViewClean().data());
}

TEST_F(Views, MarksNeedAWorkView)
{
    ws.clusters().MarkCells(4, 4, 0, 0, 1, 1);
    ws.clusters().RestoreCleanView();
    ws.clusters().SaveCleanView();
    EXPECT_TRUE(ws.window().workView().empty());
    EXPECT_TRUE(ws.window().workViewClean().empty());
    EXPECT_EQ(shown(ViewId::Work), 0);
}

} // namespace
