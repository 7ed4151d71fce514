// Make and Fast: the cycles and each way they end, the two stages of Fast, stopping at a
// cycle, the report, and a whole run on a photograph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cluster/FontBlocks.h"
#include "support/FakeUi.h"
#include "support/DocumentSetup.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"
#include "workspace/commands/MakeCycles.h"

namespace {

// Every progress report kept; the first one of a given total can ask to stop.
struct RecordingUi : FakeUi {
    std::vector<int> dones, totals;
    int stopAtTotal = 0;
    bool progress(int done, int total) override
    {
        dones.push_back(done);
        totals.push_back(total);
        bool go = FakeUi::progress(done, total);
        if (stopAtTotal != 0 && total == stopAtTotal) {
            stopAtTotal = 0;
            go = false;
        }
        return go;
    }
    std::vector<int> askedAt;   // reports made before each question
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon icon,
               Answer defaultAnswer) override
    {
        askedAt.push_back(int(totals.size()));
        return FakeUi::ask(text, caption, buttons, icon, defaultAnswer);
    }
    int reportsOf(int total) const { return int(std::count(totals.begin(), totals.end(), total)); }
};

// Cells of a few kinds, all cells of a kind alike: a flat colour, and with texture the same
// small pattern inside every cell.
void paintKinds(CYuvImage& image, int width, int height, int cell, int kinds, bool texture)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int kind = (x / cell + 2 * (y / cell)) % kinds;
            const int pattern = texture ? ((x % cell) ^ (y % cell)) % 4 * 5 : 0;
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t(30 + 37 * kind + pattern);
            image.uPlane[i] = int8_t(kind * 11 - 30);
            image.vPlane[i] = int8_t(25 - kind * 9);
        }
}

// Smooth waves of luma and colour: every cell a little different from its neighbours.
void paintWaves(CYuvImage& image, int width, int height)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t(128 + 110 * std::sin(x * 0.07) * std::cos(y * 0.05));
            image.uPlane[i] = int8_t(50 * std::cos(x * 0.03 + y * 0.02));
            image.vPlane[i] = int8_t(45 * std::sin(y * 0.04 - x * 0.01));
        }
}

class MakeCommands : public testing::Test {
protected:
    RecordingUi ui;
    Workspace ws{ui, nullptr};
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();
    CYuvImage picture;   // what the tests paint, taken as the source by copyToWork

    void SetUp() override { ws.initialise({}); }

    // The source image as painted, analysed in cells of cellW x cellH and copied to the work image.
    void copyToWork(int cellW, int cellH)
    {
        ASSERT_EQ(doc.takeSourcePicture(picture, cellW, cellH), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ASSERT_TRUE(ws.workViewShown());
        ui.messages.clear();
    }
    void noiseWork(int width, int height, uint32_t seed = 7)
    {
        ASSERT_TRUE(testsupport::fillNoise(picture, width, height, seed, -60, 60));
        copyToWork(8, 8);
    }
    void wavesWork(int width, int height)
    {
        paintWaves(picture, width, height);
        copyToWork(8, 8);
    }
    void kindsWork(int kinds, bool texture)
    {
        paintKinds(picture, 96, 64, 8, kinds, texture);
        copyToWork(8, 8);
    }
    void setMax(int max)
    {
        ws.typeText(ctl::Max, std::to_string(max));
        ws.leaveControl(ctl::Max);
        ASSERT_EQ(set.maxClusters, max);
    }
    std::string quickInfo() const { return ws.text(ctl::QuickInfo); }
    int listRows() const { return int(ws.window().clusterListRows().size()); }
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> texts;
        for (const FakeUi::Message& m : ui.messages)
            texts.push_back(m.text);
        return texts;
    }
    bool reported() const
    {
        for (const FakeUi::Message& m : ui.messages)
            if (m.caption == "Cluster matching performance")
                return true;
        return false;
    }

