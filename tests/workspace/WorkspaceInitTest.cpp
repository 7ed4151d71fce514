#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdint>

#include "support/DocumentSetup.h"
#include "support/FakeUi.h"
#include "workspace/Workspace.h"

namespace {

struct MonitorCase {
    MonitorInfo monitor;
    const char* yourPixel;
};

void PrintTo(const MonitorCase& c, std::ostream* os)
{
    *os << c.monitor.mmWidth << "x" << c.monitor.mmHeight << " mm, " << c.monitor.pxWidth << "x" << c.monitor.pxHeight
        << " pixels";
}

class MonitorAspect : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorAspect, YourPixelFromTheMonitor)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise(GetParam().monitor);
    EXPECT_EQ(ws.text(ctl::YourPixel), GetParam().yourPixel);
}

INSTANTIATE_TEST_SUITE_P(Monitors, MonitorAspect,
                         testing::Values(MonitorCase{{510, 287, 1920, 1080}, "1.000"},
                                         MonitorCase{{376, 301, 1280, 1024}, "0.999"},
                                         MonitorCase{{0, 287, 1920, 1080}, "1.000"},
                                         MonitorCase{{510, 0, 1920, 1080}, "1.000"},
                                         MonitorCase{{400, 20, 1000, 1000}, "1.000"},   // 20: out of range
                                         MonitorCase{{300, 200, 1000, 1000}, "1.500"}));

TEST(WorkspaceInit, ControlsStartAsTheWindowShowsThem)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({510, 287, 1920, 1080});
    EXPECT_EQ(ws.text(ctl::CellX), "8");
    EXPECT_EQ(ws.text(ctl::CellY), "8");
    EXPECT_EQ(ws.text(ctl::OutPixel), "1.000");
    EXPECT_EQ(ws.document().importSettings().outPixel, 1.0);
    EXPECT_EQ(ws.document().importSettings().cellWidth, 8);
    EXPECT_EQ(ws.document().importSettings().cellHeight, 8);
    // The 42 views of the colours, then the PAL screen.
    EXPECT_EQ(ws.control(ctl::FilterSource).items.size(), 43u);
    EXPECT_EQ(ws.control(ctl::FilterWork).items[size_t(ws.selection(ctl::FilterWork))], "(all)");
    EXPECT_EQ(ws.control(ctl::FilterSource).items[41], "Lightness");
    EXPECT_EQ(ws.control(ctl::FilterSource).items.back(), "PAL");
    EXPECT_EQ(ws.selection(ctl::WaveletType), 0);
    EXPECT_EQ(ws.selection(ctl::SelectArea), 0);
    EXPECT_EQ(ws.selection(ctl::SelectShow), 0);
    EXPECT_EQ(ws.selection(ctl::ItemShows), 1);
    EXPECT_EQ(ws.text(ctl::NewClusters), "-1");
    EXPECT_EQ(ws.text(ctl::Max), "256");
    EXPECT_EQ(ws.text(ctl::QuickInfo), "Monitor Size 510x287 mm, Resolution 1920x1080 pixels");
    EXPECT_EQ(ws.control(ctl::Chip).items, (std::vector<std::string>{"TED", "VDC", "VIC-I", "VIC-II"}));
    EXPECT_EQ(ws.selection(ctl::Chip), 0);
    EXPECT_EQ(&ws.document().editCurrentChip(), &ws.document().chips()[VideoChip::TED]);
    EXPECT_EQ(&ws.document().currentCache(), &ws.document().subsetCache(VideoChip::TED));
    EXPECT_TRUE(ws.checked(ctl::AndDither));
    EXPECT_EQ(ws.text(ctl::StrengthY), "80");
    EXPECT_EQ(ws.text(ctl::StrengthU), "70");
    EXPECT_EQ(ws.text(ctl::StrengthV), "75");
    EXPECT_EQ(ws.control(ctl::SpinU).rangeMax, 100);
    EXPECT_EQ(ws.text(ctl::PerCell), "2");
    EXPECT_EQ(ws.text(ctl::OldCount), "0");
    EXPECT_EQ(ws.document().saveSettings().saveType, SaveType::ColourBmp);
    EXPECT_FALSE(ui.clusterWindowVisible);
    for (VideoChip chip : {VideoChip::TED, VideoChip::VDC, VideoChip::VIC1, VideoChip::VIC2})
        EXPECT_EQ(ws.document().chips()[chip].built, 1);
}

