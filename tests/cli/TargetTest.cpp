// The window's "Target" list brings what a one-word convert of the layout brings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/Options.h"
#include "support/FakeUi.h"
#include "workspace/Targets.h"
#include "workspace/Workspace.h"

namespace {

TEST(Target, EachItemSetsTheSettingsOfAOneWordConvert)
{
    FakeUi ui;
    Workspace ws{ui, nullptr};
    ws.initialise({510, 287, 1920, 1080});
    ASSERT_EQ(ws.selection(ctl::Target), 0);
    const std::vector<std::string>& names = targetNames();
    ASSERT_GE(names.size(), 7u);   // None, Koala, Doodle, Graphic 3, Graphic 6, Graphic 8, VDC dynamic
    for (int item = 1; item < int(names.size()); ++item) {
        const LayoutDescriptor* layout = targetLayout(item);
        ASSERT_NE(layout, nullptr);
        SCOPED_TRACE(layout->formatName);
        EXPECT_EQ(names[size_t(item)], layout->filterName);
        ConvertOptions o;
        std::string error;
        ASSERT_TRUE(parseConvertArguments({"in.png", std::string("out.") + (*layout->extension ? layout->extension : "bin"),
                                           "--format", layout->formatName},
                                          o, error))
            << error;
        ws.chooseItem(ctl::Target, item);
        const ImportSettings& s = ws.document().importSettings();
        EXPECT_EQ(int(ws.document().currentChipId()), o.chip);
        EXPECT_EQ(ws.selection(ctl::Chip), o.chip);
        EXPECT_EQ(s.cellWidth, o.cellWidth);
        EXPECT_EQ(s.cellHeight, o.cellHeight);
        EXPECT_EQ(ws.controlInt(ctl::CellX), o.cellWidth);
        EXPECT_EQ(s.outCols, o.import.outCols);
        EXPECT_EQ(s.outRows, o.import.outRows);
        EXPECT_DOUBLE_EQ(s.outPixel, std::atof(o.outPixel.c_str()));
        EXPECT_EQ(ws.controlInt(ctl::PerCell), o.colours);
        EXPECT_EQ(ws.selection(ctl::Background), o.background);
        EXPECT_EQ(ws.selection(ctl::LineMode), o.lineMode);
        EXPECT_EQ(ws.document().saveSettings().saveType, layout->type);   // Save As proposes it
    }
    // "None" leaves the settings as they are.
    const ImportSettings before = ws.document().importSettings();
    ws.chooseItem(ctl::Target, 0);
    EXPECT_EQ(ws.document().importSettings().cellWidth, before.cellWidth);
    EXPECT_EQ(ws.document().importSettings().outCols, before.outCols);
}

} // namespace