    // Every cell is a member of exactly the cluster whose member list holds it.
    void expectMemberships() const
    {
        const CAnalysisData& a = doc.workAnalysis();
        ASSERT_EQ(set.cellCount, a.cellCount());
        std::vector<int> owner(size_t(a.cellCount()), -1);
        for (int k = 0; k < set.clusterCount; ++k)
            for (int m = 0; m < set.clusters[k].memberCount; ++m) {
                const int cell = set.clusters[k].members[m].cell;
                ASSERT_EQ(owner[size_t(cell)], -1) << "cell " << cell << " listed twice";
                owner[size_t(cell)] = k;
            }
        for (int c = 0; c < a.cellCount(); ++c) {
            ASSERT_NE(a.cell(c).flags & clusterflag::Member, 0) << c;
            ASSERT_EQ(int(a.cell(c).cluster), owner[size_t(c)]) << c;
        }
    }
    // Every cell of the work image is its character's block of the font.
    void expectRebuilt() const
    {
        const CAnalysisData& a = doc.workAnalysis();
        const CYuvImage& work = doc.workImage();
        const CYuvImage& font = set.fontImage;
        ASSERT_TRUE(font.valid);
        const BlockGrid grid(a);
        for (int c = 0; c < a.cellCount(); ++c) {
            const int k = a.cell(c).cluster;
            ASSERT_LT(k, set.clusterCount);
            for (int j = 0; j < a.cellH; ++j)
                for (int i = 0; i < a.cellW; ++i) {
                    const int p = work.index(grid.left(c) + i, grid.top(c) + j);
                    const int q = font.index(grid.left(k) + i, grid.top(k) + j);
                    ASSERT_EQ(work.yPlane[p], font.yPlane[q]) << "cell " << c;
                    ASSERT_EQ(work.uPlane[p], font.uPlane[q]) << "cell " << c;
                    ASSERT_EQ(work.vPlane[p], font.vPlane[q]) << "cell " << c;
                }
        }
    }
    // The list has a row with the right count for every cluster, and shows.
    void expectListCurrent() const
    {
        EXPECT_TRUE(ws.control(ctl::ClusterList).enabled);
        ASSERT_EQ(listRows(), set.clusterCount);
        for (const ClusterListRow& row : ws.window().clusterListRows()) {
            ASSERT_LT(row.cluster, set.clusterCount);
            EXPECT_EQ(row.matches, set.clusters[row.cluster].memberCount);
        }
        EXPECT_FALSE(ws.window().listUpdating());
    }
    // Old-font characters saved from a Make, and loaded back as the clusters.
    void makeOldFontClusters()
    {
        ASSERT_TRUE(ws.press(ctl::Make).done());
        ASSERT_TRUE(ws.press(ctl::SaveFont).done());
        ASSERT_TRUE(ws.press(ctl::Old).done());
        ASSERT_GT(set.clusterCount, 0);
        ui.messages.clear();
        ui.questions.clear();
    }
};

// ---- MakeCycles: each way out -------------------------------------------------------------

TEST_F(MakeCommands, CyclesEndWhenMaxIsReached)
{
    wavesWork(160, 96);
    setMax(16);
    ws.press(ctl::FindExtreme);
    MakeStats st;
    ASSERT_TRUE(MakeCycles(ws, true, -1, st).done());
    EXPECT_EQ(set.clusterCount, 16);
    EXPECT_GT(st.cycles, 1);
    EXPECT_EQ(st.passes, st.cycles);   // one font build and one match per cycle
    EXPECT_EQ(st.cells, 240);
    EXPECT_EQ(quickInfo(), std::to_string(st.cycles) + " center/match/split cycles (16 clusters)");
    EXPECT_EQ(int(ui.totals.size()), st.cycles);   // a report after every cycle
    EXPECT_EQ(ui.dones.back(), 16);
    EXPECT_TRUE(ui.messages.empty());
    expectMemberships();
}

// Flat cells of two kinds: nothing is wide enough to split, so three tries run out and the
// fourth cycle ends the run.
TEST_F(MakeCommands, CyclesEndAfterThreeTriesWithoutGrowth)
{
    for (const bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        ws.press(ctl::New);
        kindsWork(2, false);
        ws.press(ctl::FindExtreme);
        ASSERT_EQ(set.clusterCount, 2);
        MakeStats st;
        ASSERT_TRUE(MakeCycles(ws, interactive, -1, st).done());
        EXPECT_EQ(st.cycles, 4);
        EXPECT_EQ(quickInfo(), "4 center/match/split cycles (2 clusters)");
        EXPECT_EQ(messageTexts(), interactive ? std::vector<std::string>{"Only able to build 2 clusters."}
                                              : std::vector<std::string>{});
        if (interactive) {
            EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);   // the run goes on to its report
        }
        EXPECT_TRUE(ui.questions.empty());
    }
}

