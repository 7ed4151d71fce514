/*
 * Drives the Color, Dither and Error Info commands through a Workspace with a recording FakeUi,
 * and checks pixels, cell lists, cache counts and messages afterwards. A fixture paints a
 * synthetic picture, hands it over as the source and copies it into the work image; tests then set
 * controls, press a command and compare the document with what it held before. Two tests bypass
 * the commands, one running the colour limit engine with its own host and one formatting fixed
 * counters. The subset cache outlives a single Color run, so tests that compare runs either rely
 * on that or clear it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chips/ColourLimit.h"
#include "chips/Ditherer.h"
#include "output/Vic2Writer.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

// A small photo-like picture: smooth luma with edges, chroma that drifts in hue.
void paintPicture(CYuvImage& image, int width, int height, int seed = 0)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    // The waves and stripes keep luma within 128 plus or minus 115, so 13 to 243, before the disc
    // overrides it. The stripes are nine pixels wide and so drift against cells of 4, 8 or 16
    // pixels, which puts luma edges inside cells.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = image.index(x, y);
            const double fx = double(x) / width, fy = double(y) / height;
            // The seed shifts the phase of luma and U but not of V, so another seed gives another
            // picture of the same kind, and the same seed repeats it exactly.
            double luma = 128 + 90 * std::sin(fx * 5.1 + seed) * std::cos(fy * 3.7) + (x / 9 % 2 ? 25 : -25);
            // A disc around a third of the width and half the height, with a radius of a quarter
            // of the height, gets flat luma; for 64x48 that is radius 12 around (21, 24). Its
            // chroma still varies.
            if ((x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) < height * height / 16)
                luma = 235;
            image.yPlane[i] = uint8_t(std::clamp(int(luma), 0, 255));
            image.uPlane[i] = int8_t(std::clamp(int(50 * std::cos(fx * 4 + fy * 2 + seed)), -128, 127));
            image.vPlane[i] = int8_t(std::clamp(int(45 * std::sin(fy * 6 - fx)), -128, 127));
        }
}

// Finds the palette entry whose Y, U and V all equal the pixel exactly, taking the lowest index if
// two entries were alike. The result is -1 for a pixel that is no palette colour, which callers
// use to prove that an image was fully reduced.
int paletteIndex(const ChipPalette& chip, const CYuvImage& image, int x, int y)
{
    const int i = image.index(x, y);
    for (int c = 0; c < chip.count; ++c)
        if (chip.colours[c].y == image.yPlane[i] && chip.colours[c].u == image.uPlane[i] &&
            chip.colours[c].v == image.vPlane[i])
            return c;
    return -1;
}

// Base fixture for the command tests. The derived parameterised and background fixtures reuse its
// picture setup and statistics helpers, so a change to the starting state here reaches all of
// them.
class ColourCommands : public testing::Test {
protected:
    // Declared before ws because ws is constructed with it and reports to it: members are built in
    // this order and destroyed in reverse, so the recorder outlives the workspace.
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override { ws.initialise({510, 287, 1920, 1080}); }

    // A source picture copied into the work image, analysis complete, VIC-II chosen.
    void makeWork(int width, int height, int cellW, int cellH, int seed = 0)
    {
        // An ASSERT that fails in here returns only from makeWork; the calling test carries on
        // with whatever state was reached.
        CYuvImage picture;
        paintPicture(picture, width, height, seed);
        ASSERT_EQ(ws.document().takeSourcePicture(picture, cellW, cellH), DocumentError::None);
        ws.press(ctl::Copy);
        ASSERT_EQ(ws.document().workAnalysis().state, 2);
        // The message list must already be empty on entry as well, so a test that calls makeWork
        // again after a Color run has to clear the statistics box from ui.messages first.
        ASSERT_TRUE(ui.messages.empty()) << ui.lastMessage();
        // Views shown by Copy are forgotten, so that a later count of work views covers the
        // command under test alone.
        ui.viewsShown.clear();
        ws.chooseItem(ctl::Chip, 3);
        ASSERT_EQ(&ws.document().currentChip(), &ws.document().chips()[VideoChip::VIC2]);
    }
    void color(int m)
    {
        // The number goes in as text through the edit, as a user would enter it, so Color does its
        // own reading and range check.
        ws.typeText(ctl::PerCell, std::to_string(m));
        ws.press(ctl::Color);
    }
    // The pointer refers into ui.messages and dies when that list is cleared or grows; copy the
    // text before running another command. Null means that no statistics were shown, usually
    // because the command refused.
    const FakeUi::Message* statisticsBox() const
    {
        for (const FakeUi::Message& m : ui.messages)
            if (m.caption == "Pass 2 color")
                return &m;
        return nullptr;
    }
    // The number a line of the statistics starts with, found by the words after it.
    static int leadingNumber(const std::string& statistics, const char* words)
    {
        const size_t at = statistics.find(words);
        if (at == std::string::npos)
            return -1;
        // Steps back to the line break before the words, or to the start of the text for the first
        // line, and lets atoi read up to the first non-digit. In "...\r\n10 hard reductions
        // (25.00%)" the match begins at the space after 10, so the result is 10. Words that are
        // not found give -1, which tells a missing line from a count of zero.
        const size_t start = statistics.rfind('\n', at);
        return std::atoi(statistics.c_str() + (start == std::string::npos ? 0 : start + 1));
    }
    static int hardReductions(const std::string& statistics) { return leadingNumber(statistics, " hard reductions"); }
};

// Picture size, cell size and colours per cell for one run. The picture sides must be whole
// multiples of the cell sides, since the test walks full cells only.
struct LimitCase {
    int width, height, cellW, cellH, m;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LimitCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " cells " << c.cellW << "x" << c.cellH << " M " << c.m;
}

class ColourLimitEndToEnd : public ColourCommands, public testing::WithParamInterface<LimitCase> {};

// Checks the cell lists, the colour counts and the pixels against each other, so that none of the
// three can drift from the others unnoticed.
TEST_P(ColourLimitEndToEnd, EveryCellKeepsAtMostMColoursOfItsList)
{
    const LimitCase& p = GetParam();
    makeWork(p.width, p.height, p.cellW, p.cellH);
    color(p.m);
    ASSERT_NE(statisticsBox(), nullptr) << ui.lastMessage();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ws.document().workAnalysis().state, 4);
    const ChipPalette& chip = ws.document().chips()[VideoChip::VIC2];
    for (int r = 0; r < ws.document().workAnalysis().rows(); ++r)
        for (int c = 0; c < ws.document().workAnalysis().cols(); ++c) {
            const CellStats& cell = ws.document().workAnalysis().cell(c, r);
            // A list is ended by 0xFF unless it holds four colours, in which case there is no
            // terminator; hence the bound of 4 in the scan. Collecting into a set as well exposes
            // repeats, because the set would then be smaller than k.
            std::set<int> listed;
            int k = 0;
            while (k < 4 && cell.colours[k] != 0xFF)
                listed.insert(cell.colours[k++]);
            // Once the first 0xFF is met the rest of the list must be 0xFF too, so a reader may
            // stop there.
            for (int j = k; j < 4; ++j)
                EXPECT_EQ(cell.colours[j], 0xFF);
            ASSERT_GE(k, 1);
            ASSERT_LE(k, p.m) << c << "," << r;
            EXPECT_EQ(int(listed.size()), k) << "repeated colour";
            // The counts name exactly the listed colours.
            int total = 0;
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(cell.colourCounts[i] != 0, listed.count(i) == 1) << c << "," << r << " colour " << i;
                total += cell.colourCounts[i];
            }
            // A single count stops at 255, which matters only for the 16x16 cells: 256 pixels of
            // one colour are counted as min(256, 255) = 255, while with two colours the limit is
            // 510 and the sum is the full 256. An 8x8 cell sums to 64.
            EXPECT_EQ(total, std::min(p.cellW * p.cellH, 255 * k));
            // Every pixel of the limited image is a listed colour.
            for (int y = r * p.cellH; y < (r + 1) * p.cellH; ++y)
                for (int x = c * p.cellW; x < (c + 1) * p.cellW; ++x) {
                    // Compares the final work image, after both passes, so dithering in the second
                    // pass must not bring in a colour from outside the cell's own list.
                    const int colour = paletteIndex(chip, ws.document().workImage(), x, y);
                    ASSERT_GE(colour, 0) << x << "," << y;
                    ASSERT_EQ(listed.count(colour), 1u) << x << "," << y << " colour " << colour;
                }
        }
}

// Besides the usual 8x8 and 4x8 cells, the cases cover 16x16 cells, whose 256 pixels pass the
// limit of one count, odd heights with 4x3 cells, and 2x2 cells that have just four pixels for
// three colours.
INSTANTIATE_TEST_SUITE_P(ColourCommands, ColourLimitEndToEnd,
                         testing::Values(LimitCase{64, 48, 8, 8, 2}, LimitCase{64, 48, 8, 8, 3},
                                         LimitCase{64, 48, 8, 8, 4}, LimitCase{32, 48, 4, 8, 3},
                                         LimitCase{32, 48, 4, 8, 4}, LimitCase{48, 48, 16, 16, 2},
                                         LimitCase{12, 9, 4, 3, 2}, LimitCase{6, 6, 2, 2, 3}));

// The engine directly, to see the working copy between the passes.
struct CapturingHost : ColourLimitHost {
    CYuvImage workingCopy;
    std::string statistics;
    int rowsDone = 0;
    void passOneDone(const CYuvImage& copy, const std::string& text) override
    {
        // The pixels are copied because the test reads them after the run has finished, when the
        // second pass has already written its own result.
        workingCopy.CopyFrom(copy);
        statistics = text;
    }
    // Counts the reported rows; returning true lets the run continue to its end.
    bool progress(int, int) override
    {
        ++rowsDone;
        return true;
    }
};

// The recorded counts are compared with the picture handed over between the passes and not with
// the final image, since the second pass places pixels anew and may use the colours in other
// proportions.
TEST_F(ColourCommands, CountsAreThoseOfTheCellsAsPassOneLeftThem)
{
    makeWork(64, 48, 8, 8);
    CapturingHost host;
    ColourLimitJob job;
    // The job points straight at the document's own image, analysis, chip and cache, so the engine
    // changes the same objects that the assertions read afterwards.
    job.image = &ws.document().editWorkImage();
    job.analysis = &ws.document().editWorkAnalysis();
    job.chip = &ws.document().editCurrentChip();
    job.cache = &ws.document().editCurrentCache();
    job.maxColours = 3;
    ColourLimitCounters counters;
    ASSERT_EQ(colourLimit(job, host, &counters), ColourLimitResult::Done);
    // Rows are reported once in each pass: 48 lines in cells of 8 make 6 rows, and two passes give
    // 12.
    EXPECT_EQ(host.rowsDone, 2 * 6);
    ASSERT_TRUE(host.workingCopy.valid);
    const ChipPalette& chip = ws.document().currentChip();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            // Recounts each cell from the pixels. A cell has 64 of them, so the limit of 255 on a
            // count plays no part and the numbers must agree exactly.
            int counts[16] = {};
            for (int y = r * 8; y < r * 8 + 8; ++y)
                for (int x = c * 8; x < c * 8 + 8; ++x) {
                    const int colour = paletteIndex(chip, host.workingCopy, x, y);
                    ASSERT_GE(colour, 0);
                    ++counts[colour];
                }
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(int(ws.document().workAnalysis().cell(c, r).colourCounts[i]), counts[i]) << c << "," << r;
        }
    EXPECT_EQ(counters.errorCount, 48);   // every cell once, from the cache or a reduction
}

TEST_F(ColourCommands, SecondRunOnTheSamePictureTakesCachedSets)
{
    makeWork(64, 48, 8, 8);
    // Taken before the first run because Color overwrites the work image; without this copy the
    // second run would start from pixels that are already limited and prove nothing about the
    // cache.
    CYuvImage original;
    original.CopyFrom(ws.document().workImage());
    color(3);
    ASSERT_NE(statisticsBox(), nullptr);
    const std::string first = statisticsBox()->text;
    const int firstHard = hardReductions(first);
    const SubsetCache& cache = ws.document().currentCache();
    const int records = cache.recordCount;
    EXPECT_GT(firstHard, 0);
    EXPECT_GT(records, 0);

    ui.messages.clear();
    // Puts the pixels back first and then lays the 8x8 cells over them again, so the cells belong
    // to the restored picture. The cache is left alone on purpose, as it is the one thing that may
    // differ between the runs.
    ASSERT_EQ(ws.document().replaceWorkImage(original), DocumentError::None);
    ASSERT_EQ(ws.document().realignWork(8, 8), DocumentError::None);
    color(3);
    ASSERT_NE(statisticsBox(), nullptr);
    const std::string second = statisticsBox()->text;
    const int secondHard = hardReductions(second);
    // Most of the 48 cells accept a cached set at once; those reduced again find known sets.
    EXPECT_LT(2 * leadingNumber(second, " chaos calcs"), 48) << second;
    EXPECT_LT(secondHard, firstHard);
    // At most one new record for every four hard reductions of the first run: with 20 of those, up
    // to 5 new records pass and 6 fail, since 24 is more than 20.
    EXPECT_LE(4 * (cache.recordCount - records), firstHard) << second;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%i total palettes = %i old +%i new\r\n", cache.recordCount, records,
                  cache.recordCount - records);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(second.rfind(expected, 0), 0u) << second;
}

TEST_F(ColourCommands, StatisticsBoxShowsEveryLine)
{
    makeWork(64, 48, 8, 8);
    color(3);
    const FakeUi::Message* box = statisticsBox();
    ASSERT_NE(box, nullptr);
    const SubsetCache& cache = ws.document().currentCache();
    // Each line read back with its own format and written again must come out the same.
    std::vector<std::string> lines;
    // Cuts the text at each CR LF. The last line has no line break and is taken to the end of the
    // text, so nine lines mean eight breaks.
    for (size_t at = 0;;) {
        const size_t end = box->text.find("\r\n", at);
        lines.push_back(box->text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 9u) << box->text;
    char again[256];
    int n[3];
    double f[2];
    // The same strings serve sscanf and snprintf, which works because %i reads and writes an int
    // in both.
    const char* const counts[3] = {"%i total palettes = %i old +%i new", "%i total YUV maps = %i old +%i new",
                                   "%i total chip maps = %i old +%i new"};
    const int now[3] = {cache.recordCount, cache.signatureCount, cache.subsetCount};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(std::sscanf(lines[size_t(k)].c_str(), counts[k], &n[0], &n[1], &n[2]), 3) << lines[size_t(k)];
        // The cache was empty before this first run, so the old count is 0 and the new count
        // equals the present total.
        std::snprintf(again, sizeof again, counts[k], now[k], 0, now[k]);
        EXPECT_EQ(lines[size_t(k)], again);
    }
    ASSERT_EQ(std::sscanf(lines[3].c_str(), "%i chaos calcs; %lf average", &n[0], &f[0]), 2) << lines[3];
    // Saved at once, because n and f are reused for each following line.
    const int reductions = n[0];
    std::snprintf(again, sizeof again, "%i chaos calcs; %f average", n[0], f[0]);
    EXPECT_EQ(lines[3], again);
    ASSERT_EQ(std::sscanf(lines[4].c_str(), "%i error calcs; %lf average", &n[0], &f[0]), 2) << lines[4];
    EXPECT_EQ(n[0], 48);
    std::snprintf(again, sizeof again, "%i error calcs; %f average", n[0], f[0]);
    EXPECT_EQ(lines[4], again);
    ASSERT_EQ(std::sscanf(lines[5].c_str(), "%i hard reductions", &n[0]), 1) << lines[5];
    const int hard = n[0];
    EXPECT_GT(hard, 0);
    EXPECT_LE(hard, reductions);   // hard reductions are some of the reductions
    // The percentage is of all 48 cells and not of the reductions: 12 hard reductions would read
    // 25.00%.
    std::snprintf(again, sizeof again, "%i hard reductions (%2.2f%%)", hard, hard * 100.0 / 48);
    EXPECT_EQ(lines[5], again);
    ASSERT_EQ(std::sscanf(lines[6].c_str(), "%i trials = %lf per macroblock", &n[0], &f[0]), 2) << lines[6];
    EXPECT_GT(n[0], 48);
    std::snprintf(again, sizeof again, "%i trials = %2.1f per macroblock", n[0], n[0] / 48.0);
    EXPECT_EQ(lines[6], again);
    // The text does not show how the trials split between easy and hard cells, so the two ratios
    // cannot be worked out again here; reading and rewriting them checks the layout and the number
    // of decimals only.
    ASSERT_EQ(std::sscanf(lines[7].c_str(), "%lf trials / easy,\t%lf", &f[0], &f[1]), 2) << lines[7];
    std::snprintf(again, sizeof again, "%2.1f trials / easy,\t%2.1f (additional) trials / hard", f[0], f[1]);
    EXPECT_EQ(lines[7], again);
    ASSERT_EQ(std::sscanf(lines[8].c_str(), "%lfMiB total RAM = %lfMiB old + %ikiB new", &f[0], &f[1], &n[0]), 3)
        << lines[8];
    // The total and the new part come from the same byte estimate, once in MiB with one decimal
    // and once shifted right by 10 to whole kiB; the old part is zero as the cache started empty.
    std::snprintf(again, sizeof again, "%3.1fMiB total RAM = %3.1fMiB old + %ikiB new",
                  double(cache.estimatedBytes()) / 1048576.0, 0.0, int(cache.estimatedBytes() >> 10));
    EXPECT_EQ(lines[8], again);
    // The working copy shows between the passes, the limited work image at the end.
    int workViews = 0;
    for (ViewId v : ui.viewsShown)
        workViews += v == ViewId::Work;
    EXPECT_GE(workViews, 2);
}

// Fixed counters over 8 by 5 = 40 cells of 64 pixels pin the wording and the rounding. Ten hard
// reductions are 25% of 40, and 60 + 250 = 310 trials are 7.75 per cell, printed as 7.8. The 30
// cells without a hard reduction share 60 cached trials, 2.0 each, and the ten hard ones share
// 250, 25.0 each.
TEST(ColourLimitStatistics, FormatsEveryLine)
{
    ColourLimitCounters c;
    c.chaosSum = 640;
    c.chaosCount = 10;
    c.errorSum = 700;
    c.errorCount = 30;
    c.hardReductions = 10;
    c.cachedTrials = 60;
    c.otherTrials = 250;
    // The last value is the size in bytes: 1600 + 960 + 82400 = 84960 before and 97568 after. Both
    // print as 0.1 MiB. The growth of 12608 bytes gives 12 kiB because it is subtracted before
    // dividing; subtracting the whole kiB figures, 95 - 82, would give 13.
    const CacheCounts before{100, 120, 20, 16 * 100 + 8 * 120 + 4120 * 20};
    const CacheCounts now{110, 131, 23, 16 * 110 + 8 * 131 + 4120 * 23};
    const std::string text = colourLimitStatistics(c, before, now, 8, 5, 64);
    EXPECT_EQ(text, "110 total palettes = 100 old +10 new\r\n"
                    "131 total YUV maps = 120 old +11 new\r\n"
                    "23 total chip maps = 20 old +3 new\r\n"
                    "10 chaos calcs; 1.000000 average\r\n"
                    "30 error calcs; 3.162278 average\r\n"
                    "10 hard reductions (25.00%)\r\n"
                    "310 trials = 7.8 per macroblock\r\n"
                    "2.0 trials / easy,\t25.0 (additional) trials / hard\r\n"
                    "0.1MiB total RAM = 0.1MiB old + 12kiB new");

    // Without chaos, errors or hard reductions those parts are left out.
    const ColourLimitCounters none;
    // With zero counts the average lines and the part about hard trials vanish, as there is
    // nothing to divide by. The remaining lines still appear, with zeros.
    EXPECT_EQ(colourLimitStatistics(none, CacheCounts{}, CacheCounts{}, 4, 4, 64),
              "0 total palettes = 0 old +0 new\r\n"
              "0 total YUV maps = 0 old +0 new\r\n"
              "0 total chip maps = 0 old +0 new\r\n"
              "0 hard reductions (0.00%)\r\n"
              "0 trials = 0.0 per macroblock\r\n"
              "0.0 trials / easy\r\n"
              "0.0MiB total RAM = 0.0MiB old + 0kiB new");
}

TEST_F(ColourCommands, TedIsRefused)
{
    makeWork(64, 48, 8, 8);
    // Must come after makeWork, which itself selects item 3. The colour count of 2 used below is
    // valid, so the chip is the only ground for refusal.
    ws.chooseItem(ctl::Chip, 0);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    color(2);
    EXPECT_EQ(ui.lastMessage(), "Sorry, TED not supported for Color Limit.");
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
}

class BadMaxColours : public ColourCommands, public testing::WithParamInterface<const char*> {};

TEST_P(BadMaxColours, AreRefused)
{
    makeWork(64, 48, 8, 8);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    // Typed directly instead of through color(), since several of the values are not numbers at
    // all.
    ws.typeText(ctl::PerCell, GetParam());
    ws.press(ctl::Color);
    EXPECT_EQ(ui.lastMessage(), "Bad max colors / cell! (should be 2, 3, or 4).");
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
    // An empty cache shows that the refusal came before any colour set was worked out.
    EXPECT_EQ(ws.document().currentCache().recordCount, 0);
}

// The values 1 and 5 lie just outside the accepted range of 2 to 4; the others cover zero, a
// negative number, empty text and a letter.
INSTANTIATE_TEST_SUITE_P(ColourCommands, BadMaxColours, testing::Values("1", "5", "0", "", "x", "-3"));

TEST_F(ColourCommands, MismatchedAnalysisIsRefused)
{
    makeWork(64, 48, 8, 8);
    CYuvImage wider;
    paintPicture(wider, 72, 48);
    // Replacing the image does not lay out the cells again: the analysis still describes 8 columns
    // of 8 pixels, 64 in all, while the picture is now 72 wide.
    ASSERT_EQ(ws.document().replaceWorkImage(wider), DocumentError::None);
    color(2);
    EXPECT_EQ(ui.lastMessage(), "Analysis data does not match work image.");
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
}

TEST_F(ColourCommands, WithoutACompleteAnalysisNothingHappens)
{
    color(2);   // no work image at all
    EXPECT_TRUE(ui.messages.empty());
    makeWork(64, 48, 8, 8);
    // Sets the state by hand to an unfinished analysis while the picture stays valid, so this half
    // of the test covers the state check and the first call covers the absent picture.
    ws.document().editWorkAnalysis().state = AnalysisFirstPass;
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    color(2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
}

TEST_F(ColourCommands, CancellingTheClusterQuestionChangesNothing)
{
    makeWork(64, 48, 8, 8);
    // The returned index 0 is the cluster that the next line adds cell 5 to; membership shows up
    // as bit 0 in the flags of that cell, which is checked further down.
    ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 5), 0);
    ASSERT_GT(ws.document().editClusterSet().AddCell(5, 0, nullptr), 0);
    ws.window().setClusterListRows({{0, 1}});
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    // Read after the rows were set, so that a change reported by the setup itself is not mistaken
    // for one made by the command.
    const int listChanges = ui.clusterListChanges;
    // Queued before the command runs, because the question is asked and answered inside the press.
    ui.answers.push_back(Answer::Cancel);
    color(2);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Clusters will be cleared");
    EXPECT_EQ(ui.questions[0].buttons, Buttons::OkCancel);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
    // The cluster, the cell's flag and the window's rows must all survive together; clearing any
    // of them before the answer is known would leave the three in disagreement.
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 1);
    EXPECT_EQ(ws.document().workAnalysis().cell(5).flags & 1, 1);
    EXPECT_EQ(ws.window().clusterListRows().size(), 1u);
    EXPECT_EQ(ui.clusterListChanges, listChanges);
    EXPECT_EQ(ws.document().currentCache().recordCount, 0);
}

TEST_F(ColourCommands, AgreeingToTheQuestionClearsClustersAndLimits)
{
    makeWork(64, 48, 8, 8);
    ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 5), 0);
    ASSERT_GT(ws.document().editClusterSet().AddCell(5, 0, nullptr), 0);
    ws.window().setClusterListRows({{0, 1}});
    color(2);   // the question takes its default, OK
    ASSERT_EQ(ui.questions.size(), 1u);
    // Agreement clears all three places that know of the cluster: the set, the rows in the window
    // and the flags of the cell. The limit then runs to state 4.
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 0);
    EXPECT_TRUE(ws.window().clusterListRows().empty());
    EXPECT_EQ(ws.document().workAnalysis().state, 4);
    EXPECT_EQ(ws.document().workAnalysis().cell(5).flags, 0);
    EXPECT_NE(statisticsBox(), nullptr);
}

TEST_F(ColourCommands, ACachedSetWithMoreColoursThanAllowedIsNotTried)
{
    makeWork(64, 48, 8, 8);
    CYuvImage original;
    original.CopyFrom(ws.document().workImage());
    // Fills the cache with sets of up to four colours, which the later run with a limit of two
    // finds when it looks for a set to reuse.
    color(4);
    ASSERT_NE(statisticsBox(), nullptr);
    // Every set the M = 4 run cached has more than two colours or fewer: a run with M = 2 may
    // only use those of one or two colours.
    ui.messages.clear();
    ASSERT_EQ(ws.document().replaceWorkImage(original), DocumentError::None);
    ASSERT_EQ(ws.document().realignWork(8, 8), DocumentError::None);
    color(2);
    ASSERT_NE(statisticsBox(), nullptr);
    // The length of each list is what gives a wrongly reused set away: one with three or four
    // colours would make k exceed 2.
    for (int i = 0; i < ws.document().workAnalysis().cellCount(); ++i) {
        int k = 0;
        while (k < 4 && ws.document().workAnalysis().cell(i).colours[k] != 0xFF)
            ++k;
        EXPECT_LE(k, 2) << i;
    }
}

TEST_F(ColourCommands, DitherMatchesTheDithererAndKeepsClusters)
{
    makeWork(64, 48, 8, 8);
    ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 3), 0);
    ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 9), 1);
    for (int cell : {3, 4, 20})
        ASSERT_GT(ws.document().editClusterSet().AddCell(cell, 0, nullptr), 0);
    for (int cell : {9, 30})
        ASSERT_GT(ws.document().editClusterSet().AddCell(cell, 1, nullptr), 0);
    // Cluster numbers and flags are noted for all cells, including those in no cluster, so a stray
    // change outside the five assigned cells is caught as well.
    std::vector<uint16_t> clusters, flags;
    for (int i = 0; i < ws.document().workAnalysis().cellCount(); ++i) {
        clusters.push_back(ws.document().workAnalysis().cell(i).cluster);
        flags.push_back(ws.document().workAnalysis().cell(i).flags);
    }
    ws.typeText(ctl::StrengthY, "60");
    ws.typeText(ctl::StrengthU, "25");
    ws.typeText(ctl::StrengthV, "100");

    // The expected picture is made on a separate copy before the command runs, because Dither
    // replaces the pixels of the work image.
    CYuvImage expected;
    expected.CopyFrom(ws.document().workImage());
    Ditherer d;
    // The strengths as the edits give them: whole percent times 0.01.
    ASSERT_EQ(d.init(&expected, &ws.document().editCurrentChip(), float(60 * 0.01), float(25 * 0.01), float(100 * 0.01)), 0);
    // The order matters for the comparison: init, then halveLuma, then one ditherRect over the
    // whole 64x48 picture. The planes are compared byte for byte, so a different sequence or
    // division into rectangles in the command could show up here.
    d.halveLuma();
    d.ditherRect(PixelRect{0, 0, 64, 48}, false, false, nullptr, 0, 0, nullptr);

    ws.press(ctl::Dither);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), testsupport::planesOf(expected));
    EXPECT_TRUE(ui.messages.empty());
    // Measured anew, clusters kept.
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 2);
    // Adds up the luma of cell 0 from the dithered pixels. Equality with the stored sum shows that
    // the statistics were taken from the new picture and are not left over from the old one.
    int lumaSum = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            lumaSum += ws.document().workImage().yPlane[ws.document().workImage().index(x, y)];
    EXPECT_EQ(ws.document().workAnalysis().cell(0).y.sum, lumaSum);
    for (int i = 0; i < ws.document().workAnalysis().cellCount(); ++i) {
        EXPECT_EQ(ws.document().workAnalysis().cell(i).cluster, clusters[size_t(i)]) << i;
        EXPECT_EQ(ws.document().workAnalysis().cell(i).flags, flags[size_t(i)]) << i;
    }
    EXPECT_EQ(ws.document().workAnalysis().cell(20).flags & 1, 1);
    EXPECT_EQ(ws.document().workAnalysis().cell(30).cluster, 1);
}

TEST_F(ColourCommands, DitherWithoutPictureOrWithARefusedStrengthDoesNothing)
{
    // Pressed before any picture exists; the command has to return silently and must not create a
    // work image.
    ws.press(ctl::Dither);
    EXPECT_FALSE(ws.document().workImage().valid);
    EXPECT_TRUE(ui.messages.empty());
    makeWork(64, 48, 8, 8);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    ws.typeText(ctl::StrengthU, "150");   // typed, not yet corrected by leaving the edit
    ws.press(ctl::Dither);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace

namespace {

// Color reports its progress row by row and stops in pass 1 when asked, leaving the picture.
TEST_F(ColourCommands, ProgressRunsToTheTotalAndAStopInPassOneLeavesThePicture)
{
    makeWork(64, 48, 8, 8);
    CommandResult result = ws.press(ctl::Color);
    ASSERT_TRUE(result.done()) << result.message;
    EXPECT_EQ(ui.progressReports, 12);   // 6 rows, two passes
    EXPECT_EQ(ui.lastDone, 12);
    EXPECT_EQ(ui.lastTotal, 12);

    ui.messages.clear();
    // Seed 3 gives a different picture from the first run, and making it anew also brings the
    // analysis back from state 4 to state 2, which Color needs in order to start.
    makeWork(64, 48, 8, 8, 3);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    const CAnalysisData& analysis = ws.document().workAnalysis();
    // Copies the cells as one block by pointer range, which relies on the analysis storing them
    // contiguously in cell order.
    std::vector<CellStats> cellsBefore(&analysis.cell(0), &analysis.cell(0) + analysis.cellCount());
    ui.progressReports = 0;
    // A stop at 2 falls within the first six of the twelve rows, so it arrives in pass 1, before
    // the work image has been written.
    ui.stopAt = 2;
    result = ws.press(ctl::Color);
    EXPECT_EQ(result.status, CommandStatus::Cancelled);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_EQ(analysis.state, 2);
    // The cells that pass 1 had measured on its working copy describe the work image again.
    ASSERT_EQ(analysis.cellCount(), int(cellsBefore.size()));
    // Compares whole structures byte by byte, so any field that pass 1 touched and did not put
    // back fails the test, not just the colour lists.
    for (int i = 0; i < analysis.cellCount(); ++i)
        ASSERT_EQ(std::memcmp(&analysis.cell(i), &cellsBefore[size_t(i)], sizeof(CellStats)), 0) << "cell " << i;
    EXPECT_TRUE(ui.messages.empty()) << "a stop asked for is no failure to report";
}

// One way for Color to be refused, with the exact words expected. The name becomes part of the
// test name, so it must be unique and made of letters and digits.
struct ColourFailure {
    const char* name;
    int chip;
    const char* perCell;
    bool grid;   // false: the work image no longer matches its cells
    const char* message;
};

class ColourFailures : public ColourCommands, public testing::WithParamInterface<ColourFailure> {};

// The command, not the engine, words each refusal; the result carries the same words.
TEST_P(ColourFailures, AreToldAndReturned)
{
    const ColourFailure& f = GetParam();
    makeWork(64, 48, 8, 8);
    ws.chooseItem(ctl::Chip, f.chip);
    ws.typeText(ctl::PerCell, f.perCell);
    // With cells 16 wide the 8 columns would span 128 pixels against a picture of 64, so the grid
    // no longer fits.
    if (!f.grid)
        ws.document().editWorkAnalysis().cellW = 16;
    ui.messages.clear();
    const CommandResult result = ws.press(ctl::Color);
    // A refusal counts as Stopped, which callers can tell from Cancelled, the status of a run that
    // the user broke off.
    EXPECT_EQ(result.status, CommandStatus::Stopped);
    EXPECT_EQ(result.message, f.message);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, f.message);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
}

// Each case has a single fault and is valid otherwise, so the expected message does not depend on
// the order in which the command makes its checks.
INSTANTIATE_TEST_SUITE_P(Color, ColourFailures,
                         testing::Values(ColourFailure{"Ted", 0, "2", true, "Sorry, TED not supported for Color Limit."},
                                         ColourFailure{"FiveColours", 3, "5", true,
                                                       "Bad max colors / cell! (should be 2, 3, or 4)."},
                                         ColourFailure{"OneColour", 1, "1", true,
                                                       "Bad max colors / cell! (should be 2, 3, or 4)."},
                                         ColourFailure{"Grid", 3, "2", false,
                                                       "Analysis data does not match work image."}),
                         [](const testing::TestParamInfo<ColourFailure>& info) { return info.param.name; });

} // namespace

namespace {

// A shared background: with four colours per cell every cell's list starts with it (pair 00 is one
// register for the whole screen); with three it changes nothing.
class SharedBackground : public ColourCommands {
protected:
    // Color from a fresh cache on the same picture, with this background and colours per cell.
    std::vector<std::array<uint8_t, 4>> limit(const char* background, const char* perCell)
    {
        // The statistics box of an earlier call would trip the check for an empty message list in
        // makeWork.
        ui.messages.clear();
        makeWork(64, 48, 4, 8, 2);
        // Sets cached under another background or limit could be chosen again and change the
        // lists, so each call starts without them.
        doc().editCurrentCache().clear();
        ws.chooseItem(ctl::Background, itemOf(background));
        ws.typeText(ctl::PerCell, perCell);
        const CommandResult result = ws.press(ctl::Color);
        EXPECT_TRUE(result.done()) << result.message;
        std::vector<std::array<uint8_t, 4>> lists;
        const CAnalysisData& a = doc().workAnalysis();
        // The lists are copied by value because the next call rebuilds the analysis they come
        // from.
        for (int c = 0; c < a.cellCount(); ++c)
            lists.push_back({a.cell(c).colours[0], a.cell(c).colours[1], a.cell(c).colours[2], a.cell(c).colours[3]});
        return lists;
    }
    Document& doc() { return ws.document(); }
    int itemOf(const char* text)
    {
        const std::vector<std::string>& items = ws.control(ctl::Background).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == text)
                return int(i);
        // Reports the failure without leaving the function, since a fatal assertion cannot be used
        // where a value is returned; item 0 merely lets the test go on.
        ADD_FAILURE() << "no item " << text;
        return 0;
    }
};

TEST_F(SharedBackground, EveryCellOfFourColoursStartsWithIt)
{
    for (const char* choice : {"6", "auto"}) {
        const auto lists = limit(choice, "4");
        ASSERT_FALSE(lists.empty());
        // For "auto" the colour is not known beforehand, so the first cell supplies it and the
        // others must agree. The bound of 16 below rules out 0xFF, the mark for an empty entry.
        const uint8_t shared = lists[0][0];
        if (std::string(choice) == "6") {
            EXPECT_EQ(shared, 6);
        }
        EXPECT_LT(shared, 16);
        for (size_t c = 0; c < lists.size(); ++c)
            ASSERT_EQ(lists[c][0], shared) << choice << ": cell " << c;
    }
    // Without one, the cells choose their first colours freely (this picture has more than one).
    const auto free = limit("none", "4");
    // The counterpart to the loop above: if the first colours were equal even without a
    // background, the agreement found there would prove nothing.
    bool differ = false;
    for (const auto& list : free)
        differ = differ || list[0] != free[0][0];
    EXPECT_TRUE(differ);
}

TEST_F(SharedBackground, ThreeColoursPerCellAreUnaffected)
{
    // Compares full lists, order included, from runs that differ in the background choice alone.
    EXPECT_EQ(limit("6", "3"), limit("none", "3"));
    EXPECT_EQ(limit("auto", "3"), limit("none", "3"));
}

// A cell of four colours, one of them on a single pixel, and a fifth colour as the background:
// the background takes the place of the single pixel's colour, wherever that stands in the list.
TEST_F(SharedBackground, TheColourOfASinglePixelMakesRoomForIt)
{
    // Taking four neighbouring entries modulo 15 gives each cell four different colours. Cell 3
    // starts at entry 12 and wraps round: 13, 14, 15 and 0. Colour 6 is absent, so the background
    // is always a fifth colour.
    const uint8_t others[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15};   // all but 6
    const int cols = 3, rows = 3;
    // Cell k: four colours of its own, the (k % 4)th of them on one pixel.
    auto colourOf = [&](int k, int j) { return others[(4 * k + j) % 15]; };
    CYuvImage picture;
    testsupport::fillImage(picture, cols * 4, rows * 8, 0, 0, 0);
    const ChipPalette& chip = doc().chips()[VideoChip::VIC2];
    for (int y = 0; y < rows * 8; ++y)
        for (int x = 0; x < cols * 4; ++x) {
            const int k = x / 4 + cols * (y / 8), p = x % 4 + 4 * (y % 8);
            const int lone = k % 4;
            const int j = p == 13 ? lone : (lone + 1 + p % 3) % 4;
            const ChipColor& c = chip.colours[colourOf(k, j)];
            const int i = picture.index(x, y);
            // Exact palette values are written, so each source pixel already is one of the chip's
            // colours and the lone pixel is clearly the cheapest to give up.
            picture.yPlane[i] = c.y;
            picture.uPlane[i] = c.u;
            picture.vPlane[i] = c.v;
        }
    ASSERT_EQ(doc().takeSourcePicture(picture, 4, 8), DocumentError::None);
    ws.press(ctl::Copy);
    ws.chooseItem(ctl::Chip, 3);
    doc().editCurrentCache().clear();
    ws.chooseItem(ctl::Background, itemOf("6"));
    ws.typeText(ctl::PerCell, "4");
    const CommandResult result = ws.press(ctl::Color);
    ASSERT_TRUE(result.done()) << result.message;
    const CAnalysisData& a = doc().workAnalysis();
    ASSERT_EQ(a.cellCount(), cols * rows);
    for (int k = 0; k < a.cellCount(); ++k) {
        const uint8_t* list = a.cell(k).colours;
        // Compared as sets, because the order of the colours after the background is not fixed. A
        // terminator among them would show up as 255 and fail the comparison.
        std::set<int> kept(list + 1, list + 4), expected;
        for (int j = 0; j < 4; ++j)
            if (j != k % 4)
                expected.insert(colourOf(k, j));
        EXPECT_EQ(list[0], 6) << "cell " << k;
        EXPECT_EQ(kept, expected) << "cell " << k << " drops " << int(colourOf(k, k % 4));
    }
}

} // namespace

namespace {

// Error Info tells how many cells a Koala file shows in other colours than the work image: with
// cells of their own first colours, every cell that uses a first colour other than the file's
// one background (black above a picture that does not reach the top of the screen).
TEST_F(SharedBackground, ErrorInfoCountsTheCellsAKoalaShowsOtherwise)
{
    // someOff guards the test itself: it states whether the case should produce any affected
    // cells, so that a count of zero is not accepted by accident.
    struct Case {
        const char* background;
        const char* perCell;
        bool someOff;
    };
    for (const Case& c : {Case{"none", "4", true}, Case{"0", "4", false}, Case{"none", "3", false}}) {
        limit(c.background, c.perCell);
        const CAnalysisData& a = doc().workAnalysis();
        const bool belowTop = vic2::placeOnScreen(a.cols(), a.rows()).topMargin > 0;
        // Repeats the choice of the one background a file can hold: 0 when there is a margin above
        // the picture, otherwise the first colour of cell 0. With background "0" both come to the
        // same, so no cell can be off.
        const uint8_t fileBackground = belowTop ? 0 : a.cell(0).colours[0];
        const CYuvImage& work = doc().workImage();
        const ChipPalette& chip = doc().currentChip();
        int expected = 0;
        // The condition on perCell is constant, so with three colours the loop does not run and
        // the expected count stays 0.
        for (int k = 0; k < a.cellCount() && std::string(c.perCell) == "4"; ++k) {
            const uint8_t first = a.cell(k).colours[0];
            bool uses = false;
            // Cells are 4 pixels wide and 8 high. With 16 columns, cell 17 is row 1, column 1 and
            // covers x 4 to 7 and y 8 to 15. A first colour that no pixel uses makes no visible
            // difference and is not counted.
            for (int y = k / a.cols() * 8; y < k / a.cols() * 8 + 8; ++y)
                for (int x = k % a.cols() * 4; x < k % a.cols() * 4 + 4; ++x)
                    uses = uses || paletteIndex(chip, work, x, y) == first;
            expected += first != fileBackground && uses ? 1 : 0;
        }
        EXPECT_EQ(expected > 0, c.someOff) << c.background << " " << c.perCell << " expected " << expected;
        ui.messages.clear();
        const CommandResult r = ws.press(ctl::ErrorInfo);
        ASSERT_TRUE(r.done());
        const std::string& text = ui.lastMessage();
        EXPECT_NE(text.find("Blurred PSNR (RGB):\r\n  sigma 1.0 = "), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n  sigma 2.0 = "), std::string::npos) << text;
        // The line break at the end belongs to the search: without it an expected 1 would also be
        // found in a count of 12.
        EXPECT_NE(text.find("Cells shown in other colours: " + std::to_string(expected) + "\r\n"), std::string::npos)
            << c.background << " " << c.perCell << " expected " << expected << "\n"
            << text;
    }
}

} // namespace

namespace {

// The "Dithering" list reaches Color: "none" gives each pixel the nearest of its cell's
// colours, "ordered" keeps to them too, and both differ from the diffusion of the default.
TEST_F(ColourCommands, TheDitheringListReachesColor)
{
    // Runs Color on the same picture with the named dithering and returns the resulting planes. If
    // asked, it also stores the planes from just before the run, which serve below as the source
    // for the nearest colour.
    auto limited = [&](const char* dithering, std::vector<uint8_t>* before) {
        ui.messages.clear();
        makeWork(64, 48, 4, 8, 3);
        ws.document().editCurrentCache().clear();
        const std::vector<std::string>& items = ws.control(ctl::Dithering).items;
        const auto at = std::find(items.begin(), items.end(), dithering);
        EXPECT_NE(at, items.end()) << dithering;
        ws.chooseItem(ctl::Dithering, int(at - items.begin()));
        if (before)
            *before = testsupport::planesOf(ws.document().workImage());
        color(3);
        EXPECT_EQ(ws.document().workAnalysis().state, 4) << dithering;
        return testsupport::planesOf(ws.document().workImage());
    };
    const std::vector<uint8_t> diffused = limited("diffusion", nullptr);
    for (const char* choice : {"none", "ordered"}) {
        std::vector<uint8_t> source;
        const std::vector<uint8_t> placed = limited(choice, &source);
        EXPECT_NE(placed, diffused) << choice;
        const CYuvImage& work = ws.document().workImage();
        const CAnalysisData& a = ws.document().workAnalysis();
        const ChipColor* colours = ws.document().currentChip().colours;
        // The planes lie one after another in the vector, so pixel i has its U at n + i and its V
        // at 2n + i.
        const size_t n = size_t(work.width) * size_t(work.height);
        for (int y = 0; y < work.height; ++y)
            for (int x = 0; x < work.width; ++x) {
                const CellStats& cell = a.cell(x / a.cellW, y / a.cellH);
                const size_t i = size_t(y * work.width + x);
                // The starting distance of 2^30 is far above the largest possible one, which is
                // below 3 * 255 * 255 = 195075, so the first listed colour is always taken.
                int nearest = -1, distance = 1 << 30, shown = -1;
                for (int k = 0; k < 4 && cell.colours[k] != 0xFF; ++k) {
                    const ChipColor& c = colours[cell.colours[k]];
                    // The planes are held as unsigned bytes; casting U and V back to int8_t
                    // restores the sign, without which a chroma of -3 would count as 253.
                    const int dy = source[i] - c.y, du = int8_t(source[n + i]) - c.u, dv = int8_t(source[2 * n + i]) - c.v;
                    // Being strict, the comparison keeps the earlier colour of the list when two
                    // are equally near.
                    if (dy * dy + du * du + dv * dv < distance)
                        distance = dy * dy + du * du + dv * dv, nearest = k;
                    if (work.yPlane[i] == c.y && work.uPlane[i] == c.u && work.vPlane[i] == c.v)
                        shown = k;
                }
                // Holds for both choices: the pixel must show a colour from its own cell's list.
                // Which one it shows is fixed only for "none", as an ordered pattern may pick a
                // colour other than the nearest.
                ASSERT_GE(shown, 0) << choice << " " << x << "," << y;
                if (std::string(choice) == "none") {
                    EXPECT_EQ(shown, nearest) << x << "," << y;
                }
            }
    }
}

} // namespace
