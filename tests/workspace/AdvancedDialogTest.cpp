// The rules of "Advanced...": the colour-filter panel's boxes and sliders, refusals and the
// order OK takes the whole-number boxes in; the crop panel's cells and pixels and its ratio;
// the container's OK reading both back.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/TestSupport.h"
#include "workspace/AdvancedDialog.h"

namespace {

// Counts the beeps and remembers what the panels wrote.
struct Sink {
    int beeps = 0;
    std::vector<int> changed;
    PanelSink make()
    {
        PanelSink s;
        s.changed = [this](int id) { changed.push_back(id); };
        s.beep = [this](int frequency, int milliseconds) {
            EXPECT_EQ(frequency, 3000);
            EXPECT_EQ(milliseconds, 100);
            ++beeps;
        };
        return s;
    }
};

using testsupport::windowImportSettings;

class FilterPanel : public testing::Test {
protected:
    void SetUp() override { panel.open(); }
    Sink sink;
    ColorFilterPanel panel{windowImportSettings(), sink.make()};
};

TEST_F(FilterPanel, OpensWithTheDefaultsInTheirFormatsAndSlidersAtTheirDefaults)
{
    EXPECT_EQ(sink.beeps, 0);
    EXPECT_EQ(panel.text(filterctl::LumaScale), "1.000");
    EXPECT_EQ(panel.text(filterctl::LumaBias), "  0");
    EXPECT_EQ(panel.text(filterctl::HueBias), "  0");
    EXPECT_EQ(panel.text(filterctl::LumaMax), "255");
    EXPECT_EQ(panel.text(filterctl::LumaMin), "0");
    EXPECT_EQ(panel.position(filterctl::LumaScaleSlider), 127);
    EXPECT_EQ(panel.position(filterctl::ChromaBiasSlider), 127);
    EXPECT_EQ(panel.position(filterctl::HueBiasSlider), 179);
}

// A value is kept as its box shows it: opening and OK store the text read back.
TEST(FilterPanelOpening, StoresTheValuesReadBackFromTheBoxes)
{
    Sink sink;
    ImportSettings s = windowImportSettings();
    s.lumaScale = 1.23456;
    s.hueBias = -12.7;
    ColorFilterPanel panel(s, sink.make());
    panel.open();
    EXPECT_EQ(panel.text(filterctl::LumaScale), "1.235");
    EXPECT_EQ(panel.settings().lumaScale, 1.235);
    EXPECT_EQ(panel.text(filterctl::HueBias), "-13");
    EXPECT_EQ(panel.settings().hueBias, -13.0);
    EXPECT_EQ(panel.position(filterctl::HueBiasSlider), 192);
    EXPECT_EQ(sink.beeps, 0);
}

TEST(FilterPanelOpening, AValueOutsideItsRangeBeepsAndStays)
{
    Sink sink;
    ImportSettings s = windowImportSettings();
    s.chromaScale = 2.5;
    ColorFilterPanel panel(s, sink.make());
    panel.open();
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_EQ(panel.text(filterctl::ChromaScale), "2.500");
    EXPECT_EQ(panel.settings().chromaScale, 2.5);
    EXPECT_EQ(panel.position(filterctl::ChromaScaleSlider), 127);
}

struct Typed {
    int box;
    const char* text;
    bool accepted;
    double value;   // stored when accepted
    int position;   // of the slider when accepted
};

void PrintTo(const Typed& t, std::ostream* os) { *os << t.box << " \"" << t.text << '"'; }

class FilterTyping : public FilterPanel, public testing::WithParamInterface<Typed> {};

TEST_P(FilterTyping, TakesANumberInRangeAndMovesItsSliderOrBeepsAndKeepsTheOldValue)
{
    const Typed& t = GetParam();
    const FilterSliderField& f = *filterSliderField(t.box);
    const double before = panel.settings().*f.value;
    const int beforePosition = panel.position(f.slider);
    sink.changed.clear();
    panel.boxChanged(t.box, t.text);
    EXPECT_EQ(panel.text(t.box), t.text);   // the box keeps what was typed either way
    if (t.accepted) {
        EXPECT_EQ(sink.beeps, 0);
        EXPECT_EQ(panel.settings().*f.value, t.value);
        EXPECT_EQ(panel.position(f.slider), t.position);
        EXPECT_EQ(sink.changed, std::vector<int>{f.slider});   // the box is not rewritten
    } else {
        EXPECT_EQ(sink.beeps, 1);
        EXPECT_EQ(panel.settings().*f.value, before);
        EXPECT_EQ(panel.position(f.slider), beforePosition);
        EXPECT_TRUE(sink.changed.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FilterTyping,
    testing::Values(Typed{filterctl::LumaScale, "1.5", true, 1.5, 63},
                    Typed{filterctl::LumaScale, "2", false, 0, 0},
                    Typed{filterctl::LumaScale, "1.99", true, 1.99, 0},
                    Typed{filterctl::ChromaScale, "0", true, 0.0, 255},
                    Typed{filterctl::ChromaScale, "-0.1", false, 0, 0},
                    Typed{filterctl::LumaBias, "-", true, 0.0, 127},       // a sign alone reads as 0
                    Typed{filterctl::LumaBias, "-128", true, -128.0, 255},
                    Typed{filterctl::ChromaBias, "128", false, 0, 0},
                    Typed{filterctl::ChromaBias, "12abc", true, 12.0, 115},   // a prefix
                    Typed{filterctl::HueBias, "179.5", true, 179.5, 0},
                    Typed{filterctl::HueBias, "-180", true, -180.0, 359},
                    Typed{filterctl::HueBias, "180", false, 0, 0},
                    Typed{filterctl::LumaScale, "1e0", true, 1.0, 127},
                    Typed{filterctl::LumaScale, "1e", true, 1.0, 127},      // no digit: no exponent
                    Typed{filterctl::LumaScale, "1e999", false, 0, 0},
                    // Neither a not-a-number nor an infinity nor hex passes for a number in range.
                    Typed{filterctl::LumaScale, "nan", true, 0.0, 255},
                    Typed{filterctl::LumaBias, "inf", true, 0.0, 127},
                    Typed{filterctl::HueBias, "-infinity", true, 0.0, 179},
                    Typed{filterctl::LumaScale, "0x1p0", true, 0.0, 255}));

TEST_F(FilterPanel, ASliderStepWritesItsValueIntoTheBoxWithoutStartingAChange)
{
    panel.boxChanged(filterctl::LumaScale, "1.5");
    ASSERT_EQ(panel.position(filterctl::LumaScaleSlider), 63);
    sink.changed.clear();
    panel.sliderMoved(filterctl::LumaScaleSlider, 64);
    EXPECT_EQ(panel.settings().lumaScale, 1.4921875);
    EXPECT_EQ(panel.text(filterctl::LumaScale), "1.492");
    EXPECT_EQ(sink.changed, std::vector<int>{filterctl::LumaScale});
    // The panel's own write reaches it as a change too, and is ignored: the value stays exact.
    EXPECT_EQ(panel.settings().lumaScale, 1.4921875);

    panel.sliderMoved(filterctl::LumaScaleSlider, 0);
    EXPECT_EQ(panel.settings().lumaScale, 1.9921875);
    panel.sliderMoved(filterctl::HueBiasSlider, 359);
    EXPECT_EQ(panel.settings().hueBias, -180.0);
    EXPECT_EQ(panel.text(filterctl::HueBias), "-180");
    panel.sliderMoved(filterctl::ChromaBiasSlider, 0);
    EXPECT_EQ(panel.settings().chromaBias, 127.0);
    EXPECT_EQ(panel.text(filterctl::ChromaBias), "127");
    EXPECT_EQ(sink.beeps, 0);
}

// The panel ignores the change notification its own write raises.
TEST(FilterPanelWrites, ChangesTheyRaiseAreIgnored)
{
    Sink sink;
    ColorFilterPanel* self = nullptr;
    PanelSink s = sink.make();
    s.changed = [&self](int id) {
        if (self && id == filterctl::LumaScale)
            self->boxChanged(id, "0.5");   // what a front end's own change notification would say
    };
    ColorFilterPanel panel(windowImportSettings(), s);
    self = &panel;
    panel.open();
    panel.sliderMoved(filterctl::LumaScaleSlider, 64);
    EXPECT_EQ(panel.settings().lumaScale, 1.4921875);
    EXPECT_EQ(panel.position(filterctl::LumaScaleSlider), 64);
}

struct Left {
    int box;
    const char* text;
    int beeps;
    const char* shown;   // the box's text afterwards
    int stored;
};

void PrintTo(const Left& l, std::ostream* os) { *os << l.box << " \"" << l.text << '"'; }

class WholeNumberBox : public FilterPanel, public testing::WithParamInterface<Left> {};

TEST_P(WholeNumberBox, IsTakenWhenItLosesTheFocusClampedWithABeep)
{
    const Left& l = GetParam();
    panel.boxChanged(l.box, l.text);
    EXPECT_EQ(panel.settings().*filterByteField(l.box)->value, l.box == filterctl::LumaMax ? 255 : 0)
        << "taken only when the box is left";
    panel.boxLeft(l.box);
    EXPECT_EQ(sink.beeps, l.beeps);
    EXPECT_EQ(panel.text(l.box), l.shown);
    EXPECT_EQ(int(panel.settings().*filterByteField(l.box)->value), l.stored);
}

INSTANTIATE_TEST_SUITE_P(Boxes, WholeNumberBox,
                         testing::Values(Left{filterctl::LumaMax, "300", 1, "255", 255},
                                         Left{filterctl::LumaMin, "-4", 1, "0", 0},
                                         Left{filterctl::ChromaClipMin, "40", 0, "40", 40},
                                         Left{filterctl::ChromaClipLumaMin, "17 apples", 0, "17 apples", 17},
                                         Left{filterctl::ChromaClipLumaMin, "none", 0, "none", 0},
                                         // Beyond 32 bits (and beyond 64) it clamps, never wraps.
                                         Left{filterctl::ChromaClipMin, "4294967297", 1, "255", 255},
                                         Left{filterctl::ChromaClipMin, "99999999999999999999999", 1, "255", 255},
                                         Left{filterctl::LumaMin, "-4294967296", 1, "0", 0}));

TEST_F(FilterPanel, MinAndMaxPushEachOther)
{
    panel.boxChanged(filterctl::LumaMax, "100");
    panel.boxLeft(filterctl::LumaMax);
    panel.boxChanged(filterctl::LumaMin, "200");
    panel.boxLeft(filterctl::LumaMin);
    EXPECT_EQ(panel.settings().lumaMin, 200);
    EXPECT_EQ(panel.settings().lumaMax, 200);
    EXPECT_EQ(panel.text(filterctl::LumaMax), "200");

    panel.boxChanged(filterctl::LumaMax, "100");
    panel.boxLeft(filterctl::LumaMax);
    EXPECT_EQ(panel.settings().lumaMax, 100);
    EXPECT_EQ(panel.settings().lumaMin, 100);
    EXPECT_EQ(panel.text(filterctl::LumaMin), "100");
    EXPECT_EQ(sink.beeps, 0);
}

// OK takes "Luma Min", "Chroma Clip" "Min", "Max", then "Luminance" "Min": with "Max" typed as
// 50 and "Min" as 80, neither left, "Max" comes first and pulls the stored "Min" (0) nowhere;
// then "Min" 80 raises "Max" to 80.
TEST_F(FilterPanel, CommitTakesTheFourBoxesInItsOrder)
{
    panel.boxChanged(filterctl::LumaMax, "50");
    panel.boxChanged(filterctl::LumaMin, "80");
    panel.boxChanged(filterctl::ChromaClipMin, "300");
    panel.boxChanged(filterctl::ChromaClipLumaMin, "-1");
    sink.changed.clear();
    panel.commit();
    EXPECT_EQ(panel.settings().lumaMax, 80);
    EXPECT_EQ(panel.settings().lumaMin, 80);
    EXPECT_EQ(panel.settings().chromaClipMin, 255);
    EXPECT_EQ(panel.settings().chromaClipLumaMin, 0);
    EXPECT_EQ(sink.beeps, 2);
    // The boxes rewritten, in the order of the commit.
    EXPECT_EQ(sink.changed,
              (std::vector<int>{filterctl::ChromaClipLumaMin, filterctl::ChromaClipMin, filterctl::LumaMax}));
    EXPECT_EQ(panel.text(filterctl::LumaMax), "80");
}

// ---- the crop and size panel ----

class CropPanel : public testing::Test {
protected:
    void open(int cellWidth, int cellHeight, double outPixel = 1.0, int cols = 0, int rows = 0)
    {
        ImportSettings s = windowImportSettings();
        s.cellWidth = cellWidth;
        s.cellHeight = cellHeight;
        s.outPixel = outPixel;
        s.outCols = cols;
        s.outRows = rows;
        s.cropLeft = 3;
        s.cropBottom = 9;
        panel = std::make_unique<CropResizePanel>(s, sink.make());
        panel->open();
    }
    Sink sink;
    std::unique_ptr<CropResizePanel> panel;
};

TEST_F(CropPanel, OpensInPixelsWithTheCropAndTheRatio)
{
    open(8, 8, 1.0, 40, 25);
    EXPECT_EQ(panel->units(), SizeUnits::Pixels);
    EXPECT_EQ(panel->text(cropctl::Left), "3");
    EXPECT_EQ(panel->text(cropctl::Right), "0");
    EXPECT_EQ(panel->text(cropctl::Bottom), "9");
    EXPECT_EQ(panel->text(cropctl::X), "320");
    EXPECT_EQ(panel->text(cropctl::Y), "200");
    EXPECT_EQ(panel->text(cropctl::Ratio), "1.60");   // a real division, not 320 / 200 = 1
    panel->unitsChosen(SizeUnits::Cells);
    EXPECT_EQ(panel->text(cropctl::X), "40");
    EXPECT_EQ(panel->text(cropctl::Y), "25");
}

TEST_F(CropPanel, PixelsRoundUpToWholeCellsAndShowAgainOnLeaving)
{
    open(8, 8);
    EXPECT_EQ(panel->text(cropctl::X), "");
    EXPECT_EQ(panel->text(cropctl::Ratio), "");
    panel->boxChanged(cropctl::X, "100");
    EXPECT_EQ(panel->settings().outCols, 13);
    EXPECT_EQ(panel->text(cropctl::X), "100");
    EXPECT_EQ(panel->text(cropctl::Ratio), "");   // no height yet
    panel->boxLeft(cropctl::X);
    EXPECT_EQ(panel->text(cropctl::X), "104");
    panel->unitsChosen(SizeUnits::Cells);
    EXPECT_EQ(panel->text(cropctl::X), "13");
    panel->boxChanged(cropctl::Y, "25");
    EXPECT_EQ(panel->settings().outRows, 25);
    EXPECT_EQ(panel->text(cropctl::Ratio), "0.52");

    panel->boxChanged(cropctl::X, "0");
    EXPECT_EQ(panel->settings().outCols, 0);
    EXPECT_EQ(panel->text(cropctl::Ratio), "");
    panel->boxLeft(cropctl::X);
    EXPECT_EQ(panel->text(cropctl::X), "");
    EXPECT_EQ(sink.beeps, 0);
}

TEST_F(CropPanel, TheRatioIsOnTheTargetDisplay)
{
    open(4, 8, 1.6625, 40, 25);
    EXPECT_EQ(panel->text(cropctl::Ratio), "1.33");
    EXPECT_EQ(panel->text(cropctl::X), "160");
}

// Counts near and beyond 2^31 clamp: no cell count or pixel size wraps negative.
TEST_F(CropPanel, HugeCountsClampInsteadOfOverflowing)
{
    open(8, 8);
    panel->boxChanged(cropctl::X, "2147483647");
    EXPECT_EQ(panel->settings().outCols, 268435456);
    panel->boxChanged(cropctl::X, "99999999999999999999");
    EXPECT_EQ(panel->settings().outCols, 268435456);
    panel->unitsChosen(SizeUnits::Cells);
    panel->boxChanged(cropctl::X, "4294967304");
    EXPECT_EQ(panel->settings().outCols, INT32_MAX);
    panel->boxChanged(cropctl::Y, "1");
    panel->unitsChosen(SizeUnits::Pixels);
    EXPECT_EQ(panel->text(cropctl::X), "17179869176");   // INT32_MAX cells of 8 pixels
    EXPECT_EQ(panel->text(cropctl::Ratio), "2147483647.00");
    panel->boxChanged(cropctl::Top, "3000000000");
    EXPECT_EQ(panel->settings().cropTop, INT32_MAX);
}

TEST(CellsFromTyped, RoundsPixelsUpAndNeverOverflows)
{
    EXPECT_EQ(cellsFromTyped(100, SizeUnits::Pixels, 8), 13);
    EXPECT_EQ(cellsFromTyped(104, SizeUnits::Pixels, 8), 13);
    EXPECT_EQ(cellsFromTyped(105, SizeUnits::Pixels, 8), 14);
    EXPECT_EQ(cellsFromTyped(100, SizeUnits::Cells, 8), 100);
    EXPECT_EQ(cellsFromTyped(0, SizeUnits::Pixels, 8), 0);
    EXPECT_EQ(cellsFromTyped(-5, SizeUnits::Cells, 8), 0);
    EXPECT_EQ(cellsFromTyped(INT32_MAX, SizeUnits::Pixels, 3), 715827883);
    EXPECT_EQ(cellsFromTyped(LLONG_MAX, SizeUnits::Pixels, 1), INT32_MAX);
}

// ---- the container ----

TEST(AdvancedContainer, OkReadsTheFilterRecordWithTheCropOverIt)
{
    Sink sink;
    ImportSettings s = windowImportSettings();
    s.forceGrey = 1;
    s.cellWidth = 4;
    AdvancedDialog dialog(s, sink.make());
    dialog.boxChanged(filterctl::LumaScale, "1.5");
    dialog.boxChanged(filterctl::LumaMax, "300");   // still being typed when OK comes
    dialog.boxChanged(cropctl::X, "160");
    dialog.boxChanged(cropctl::Y, "200");
    dialog.boxChanged(cropctl::Right, "7");
    const ImportSettings out = dialog.ok();
    EXPECT_EQ(out.lumaScale, 1.5);
    EXPECT_EQ(out.lumaMax, 255);
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_EQ(out.outCols, 40);
    EXPECT_EQ(out.outRows, 25);
    EXPECT_EQ(out.cropRight, 7);
    EXPECT_EQ(out.forceGrey, 1);   // carried through
    EXPECT_EQ(out.cellWidth, 4);
    EXPECT_EQ(dialog.shown(cropctl::Units), "Pixels");
    EXPECT_EQ(dialog.shown(filterctl::LumaScaleSlider), "63");
    EXPECT_EQ(dialog.shown(advctl::Ok), "OK");
}

TEST(AdvancedContainer, ControlsAreListedInAscendingIdOrder)
{
    int last = 0;
    for (const AdvancedControl& c : advancedControls()) {
        EXPECT_GT(c.id, last);
        last = c.id;
    }
    EXPECT_STREQ(advancedControl(1140)->label, "X");
    EXPECT_STREQ(advancedControl(1142)->label, "Units");
    EXPECT_STREQ(advancedControl(1143)->label, "Ratio");
}

// "Fit" says how a picture of other proportions meets the size: each item is handed back by
// OK, shown as the list shows it; "Units" stays as it was.
TEST(AdvancedContainer, FitIsChosenFromItsListAndHandedBack)
{
    Sink sink;
    AdvancedDialog dialog(windowImportSettings(), sink.make());
    EXPECT_EQ(dialog.shown(cropctl::Fit), "Crop");
    const std::pair<int, PictureFit> items[] = {{2, PictureFit::Pad}, {0, PictureFit::Stretch}, {1, PictureFit::Crop}};
    for (const auto& [index, fit] : items) {
        dialog.choose(cropctl::Fit, index);
        EXPECT_EQ(dialog.shown(cropctl::Fit), kFitItems[index]);
        EXPECT_EQ(dialog.find(cropctl::Fit)->selection, index);
        EXPECT_EQ(dialog.shown(cropctl::Units), "Pixels");
        EXPECT_EQ(dialog.ok().fit, fit);
    }
    dialog.choose(cropctl::Fit, 3);   // no such item
    EXPECT_EQ(dialog.ok().fit, PictureFit::Crop);
}

} // namespace