TEST_F(MakeCommands, NewZeroWithAnOldFontRunsOneCycleAndNoSplit)
{
    wavesWork(160, 96);
    setMax(16);
    makeOldFontClusters();
    const int before = set.clusterCount;
    MakeStats st;
    ASSERT_TRUE(MakeCycles(ws, true, 0, st).done());
    EXPECT_EQ(st.cycles, 1);
    EXPECT_EQ(st.passes, 1);
    EXPECT_LE(set.clusterCount, before);   // no split; a character left without cells goes
    EXPECT_EQ(quickInfo(), "1 center/match/split cycles (" + std::to_string(set.clusterCount) + " clusters)");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MakeCommands, ANewLimitNeedsAnOldFontAndRoomUnderIt)
{
    wavesWork(160, 96);
    setMax(16);
    ws.press(ctl::FindExtreme);
    const int seeds = set.clusterCount;
    MakeStats st;
    CommandResult r = MakeCycles(ws, true, 0, st);
    EXPECT_EQ(r.status, CommandStatus::Stopped);
    EXPECT_EQ(r.message, "Need an old font to use a New limit.");
    EXPECT_EQ(st.cycles, 0);
    EXPECT_EQ(set.clusterCount, seeds);

    // An old font whose clusters, all new, are already more than a limit of 3.
    ASSERT_TRUE(ws.press(ctl::Make).done());
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    ui.messages.clear();
    r = MakeCycles(ws, true, 3, st);
    EXPECT_EQ(r.message, "Already exceeded max new clusters!");
    EXPECT_EQ(st.cycles, 0);
    // Make with that limit tells the person.
    ws.typeText(ctl::NewClusters, "3");
    EXPECT_EQ(ws.press(ctl::Make).message, r.message);
    EXPECT_EQ(ui.lastMessage(), r.message);
    ws.typeText(ctl::NewClusters, "-1");
    // With room under the limit the run goes.
    EXPECT_TRUE(MakeCycles(ws, true, 100, st).done());
}

// Noise: clusters made by a split are often left empty by the next match, so the limit of 8
// is reached and lost again.
class PoorConvergence : public MakeCommands {
protected:
    void SetUp() override
    {
        MakeCommands::SetUp();
        noiseWork(96, 64, 4);
        setMax(8);
        ws.press(ctl::FindExtreme);
    }
    // The run from the seeds; the number of questions.
    int run(MakeStats& st, bool interactive = true)
    {
        ws.press(ctl::ClearList);
        ws.press(ctl::FindExtreme);
        ui.questions.clear();
        ui.askedAt.clear();
        ui.totals.clear();
        EXPECT_TRUE(MakeCycles(ws, interactive, -1, st).done());
        for (const FakeUi::Question& q : ui.questions) {
            EXPECT_EQ(q.text.rfind("Built ", 0), 0u);
            EXPECT_NE(q.text.find(" of 8 clusters.  Try another pass?"), std::string::npos) << q.text;
            EXPECT_EQ(q.caption, "Poor Convergance");
            EXPECT_EQ(q.buttons, Buttons::YesNo);
        }
        EXPECT_TRUE(ui.messages.empty()) << "asked, so no other word";
        EXPECT_EQ(int(ui.totals.size()), st.cycles);
        return int(ui.questions.size());
    }
};

TEST_F(PoorConvergence, NoEndsTheRunInTheCycleItIsAskedIn)
{
    ui.answers = {Answer::No};
    MakeStats st;
    ASSERT_EQ(run(st), 1);
    EXPECT_EQ(ui.askedAt[0], st.cycles);
    EXPECT_EQ(ui.questions[0].text, "Built " + std::to_string(set.clusterCount) + " of 8 clusters.  Try another pass?");
    EXPECT_LT(set.clusterCount, 8);
    expectMemberships();
}

// Left to its defaults, the box offers Yes while tries are left and No once they are used up;
// a Yes then gives one more try.
TEST_F(PoorConvergence, TheDefaultTurnsToNoWhenNoTryIsLeftAndYesStillGoesOn)
{
    MakeStats st;
    const int asked = run(st);
    ASSERT_GE(asked, 2);
    for (int q = 0; q + 1 < asked; ++q)
        EXPECT_EQ(ui.questions[size_t(q)].answer, Answer::Yes) << q;
    EXPECT_EQ(ui.questions.back().answer, Answer::No);
    EXPECT_EQ(ui.askedAt.back(), st.cycles);

    ui.answers.assign(size_t(asked), Answer::Yes);
    MakeStats more;
    run(more);
    EXPECT_GT(more.cycles, st.cycles);
}