TEST(WorkspaceInit, ChipListPicksPaletteAndCache)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    ws.chooseItem(ctl::Chip, 3);
    EXPECT_EQ(&ws.document().editCurrentChip(), &ws.document().chips()[VideoChip::VIC2]);
    EXPECT_EQ(&ws.document().currentCache(), &ws.document().subsetCache(VideoChip::VIC2));
    ws.chooseItem(ctl::Chip, 1);
    EXPECT_EQ(&ws.document().editCurrentChip(), &ws.document().chips()[VideoChip::VDC]);
    EXPECT_EQ(&ws.document().currentCache(), &ws.document().subsetCache(VideoChip::VDC));
    ws.chooseItem(ctl::Chip, 9);   // no such item: nothing changes
    EXPECT_EQ(&ws.document().editCurrentChip(), &ws.document().chips()[VideoChip::VDC]);
}

// With an output size in cells, "Scale" tells the view the next import gives as each setting
// changes: a cell size that keeps the pixels under pixels twice as wide shows the squash before
// the import; a target puts the settings back together.
TEST(WorkspaceInit, ScaleTellsTheViewOfTheNextImport)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    ws.setControlText(ctl::YourPixel, "1.000");
    ws.leaveControl(ctl::YourPixel);
    ws.typeText(ctl::CellX, "4");
    EXPECT_EQ(ws.text(ctl::Scale), "");   // the picture decides its size
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) {
        s.outCols = 40;
        s.outRows = 25;
        s.cellWidth = 8;
    });
    ws.typeText(ctl::CellX, "8");
    EXPECT_EQ(ws.text(ctl::Scale), "1.000 (320 x 200)");
    ws.typeText(ctl::CellX, "4");   // 80 columns of 4: the same 320 pixels
    EXPECT_EQ(ws.text(ctl::Scale), "1.000 (320 x 200)");
    ws.typeText(ctl::OutPixel, "2");
    EXPECT_EQ(ws.text(ctl::Scale), "0.500 (320 x 100)");
    const auto& names = ws.control(ctl::Target).items;
    ws.chooseItem(ctl::Target, int(std::find(names.begin(), names.end(), "Koala") - names.begin()));
    EXPECT_EQ(ws.document().importSettings().outCols, 40);
    EXPECT_EQ(ws.text(ctl::Scale), "1.000 (320 x 200)");
}

TEST(WorkspaceInit, CellSizeEditsRescaleTheOutputWidth)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) { s.outCols = 40; });
    ws.typeText(ctl::CellX, "4");
    EXPECT_EQ(ws.document().importSettings().outCols, 80);
    EXPECT_EQ(ws.document().importSettings().cellWidth, 4);
    ws.typeText(ctl::CellX, "3");
    EXPECT_EQ(ws.document().importSettings().outCols, 107);   // (80 * 4 + 2) / 3
    for (const char* bad : {"0", "-4", "abc", ""}) {
        ws.typeText(ctl::CellX, bad);
        EXPECT_EQ(ws.document().importSettings().cellWidth, 3) << bad;
        EXPECT_EQ(ws.document().importSettings().outCols, 107) << bad;
    }
    // Typing 12 passes through 1: the output is rescaled at each step.
    ws.typeText(ctl::CellX, "1");
    EXPECT_EQ(ws.document().importSettings().outCols, 321);
    ws.typeText(ctl::CellX, "12");
    EXPECT_EQ(ws.document().importSettings().outCols, 27);
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) { s.outRows = 0; });
    ws.typeText(ctl::CellY, "16");
    EXPECT_EQ(ws.document().importSettings().cellHeight, 16);
    EXPECT_EQ(ws.document().importSettings().outRows, 0);
    // A size near 2^31 cells grows no further when the cells shrink: it never wraps.
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) { s.outRows = INT32_MAX; });
    ws.typeText(ctl::CellY, "1");
    EXPECT_EQ(ws.document().importSettings().outRows, INT32_MAX);
}

