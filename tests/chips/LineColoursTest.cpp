// The line-by-line modes as the colour limits keep them: every pixel row of a character within
// what the display lets it show, for Color and Best, each way of treating the leftmost columns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chips/BestColour.h"
#include "chips/ColourLimit.h"
#include "chips/LineColours.h"
#include "chips/SubsetCache.h"
#include "support/Hosts.h"
#include "support/TestSupport.h"

namespace {

using namespace linemode;

struct ModeCase {
    LineMode mode;
    FliBug bug;
    bool best;
    int background;   // given, or kNoBackground to search one a line
    DitherMode dither = DitherMode::Diffusion;
};

std::string nameOf(const testing::TestParamInfo<ModeCase>& info)
{
    const ModeCase& c = info.param;
    const char* bugs[] = {"Blank", "Use", "BlankBoth"};
    const char* dithers[] = {"Diffusion", "Ordered", "None"};
    return std::string(c.mode == LineMode::Fli ? "Fli" : "Afli") + bugs[int(c.bug)] + (c.best ? "Best" : "Color") +
           (c.background >= 0 ? "Background" + std::to_string(c.background) : "Searched") + dithers[int(c.dither)];
}

class LineModeLimit : public testing::TestWithParam<ModeCase> {
protected:
    ChipPalettes chips;
    CYuvImage image;
    CAnalysisData analysis;
    SubsetCache cache;

    // The whole screen: 40 characters of 8 rows across 25, one cell a row of a character.
    void limit(const ModeCase& c)
    {
        ASSERT_TRUE(chips.load(VideoChip::VIC2));
        const int cellW = lineModeCellWidth(c.mode);
        ASSERT_TRUE(testsupport::fillNoise(image, 40 * cellW, 200, 7, -60, 60));
        ASSERT_EQ(analysis.Reanalyse(image, cellW, 1), 0);
        analysis.Finish(image);
        ColourLimitJob job;
        job.image = &image;
        job.analysis = &analysis;
        job.chip = &chips[VideoChip::VIC2];
        job.cache = &cache;
        job.maxColours = lineModeColours(c.mode);
        job.background = c.background;
        job.lineMode = c.mode;
        job.fliBug = c.bug;
        job.dither = c.dither;
        QuietHost host;
        const ColourLimitResult result =
            c.best ? bestColourLimit(BestColourJob(job, c.mode == LineMode::Fli ? 2 : 1), host) : colourLimit(job, host);
        ASSERT_EQ(result, ColourLimitResult::Done);
    }

    int colourAt(int x, int y) const
    {
        const ChipPalette& chip = chips[VideoChip::VIC2];
        const int i = image.index(x, y);
        return roundedTableColour(chip.table, image.yPlane[i], image.uPlane[i], image.vPlane[i]);
    }
};

TEST_P(LineModeLimit, EveryRowShowsOnlyWhatTheDisplayGivesIt)
{
    const ModeCase& c = GetParam();
    limit(c);
    if (HasFatalFailure())
        return;
    const bool fli = c.mode == LineMode::Fli;
    const int cellW = lineModeCellWidth(c.mode);
    for (int row = 0; row < 200; ++row)
        for (int col = 0; col < 40; ++col) {
            // One background a raster line: the one given, else the one searched for it.
            const int background = analysis.cell(kBugColumns, row).colours[0];
            if (fli && c.background >= 0) {
                ASSERT_EQ(background, c.background) << row;
            }
            const uint8_t* list = analysis.cell(col, row).colours;
            std::set<int> allowed;
            const bool left = col < kBugColumns, right = c.bug == FliBug::BlankBoth && col >= 40 - kBugColumns;
            if (left || right) {
                // Light grey for the hires rows; the background, or with "use" light grey and orange.
                if (!fli)
                    allowed = {kBugScreenColour};
                else if (c.bug == FliBug::Use && left)
                    allowed = {background, kBugScreenColour, kBugColourRam};
                else
                    allowed = {background};
            } else if (fli) {
                // The background, two of its own, and the colour RAM colour its character shares.
                EXPECT_EQ(list[0], background) << col << "," << row;
                EXPECT_EQ(list[3], analysis.cell(col, row - row % 8).colours[3]) << col << "," << row;
                allowed = {list[0], list[1], list[2], list[3]};
            } else {
                allowed = {list[0], list[1]};
            }
            for (int x = col * cellW; x < (col + 1) * cellW; ++x)
                ASSERT_TRUE(allowed.count(colourAt(x, row))) << "pixel " << x << "," << row << " colour " << colourAt(x, row);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LineModeLimit,
    testing::Values(ModeCase{LineMode::Fli, FliBug::Blank, false, 0}, ModeCase{LineMode::Fli, FliBug::Use, false, 6},
                    ModeCase{LineMode::Fli, FliBug::BlankBoth, false, 0},
                    ModeCase{LineMode::Fli, FliBug::Blank, false, 0, DitherMode::Ordered},
                    ModeCase{LineMode::Fli, FliBug::Blank, false, kNoBackground},
                    ModeCase{LineMode::Fli, FliBug::Use, false, kNoBackground, DitherMode::None},
                    ModeCase{LineMode::Fli, FliBug::Blank, true, kNoBackground},
                    ModeCase{LineMode::Fli, FliBug::Use, true, 0}, ModeCase{LineMode::Fli, FliBug::BlankBoth, true, 11},
                    ModeCase{LineMode::Fli, FliBug::Use, true, kNoBackground, DitherMode::None},
                    ModeCase{LineMode::Afli, FliBug::Blank, false, kNoBackground},
                    ModeCase{LineMode::Afli, FliBug::BlankBoth, false, kNoBackground},
                    ModeCase{LineMode::Afli, FliBug::Use, true, kNoBackground},
                    ModeCase{LineMode::Afli, FliBug::BlankBoth, true, kNoBackground, DitherMode::Ordered}),
    nameOf);

// The colour RAM colour of a character is the one its rows need most: a character whose every
// row mixes the background with two colours of its own and one colour they all share takes
// that shared one.
TEST(ColourRam, TakesTheColourEveryRowOfTheCharacterNeeds)
{
    const int cols = 2, rows = 8, width = cols * 4;
    std::vector<float> cost(size_t(width) * rows * kColours, 100.0f);
    const auto wants = [&](int x, int y, int colour) { cost[(size_t(y) * width + size_t(x)) * kColours + size_t(colour)] = 0; };
    for (int y = 0; y < rows; ++y) {
        // Character 0: background 0, colour 9 in every row, two colours of the row's own.
        wants(0, y, 0), wants(1, y, 9), wants(2, y, 1 + y % 7), wants(3, y, 2 + y % 6);
        // Character 1: colour 12 in every row.
        wants(4, y, 12), wants(5, y, 1 + y % 5), wants(6, y, 6 + y % 4), wants(7, y, 0);
    }
    bool usable[kColours];
    std::fill(usable, usable + kColours, true);
    const std::vector<uint8_t> ram = chooseColourRam(cost, cols, rows, 0, usable);
    ASSERT_EQ(ram.size(), 2u);
    EXPECT_EQ(ram[0], 9);
    EXPECT_EQ(ram[1], 12);
}

} // namespace