TEST_F(PoorConvergence, NotInteractiveItEndsWithoutAsking)
{
    MakeStats asked;
    ui.answers = {Answer::No};
    run(asked);
    MakeStats st;
    EXPECT_EQ(run(st, false), 0);
    EXPECT_EQ(st.cycles, asked.cycles);   // as if No were answered
}

// A cluster set bound to another grid than the work image cannot build a font for it.
TEST_F(MakeCommands, AFontThatCannotBeBuiltEndsTheRunBeforeAnyCycle)
{
    noiseWork(64, 48);
    CYuvImage other;
    ASSERT_TRUE(testsupport::fillNoise(other, 48, 48, 3, 0, 0));
    CAnalysisData otherAnalysis;
    ASSERT_EQ(otherAnalysis.Reanalyse(other, 8, 8), 0);
    otherAnalysis.Finish(other);
    ASSERT_EQ(set.Bind(otherAnalysis, other), 0);
    ASSERT_GE(set.NewCluster(ClusterVector{}, 0), 0);
    MakeStats st;
    const CommandResult r = MakeCycles(ws, true, -1, st);
    EXPECT_EQ(r.message, "Font error.");
    EXPECT_EQ(st.cycles, 0);
    EXPECT_FALSE(ws.control(ctl::ClusterList).enabled) << "hidden until the next report";
    ws.press(ctl::ClearList);   // bound to the work image again
}

// ---- Make -----------------------------------------------------------------------------------

TEST_F(MakeCommands, MakeBuildsTheFontRebuildsTheImageAndReports)
{
    wavesWork(160, 96);
    setMax(32);
    const CommandResult r = ws.press(ctl::Make);
    ASSERT_TRUE(r.done()) << r.message;
    EXPECT_EQ(set.clusterCount, 32);
    ASSERT_TRUE(reported());
    EXPECT_EQ(ui.messages.back().text, r.message);
    EXPECT_EQ(ui.messages.back().icon, MessageIcon::None);
    EXPECT_EQ(r.message.rfind("Of ", 0), 0u);
    EXPECT_NE(r.message.find("32 characters = 32 new + 0 old."), std::string::npos) << r.message;
    expectMemberships();
    expectRebuilt();
    expectListCurrent();
}

TEST_F(MakeCommands, MakeOnAFreshImageWithANewLimitSeedsAndThenAsksForAnOldFont)
{
    wavesWork(160, 96);
    ws.typeText(ctl::NewClusters, "0");
    const CommandResult r = ws.press(ctl::Make);
    EXPECT_EQ(r.status, CommandStatus::Stopped);
    EXPECT_EQ(r.message, "Need an old font to use a New limit.");
    EXPECT_GT(set.clusterCount, 0);
    EXPECT_EQ(quickInfo(), "Added " + std::to_string(set.clusterCount) + " clusters.");
    EXPECT_FALSE(reported());
}

TEST_F(MakeCommands, MakeAndFastRefuseAWorkImageOffItsGrid)
{
    noiseWork(64, 48);
    // The pixels changed size without a realignment.
    CYuvImage smaller;
    ASSERT_TRUE(testsupport::fillNoise(smaller, 32, 24, 1, 0, 0));
    ASSERT_EQ(doc.replaceWorkImage(smaller), DocumentError::None);
    for (const int id : {ctl::Make, ctl::Fast}) {
        const CommandResult r = ws.press(id);
        EXPECT_EQ(r.status, CommandStatus::Stopped);
        EXPECT_EQ(r.message, "Analysis data does not match work image.");
    }
    EXPECT_EQ(set.clusterCount, 0);
}

// Like every command of the window, Make and Fast do nothing, and say nothing, without a work
// image to work on.
TEST_F(MakeCommands, MakeNeedsAWorkImage)
{
    EXPECT_EQ(ws.press(ctl::Make).status, CommandStatus::NotAvailable);
    EXPECT_EQ(ws.press(ctl::Fast).status, CommandStatus::NotAvailable);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc.clusterSet().clusterCount, 0);
}