TEST(WorkspaceInit, LongRunsOfDigitsSaturateInsteadOfWrapping)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    // 2^32 + 2, 2^32 + 1 and 2^31 would read as 2, 1 and a negative number if they wrapped.
    ws.typeText(ctl::PerCell, "4294967298");
    EXPECT_EQ(ws.controlInt(ctl::PerCell), INT_MAX);
    ws.typeText(ctl::CellX, "4294967297");
    EXPECT_EQ(ws.document().importSettings().cellWidth, INT_MAX);
    ws.typeText(ctl::StrengthY, "2147483648");
    ws.leaveControl(ctl::StrengthY);
    EXPECT_EQ(ws.text(ctl::StrengthY), "100");
    ws.typeText(ctl::StrengthU, "-99999999999999999999999");
    ws.leaveControl(ctl::StrengthU);
    EXPECT_EQ(ws.text(ctl::StrengthU), "0");
    // "New" reads 0x and octal, and saturates the same way.
    ws.typeText(ctl::NewClusters, "0x100000001");
    EXPECT_EQ(ws.controlInt(ctl::NewClusters, 0), INT_MAX);
    // A rescaled output width is held within int as well.
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) { s.outCols = 40; });
    ws.typeText(ctl::CellY, "8");
    ws.typeText(ctl::CellX, "1");
    EXPECT_EQ(ws.document().importSettings().outCols, INT_MAX);
}

TEST(WorkspaceInit, OutPixelAndStrengthEdits)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    ws.typeText(ctl::OutPixel, "1.6625");
    EXPECT_DOUBLE_EQ(ws.document().importSettings().outPixel, 1.6625);
    ws.typeText(ctl::OutPixel, "-2");
    EXPECT_DOUBLE_EQ(ws.document().importSettings().outPixel, 1.6625);
    ws.typeText(ctl::StrengthY, "140");
    ws.leaveControl(ctl::StrengthY);
    EXPECT_EQ(ws.text(ctl::StrengthY), "100");
    ws.typeText(ctl::StrengthU, "-5");
    ws.leaveControl(ctl::StrengthU);
    EXPECT_EQ(ws.text(ctl::StrengthU), "0");
    EXPECT_FLOAT_EQ(ws.strength(ctl::StrengthV), 0.75f);
    // Whole percent times 0.01, rounded once to single precision: 80 gives the float nearest 0.8.
    ws.typeText(ctl::StrengthY, "80");
    EXPECT_EQ(ws.strength(ctl::StrengthY), 0.8f);
}

TEST(WorkspaceInit, DisplayChangeRewritesYourPixel)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({510, 287, 1920, 1080});
    ws.displayChanged({300, 200, 1000, 1000});
    EXPECT_EQ(ws.text(ctl::QuickInfo), "New video mode! 1000x1000");
    EXPECT_EQ(ws.text(ctl::YourPixel), "1.500");
    EXPECT_DOUBLE_EQ(ws.window().yourPixel(), 1.5);
    // Without the start-up range: a ratio of 20 is taken, rounded to the text.
    ws.displayChanged({400, 20, 1000, 1000});
    EXPECT_EQ(ws.text(ctl::YourPixel), "20.000");
    EXPECT_DOUBLE_EQ(ws.window().yourPixel(), 20.0);
}

} // namespace