// A stop asked for after a cycle leaves the clusters of that cycle's match, every cell in one,
// the list up to date and the work image as it was.
TEST_F(MakeCommands, MakeStoppedAtACycleLeavesThatCycle)
{
    wavesWork(160, 96);
    setMax(64);
    const std::vector<uint8_t> before = testsupport::planesOf(doc.workImage());
    ui.stopAt = 3;
    const CommandResult r = ws.press(ctl::Make);
    EXPECT_EQ(r.status, CommandStatus::Cancelled);
    ASSERT_EQ(ui.progressReports, 3);
    EXPECT_EQ(set.clusterCount, ui.dones.back());
    EXPECT_EQ(quickInfo(), "3 center/match/split cycles (" + std::to_string(set.clusterCount) + " clusters)");
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), before);
    EXPECT_FALSE(reported());
    expectMemberships();
    expectListCurrent();
    // Make again goes on from there.
    ASSERT_TRUE(ws.press(ctl::Make).done());
    EXPECT_EQ(set.clusterCount, 64);
}

// ---- Fast -----------------------------------------------------------------------------------

struct FastCase {
    int max;
    int firstStage;
};

class FastStages : public MakeCommands, public testing::WithParamInterface<FastCase> {};

TEST_P(FastStages, TheFirstStageWorksOnAHalfImageWithFewerClusters)
{
    const FastCase c = GetParam();
    noiseWork(320, 200);
    setMax(c.max);
    const std::vector<uint8_t> source = testsupport::planesOf(doc.sourceImage());
    const CommandResult r = ws.press(ctl::Fast);
    ASSERT_TRUE(r.done()) << r.message;

    // The first stage's reports carry its limit, then the second's.
    ASSERT_FALSE(ui.totals.empty());
    const int small = int(std::count(ui.totals.begin(), ui.totals.end(), c.firstStage));
    const int stageOne = c.firstStage == c.max ? int(ui.totals.size()) - 1 : small;
    for (size_t i = 0; i < ui.totals.size(); ++i)
        EXPECT_EQ(ui.totals[i], int(i) < stageOne ? c.firstStage : c.max) << i;
    EXPECT_LE(ui.dones[size_t(stageOne - 1)], c.firstStage);

    EXPECT_EQ(set.maxClusters, c.max);
    EXPECT_LE(set.clusterCount, c.max);
    EXPECT_EQ(doc.workImage().width, 320);
    EXPECT_EQ(doc.workImage().height, 200);
    EXPECT_EQ(doc.workAnalysis().cellW, 8);
    EXPECT_EQ(ws.text(ctl::WorkCellX), "8");
    ASSERT_TRUE(reported());
    EXPECT_NE(r.message.find("Build Font " + std::to_string(ui.totals.size()) + " times"), std::string::npos);
    EXPECT_NE(testsupport::planesOf(doc.workImage()), source) << "rebuilt from the font";
    expectMemberships();
    expectRebuilt();
    expectListCurrent();
}

INSTANTIATE_TEST_SUITE_P(Limits, FastStages, testing::Values(FastCase{256, 160}, FastCase{64, 64}));

TEST_F(MakeCommands, FastQuickInfoCountsBothStages)
{
    noiseWork(320, 200);
    ASSERT_TRUE(ws.press(ctl::Fast).done());
    const int small = ui.reportsOf(160), big = ui.reportsOf(256);
    ASSERT_GT(small, 0);
    ASSERT_GT(big, 0);
    EXPECT_EQ(quickInfo(), "Did " + std::to_string(small + big) + " iterations, " + std::to_string(small) + " small, " +
                               std::to_string(big) + " big (" + std::to_string(set.clusterCount) + " clusters)");
}

TEST_F(MakeCommands, FastNeedsCellsOfEvenSizeMatchingTheSource)
{
    ASSERT_TRUE(testsupport::fillNoise(picture, 70, 48, 7, -60, 60));
    copyToWork(7, 8);
    CommandResult r = ws.press(ctl::Fast);
    EXPECT_EQ(r.message, "Macroblock (cell) size must be a multiple of 2 in both X and Y");
    EXPECT_EQ(doc.workImage().width, 70);

    ws.press(ctl::New);
    noiseWork(64, 48);
    ASSERT_EQ(doc.takeSourcePicture(picture, 4, 8), DocumentError::None);   // the source regridded
    r = ws.press(ctl::Fast);
    EXPECT_EQ(r.message, "Work image or macroblock(cell) size does not match source.");
}

// "New" 0, its limit kept and no old font: the first stage builds nothing, and the work image
// is still given back at full size with its analysis, and "Max" as it was.
TEST_F(MakeCommands, FastWhoseFirstStageBuildsNothingLeavesTheFullImage)
{
    noiseWork(320, 200);
    ws.typeText(ctl::NewClusters, "0");
    ui.answers = {Answer::No};
    const CommandResult r = ws.press(ctl::Fast);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Ignore new cluster limit?");
    EXPECT_EQ(ui.questions[0].caption, "Make New Image");
    EXPECT_EQ(r.message, "Need an old font to use a New limit.");
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), testsupport::planesOf(doc.sourceImage()));
    EXPECT_EQ(doc.workAnalysis().cellW, 8);
    EXPECT_EQ(doc.workAnalysis().cellH, 8);
    EXPECT_EQ(ws.text(ctl::WorkCellX), "8");
    EXPECT_EQ(set.maxClusters, 256);
    EXPECT_EQ(set.pixelsPerCell, 64);
    // The same picture works on: Yes to the question ignores the limit.
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(ws.press(ctl::Fast).done());
}

struct FastStop {
    const char* stage;
    int stopAtTotal;
};

class FastStopped : public MakeCommands, public testing::WithParamInterface<FastStop> {};

// Stopped in either stage: the full image back, unrebuilt, "Max" as it was, and the clusters
// of the last match holding every cell.
TEST_P(FastStopped, LeavesTheFullImageAndTheLastCycle)
{
    noiseWork(320, 200);
    ui.stopAtTotal = GetParam().stopAtTotal;
    const CommandResult r = ws.press(ctl::Fast);
    EXPECT_EQ(r.status, CommandStatus::Cancelled);
    EXPECT_EQ(ui.totals.back(), GetParam().stopAtTotal);
    EXPECT_EQ(set.clusterCount, ui.dones.back());
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), testsupport::planesOf(doc.sourceImage()));
    EXPECT_EQ(doc.workAnalysis().cellW, 8);
    EXPECT_EQ(set.maxClusters, 256);
    EXPECT_FALSE(reported());
    expectMemberships();
    expectListCurrent();
    // Make takes it on from there at full size.
    ASSERT_TRUE(ws.press(ctl::Make).done());
    expectRebuilt();
}

INSTANTIATE_TEST_SUITE_P(Stages, FastStopped, testing::Values(FastStop{"first", 160}, FastStop{"second", 256}),
                         [](const testing::TestParamInfo<FastStop>& info) { return std::string(info.param.stage); });

// ---- The report -----------------------------------------------------------------------------

struct ReportCase {
    const char* name;
    MakeStats st;
    ReportFigures f;
    const char* text;
};

MakeStats stats(int64_t potential, int64_t done, int64_t slow, int64_t far, int64_t better, int64_t farBetter,
                int64_t cells, int64_t dropped, int64_t passes, int64_t retries, int cycles)
{
    MakeStats s;
    s.potential = potential, s.done = done, s.slow = slow, s.far = far, s.better = better;
    s.farBetter = farBetter, s.cells = cells, s.dropped = dropped, s.passes = passes, s.retries = retries;
    s.cycles = cycles;
    return s;
}

ReportFigures figures(int clusters, int old, int max, int cell, int cols, int rows)
{
    ReportFigures f;
    f.clusters = clusters, f.oldClusters = old, f.maxClusters = max;
    f.cellW = f.cellH = cell, f.cols = cols, f.rows = rows;
    f.width = cols * cell, f.height = rows * cell, f.cellCount = cols * rows;
    return f;
}

class Report : public testing::TestWithParam<ReportCase> {};

TEST_P(Report, SaysEveryFigure) { EXPECT_EQ(makeReportText(GetParam().st, GetParam().f), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Figures, Report,
    testing::Values(
        // No far compares: their line is left out; a warning, but the limit was not reached.
        ReportCase{"EightByEight",
                   stats(1000000, 200000, 50000, 0, 20000, 0, 1000, 7, 10, 1, 10),
                   figures(200, 50, 256, 8, 40, 25),
                   "Of 1000000 potential MB compares with a cluster,\r\n"
                   "only 200000 (20.0%) were actualy done (energy rejection).\r\n"
                   "Of those done, 150000 (75.0%) were fast, 50000 (25.0%) were slow.\r\n"
                   "Of the slow compares, 20000 (40.0%) were a better match\r\n"
                   "Of the slow compares, 0 (0.0%) were 'far'\r\n"
                   "\r\n"
                   "Average of 1000 MB compares for final # clusters (200)\r\n"
                   "Average of 200 MB compares (20.0%) for each MB (1000 in image)\r\n"
                   "Total of 3200000 pixel compares for final image\r\n"
                   "Average of 3200 pixel compares for each MB\r\n"
                   "Average of 50 pixel compares for each pixel (64000 in image)\r\n"
                   "(the same as slow MB compares for each MB -> 5.00%)\r\n"
                   "\r\n"
                   "Total of 7 clusters were lost (0.70 per loop).\r\n"
                   "Build Font 10 times; 200 characters = 150 new + 50 old."
                   "\r\n\r\nLOW QUALITY WARNING (1).  "},
        // 16 x 16 cells: 256 pixels times ten million slow compares is past 32 bits.
        ReportCase{"SixteenBySixteen",
                   stats(40000000, 16000000, 10000000, 2000000, 4000000, 500000, 240, 33, 300, 12, 300),
                   figures(128, 0, 128, 16, 20, 12),
                   "Of 40000000 potential MB compares with a cluster,\r\n"
                   "only 16000000 (40.0%) were actualy done (energy rejection).\r\n"
                   "Of those done, 6000000 (37.5%) were fast, 10000000 (62.5%) were slow.\r\n"
                   "Of the slow compares, 4000000 (40.0%) were a better match\r\n"
                   "Of the slow compares, 2000000 (20.0%) were 'far'\r\n"
                   "Of the far compares, 500000 (25.0%) were a better match\r\n"
                   "\r\n"
                   "Average of 125000 MB compares for final # clusters (128)\r\n"
                   "Average of 66666 MB compares (27777.8%) for each MB (240 in image)\r\n"
                   "Total of 2560000000 pixel compares for final image\r\n"
                   "Average of 10666666 pixel compares for each MB\r\n"
                   "Average of 41666 pixel compares for each pixel (61440 in image)\r\n"
                   "(the same as slow MB compares for each MB -> 17361.11%)\r\n"
                   "\r\n"
                   "Total of 33 clusters were lost (0.11 per loop).\r\n"
                   "Build Font 300 times; 128 characters = 128 new + 0 old."
                   "\r\n\r\nLOW QUALITY WARNING (12).  Try using more clusters."}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// ---- Split ----------------------------------------------------------------------------------

// Split clears every cell's membership and gives it back only to the cells it moves.
TEST_F(MakeCommands, AfterASplitExactlyTheMovedCellsCarryAMembership)
{
    wavesWork(160, 96);
    ws.press(ctl::FindExtreme);
    ASSERT_TRUE(ws.press(ctl::MatchAll).done());
    const CAnalysisData& a = doc.workAnalysis();
    std::vector<int> owner(size_t(a.cellCount()));
    for (int c = 0; c < a.cellCount(); ++c)
        owner[size_t(c)] = a.cell(c).cluster;
    const int before = set.clusterCount;
    ASSERT_GT(set.Split(-1), 0);
    std::set<int> moved;
    for (int k = before; k < set.clusterCount; ++k)
        for (int m = 0; m < set.clusters[k].memberCount; ++m)
            moved.insert(set.clusters[k].members[m].cell);
    ASSERT_FALSE(moved.empty());
    for (int c = 0; c < a.cellCount(); ++c) {
        const bool member = a.cell(c).flags & clusterflag::Member;
        EXPECT_EQ(member, moved.count(c) == 1) << c;
        if (member) {
            EXPECT_GE(int(a.cell(c).cluster), before) << c;
        }
    }
}

// ---- A photograph ---------------------------------------------------------------------------

TEST_F(MakeCommands, MakeOnAPhotographGivesAtMostMaxCharactersAndAnImageOfThem)
{
    ws.typeText(ctl::CellX, "8");
    ws.typeText(ctl::CellY, "8");
    testsupport::changeImportSettings(doc, [](ImportSettings& s) {
        s.outCols = 40;
        s.outRows = 25;
    });
    ws.setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(ws.press(ctl::Import).done());
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_EQ(doc.workImage().width, 320);
    ASSERT_EQ(doc.workImage().height, 200);
    ASSERT_TRUE(ws.checked(ctl::AndDither));
    ASSERT_TRUE(ws.press(ctl::Make).done());

    EXPECT_LE(set.clusterCount, 256);
    EXPECT_GT(set.clusterCount, 200);
    // Distinct characters in the picture, by their pixels.
    const CAnalysisData& a = doc.workAnalysis();
    const CYuvImage& work = doc.workImage();
    const BlockGrid grid(a);
    std::set<std::string> characters;
    for (int c = 0; c < a.cellCount(); ++c) {
        std::string block;
        for (int j = 0; j < a.cellH; ++j) {
            const int row = work.index(grid.left(c), grid.top(c) + j);
            block.append(reinterpret_cast<const char*>(work.yPlane + row), size_t(a.cellW));
            block.append(reinterpret_cast<const char*>(work.uPlane + row), size_t(a.cellW));
            block.append(reinterpret_cast<const char*>(work.vPlane + row), size_t(a.cellW));
        }
        characters.insert(block);
    }
    EXPECT_LE(characters.size(), 256u);
    expectRebuilt();
    expectListCurrent();
}

// A front end without views gets none drawn, and Make, the colour limit and Dither give it
// the very same work image as the window gets.
TEST(ViewlessFrontEnd, GetsNoViewsAndTheSameWork)
{
    struct Run {
        std::vector<uint8_t> work;
        size_t viewsShown = 0;
        bool sourceView = false, workView = false;
    };
    const auto run = [](bool views, int command) {
        FakeUi ui;
        ui.views = views;
        Workspace ws(ui, nullptr);
        ws.initialise({});
        Document& doc = ws.document();
        CYuvImage picture;
        paintWaves(picture, 160, 96);
        EXPECT_EQ(doc.takeSourcePicture(picture, 4, 8), DocumentError::None);
        ws.chooseItem(ctl::Chip, int(VideoChip::VIC2));
        ws.setSelection(ctl::Chip, int(VideoChip::VIC2));
        EXPECT_TRUE(ws.press(ctl::Copy).done());
        EXPECT_TRUE(ws.workViewShown());
        if (command == ctl::Color)
            ws.typeText(ctl::PerCell, "4");
        if (command == ctl::Make) {
            ws.typeText(ctl::Max, "64");
            ws.leaveControl(ctl::Max);
        }
        EXPECT_TRUE(ws.press(command).done()) << command;
        Run r;
        r.work = testsupport::planesOf(doc.workImage());
        r.viewsShown = ui.viewsShown.size();
        r.sourceView = !ws.window().sourceView().empty();
        r.workView = !ws.window().workView().empty();
        return r;
    };
    for (const int command : {int(ctl::Make), int(ctl::Color), int(ctl::Dither)}) {
        const Run window = run(true, command);
        const Run viewless = run(false, command);
        EXPECT_GT(window.viewsShown, 0u) << command;
        EXPECT_EQ(viewless.viewsShown, 0u) << command;
        EXPECT_FALSE(viewless.sourceView || viewless.workView) << command;
        EXPECT_EQ(viewless.work, window.work) << command;
    }
}

} // namespace

namespace {

// The passes of the best font quality report after each whole pass; a stop keeps the clusters
// of the last one and leaves the work image as Make found it.
TEST_F(MakeCommands, TheBestFontQualityReportsItsPassesAndStopsAfterAWholeOne)
{
    noiseWork(96, 64);
    setMax(16);
    doc.setFontQuality(FontQuality::Best);
    const std::vector<uint8_t> before = testsupport::planesOf(doc.workImage());
    ui.stopAtTotal = 110;   // 100 passes at most and ten rounds; the cycles count to "Max"
    const CommandResult result = ws.press(ctl::Make);
    EXPECT_EQ(result.status, CommandStatus::Cancelled);
    EXPECT_EQ(ui.reportsOf(110), 1);
    EXPECT_EQ(ui.dones.back(), 1);
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), before);
    ASSERT_GT(set.clusterCount, 0);
    for (int c = 0; c < doc.workAnalysis().cellCount(); ++c)
        ASSERT_LT(int(doc.workAnalysis().cell(c).cluster), set.clusterCount) << "cell " << c;
    EXPECT_EQ(int(ws.window().clusterListRows().size()), set.clusterCount);
    EXPECT_TRUE(ui.messages.empty()) << "no report after a stop";
}

} // namespace
