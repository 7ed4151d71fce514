// The cluster and font commands through the workspace: Find Extreme, Find Center,
// (p)re-Center, Match All, Split, Max, View Font, Build Image and the old font.
#include <gtest/gtest.h>

#include <tuple>

#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// Cells of a few kinds, so that clusters have something to find: a kind per cell from its
// position, each kind a flat colour with a little texture.
void paintCells(CYuvImage& image, int width, int height, int cell, int kinds, bool texture = true)
{
    testsupport::fillImage(image, width, height, 0, 0, 0);
    static const int kColours[6][3] = {{20, 0, 0}, {230, 0, 0}, {120, 60, -20}, {90, -50, 40}, {160, 10, 70},
                                       {60, -70, -60}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int kind = ((x / cell) * 7 + (y / cell) * 3) % kinds;
            const int i = image.index(x, y);
            image.yPlane[i] = uint8_t(kColours[kind][0] + (texture ? (x + y) % 3 : 0));
            image.uPlane[i] = int8_t(kColours[kind][1]);
            image.vPlane[i] = int8_t(kColours[kind][2]);
        }
}

class ClusterCommands : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};
    Document& doc = ws.document();
    CClusterSet& set = doc.editClusterSet();

    void SetUp() override { ws.initialise({}); }

    // A picture copied into the work image, its view shown.
    void makeWork(int width = 64, int height = 48, int cell = 8, int kinds = 4, bool texture = true)
    {
        CYuvImage picture;
        paintCells(picture, width, height, cell, kinds, texture);
        ASSERT_EQ(doc.takeSourcePicture(picture, cell, cell), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ASSERT_TRUE(ws.workViewShown());
        ui.messages.clear();
    }
    std::string quickInfo() const { return ws.text(ctl::QuickInfo); }
    int rows() const { return int(ws.window().clusterListRows().size()); }
    bool member(int cell) const { return doc.workAnalysis().cell(cell).flags & clusterflag::Member; }
};

TEST_F(ClusterCommands, FindExtremeOnAFlatPictureSeedsOneClusterAtTheLastCell)
{
    makeWork(64, 48, 8, 1, false);
    ASSERT_TRUE(ws.press(ctl::FindExtreme).done());
    EXPECT_EQ(set.clusterCount, 1);
    EXPECT_EQ(set.clusters[0].seedCell, doc.workAnalysis().cellCount() - 1);   // all scores tie
    EXPECT_EQ(quickInfo(), "Added 1 clusters.");
    EXPECT_EQ(rows(), 1);
    // Again: every target finds a member and only marks it.
    ws.press(ctl::FindExtreme);
    EXPECT_EQ(set.clusterCount, 1);
    EXPECT_EQ(quickInfo(), "Added 0 clusters.");
}

TEST_F(ClusterCommands, FindExtremeSeedsTheExtremesOfAPictureOfKinds)
{
    makeWork(64, 48, 8, 6);
    ws.press(ctl::FindExtreme);
    EXPECT_GE(set.clusterCount, 3);
    EXPECT_LE(set.clusterCount, 6);   // one per kind at most: a second seed of a kind lies too near
    EXPECT_EQ(rows(), set.clusterCount);
    for (int k = 0; k < set.clusterCount; ++k) {
        ASSERT_GE(set.clusters[k].seedCell, 0);
        EXPECT_TRUE(member(set.clusters[k].seedCell));
    }
}

TEST_F(ClusterCommands, NothingHappensWithoutAWorkView)
{
    ASSERT_FALSE(ws.workViewShown());
    for (int id : {ctl::FindExtreme, ctl::FindCenter, ctl::MatchAll, ctl::Split, ctl::PreCenter, ctl::ViewFont,
                   ctl::BuildImage, ctl::Old})
        EXPECT_EQ(ws.press(id).status, CommandStatus::NotAvailable) << id;
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ClusterCommands, RefusalsAreTold)
{
    makeWork();
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {Case{ctl::PreCenter, "No cluster(s) to center."},
                          Case{ctl::MatchAll, "Need at least one cluster defined to begin mapping all."},
                          Case{ctl::ViewFont, "Need at least one cluster to have a font."},
                          Case{ctl::SaveFont, "No valid font to save"},
                          Case{ctl::Old, "Old font is empty or invalid."}}) {
        ui.messages.clear();
        const CommandResult r = ws.press(c.id);
        EXPECT_EQ(r.status, CommandStatus::Stopped) << c.text;
        EXPECT_EQ(r.message, c.text);
    }
}

TEST_F(ClusterCommands, FindCenterSeedsTheAverageCellAndShowsIt)
{
    makeWork();
    ASSERT_TRUE(ws.press(ctl::FindCenter).done());
    ASSERT_EQ(set.clusterCount, 1);
    const CAnalysisData& a = doc.workAnalysis();
    const float cells = float(a.cols() * a.rows());
    EXPECT_FLOAT_EQ(set.clusters[0].centre.dcY, float(a.whole.y.sum) / cells);
    EXPECT_EQ(set.clusters[0].centre.acY, 0);
    EXPECT_EQ(rows(), 1);
    EXPECT_NE(set.clusters[0].flags & clusterflag::Shown, 0u);
}

TEST_F(ClusterCommands, MatchAllReportsAndKeepsTheListEqualToTheClusters)
{
    makeWork();
    ws.press(ctl::FindExtreme);
    const int seeded = set.clusterCount;
    // One more cluster far from every cell: Match All drops it.
    ASSERT_GE(set.NewCluster(ClusterVector{128 * 64, -127 * 64, 127 * 64, 0, 0, 0}, -1), 0);
    ws.clusters().AddListItem(set.clusterCount - 1);
    ASSERT_TRUE(ws.press(ctl::MatchAll).done());
    EXPECT_EQ(set.clusterCount, seeded);
    for (int c = 0; c < doc.workAnalysis().cellCount(); ++c)
        EXPECT_TRUE(member(c)) << c;
    ASSERT_EQ(rows(), set.clusterCount);
    int total = 0;
    for (const ClusterListRow& row : ws.window().clusterListRows()) {
        ASSERT_LT(row.cluster, set.clusterCount);
        EXPECT_EQ(row.matches, set.clusters[row.cluster].memberCount);
        total += row.matches;
    }
    EXPECT_EQ(total, doc.workAnalysis().cellCount());
    EXPECT_EQ(quickInfo().rfind("Lost 1, set " + std::to_string(seeded) + " clusters; tested ", 0), 0u) << quickInfo();
}

TEST_F(ClusterCommands, SplitKeepsToTheNewLimitAndMax)
{
    makeWork(64, 48, 8, 6);
    ws.typeText(ctl::NewClusters, "0");
    CommandResult r = ws.press(ctl::Split);   // seeds with Find Extreme first, then refuses
    EXPECT_GT(set.clusterCount, 0);
    EXPECT_EQ(r.message, "Can't split anymore (new cluster limit).");

    ws.typeText(ctl::NewClusters, std::to_string(set.clusterCount + 1));
    const int before = set.clusterCount;
    r = ws.press(ctl::Split);
    if (r.done()) {
        EXPECT_EQ(set.clusterCount, before + 1);
        EXPECT_EQ(quickInfo(), "Split 1 clusters");
        EXPECT_EQ(rows(), set.clusterCount);
    } else {
        EXPECT_EQ(r.message, "No clusters need to be split.");
    }

    // Split leaves only the moved cells as members; matched again, nothing is left to drop.
    ws.typeText(ctl::NewClusters, "-1");
    ws.press(ctl::MatchAll);
    set.maxClusters = set.clusterCount;
    EXPECT_EQ(ws.press(ctl::Split).message, "Already have Max Clusters.");
}

TEST_F(ClusterCommands, SplitWithoutALimitGrowsTheSetUntilNothingIsLeftToSplit)
{
    makeWork(64, 48, 8, 6);
    ws.typeText(ctl::NewClusters, "-1");
    for (int i = 0; i < 20 && ws.press(ctl::Split).done(); ++i)
        ws.press(ctl::MatchAll);
    EXPECT_GT(set.clusterCount, 6);
    EXPECT_LE(set.clusterCount, set.maxClusters);
    EXPECT_EQ(rows(), set.clusterCount);
}

struct MaxCase {
    const char* typed;
    const char* message;   // "" for none
    int maxAfter;
    const char* boxAfter;
};

class MaxClusters : public ClusterCommands, public testing::WithParamInterface<MaxCase> {};

TEST_P(MaxClusters, TakesOrRefusesTheLimitWhenLeft)
{
    const MaxCase& c = GetParam();
    ws.typeText(ctl::Max, c.typed);
    ws.leaveControl(ctl::Max);
    EXPECT_EQ(set.maxClusters, c.maxAfter);
    EXPECT_EQ(ws.text(ctl::Max), c.boxAfter);
    EXPECT_EQ(ui.lastMessage(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Max, MaxClusters,
                         testing::Values(MaxCase{"600", "Sorry, the code is currently limited to 512 clusters.", 256, "256"},
                                         MaxCase{"4", "Need at least 8 clusters!\r\n", 256, "256"},
                                         MaxCase{"", "Need at least 8 clusters!\r\n", 256, "256"},
                                         MaxCase{"8", "", 8, "8"}, MaxCase{"512", "", 512, "512"}));

TEST_F(ClusterCommands, AMaxBelowTheClustersAsksAndOkDeletesThem)
{
    makeWork();
    for (int c = 0; c < 12; ++c)
        ASSERT_EQ(set.NewCluster(ClusterVector{}, c), c);
    ws.typeText(ctl::Max, "10");
    ui.answers.push_back(Answer::Cancel);
    ws.leaveControl(ctl::Max);
    EXPECT_EQ(ui.questions.back().text, "There are already 12 clusters.\r\n\r\nExisiting clusters will be deleted!");
    EXPECT_EQ(ws.text(ctl::Max), "256");
    EXPECT_EQ(set.maxClusters, 256);
    EXPECT_EQ(set.clusterCount, 12);

    ws.typeText(ctl::Max, "10");
    ui.answers.push_back(Answer::Ok);
    ws.leaveControl(ctl::Max);
    EXPECT_EQ(set.maxClusters, 10);
    EXPECT_EQ(set.clusterCount, 0);
    EXPECT_EQ(ws.text(ctl::Max), "10");
    EXPECT_EQ(rows(), 0);
    for (int c = 0; c < doc.workAnalysis().cellCount(); ++c)
        EXPECT_FALSE(member(c)) << c;
}

TEST_F(ClusterCommands, ViewFontAsksAndBuildsAsAnswered)
{
    makeWork();
    ws.press(ctl::FindExtreme);
    ws.press(ctl::MatchAll);
    ui.questions.clear();
    // Invalid font: Yes and No only.
    ui.answers.push_back(Answer::Yes);
    ASSERT_TRUE(ws.press(ctl::ViewFont).done());
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].buttons, Buttons::YesNo);
    EXPECT_TRUE(set.fontImage.valid);

    // Valid font: Cancel shows it as it is.
    const std::vector<uint8_t> font = testsupport::planesOf(set.fontImage);
    ui.answers.push_back(Answer::Cancel);
    EXPECT_EQ(ws.press(ctl::ViewFont).status, CommandStatus::Cancelled);
    EXPECT_EQ(ui.questions.back().buttons, Buttons::YesNoCancel);
    EXPECT_NE(ui.questions.back().text.find("Select CANCEL to view existing font."), std::string::npos);
    EXPECT_EQ(testsupport::planesOf(set.fontImage), font);

    // No: dithered to the chip, every pixel of the used blocks a chip colour.
    ws.chooseItem(ctl::Chip, int(VideoChip::VIC2));
    ui.answers.push_back(Answer::No);
    ASSERT_TRUE(ws.press(ctl::ViewFont).done());
    const ChipPalette& chip = doc.currentChip();
    const CAnalysisData& a = doc.workAnalysis();
    for (int k = 0; k < set.clusterCount; ++k)
        for (int j = 0; j < a.cellH; ++j)
            for (int i = 0; i < a.cellW; ++i) {
                const int at = set.fontImage.index((k % a.cols()) * a.cellW + i, (k / a.cols()) * a.cellH + j);
                bool found = false;
                for (int c = 0; c < chip.count && !found; ++c)
                    found = chip.colours[c].y == set.fontImage.yPlane[at] && chip.colours[c].u == set.fontImage.uPlane[at] &&
                            chip.colours[c].v == set.fontImage.vPlane[at];
                ASSERT_TRUE(found) << "block " << k << " pixel " << i << "," << j;
            }
}

TEST_F(ClusterCommands, BuildImageMatchesFirstAndLeavesOnlyFontBlocks)
{
    makeWork();
    ws.press(ctl::FindExtreme);
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);   // a valid font while most cells are no members yet
    ASSERT_TRUE(set.fontImage.valid);
    ASSERT_TRUE(ws.press(ctl::BuildImage).done());
    const CAnalysisData& a = doc.workAnalysis();
    const CYuvImage& image = doc.workImage();
    for (int c = 0; c < a.cellCount(); ++c) {
        ASSERT_TRUE(member(c));
        const int k = a.cell(c).cluster;
        for (int j = 0; j < a.cellH; ++j)
            for (int i = 0; i < a.cellW; ++i) {
                const int p = image.index((c % a.cols()) * a.cellW + i, (c / a.cols()) * a.cellH + j);
                const int f = set.fontImage.index((k % a.cols()) * a.cellW + i, (k / a.cols()) * a.cellH + j);
                ASSERT_EQ(std::tie(image.yPlane[p], image.uPlane[p], image.vPlane[p]),
                          std::tie(set.fontImage.yPlane[f], set.fontImage.uPlane[f], set.fontImage.vPlane[f]));
            }
    }
}

TEST_F(ClusterCommands, SaveClearOldRoundTripAcrossTwoPictures)
{
    makeWork();
    ws.press(ctl::FindExtreme);
    ws.press(ctl::MatchAll);
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    const int saved = set.clusterCount;
    EXPECT_EQ(ws.text(ctl::OldCount), std::to_string(saved));

    // A second picture of the same grid: its cells take the old characters.
    CYuvImage picture;
    paintCells(picture, 64, 48, 8, 4);
    doc.takeSourcePicture(picture, 8, 8);
    ws.press(ctl::New);
    ASSERT_EQ(set.clusterCount, 0);
    ASSERT_TRUE(ws.press(ctl::Old).done());
    EXPECT_GT(set.clusterCount, 0);
    EXPECT_LE(set.clusterCount, saved);
    EXPECT_EQ(rows(), set.clusterCount);
    for (int k = 0; k < set.clusterCount; ++k) {
        EXPECT_NE(set.clusters[k].flags & clusterflag::OldCharacter, 0u);
        EXPECT_GT(set.clusters[k].memberCount, 0);
    }
    EXPECT_EQ(quickInfo().rfind("Lost " + std::to_string(saved - set.clusterCount) + ", set ", 0), 0u) << quickInfo();

    // Every cluster is old now: Save finds nothing new and only refreshes the count.
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    EXPECT_EQ(doc.oldFont().clusterCount, saved);

    ASSERT_TRUE(ws.press(ctl::ClearFont).done());
    EXPECT_EQ(ws.text(ctl::OldCount), "0");
    EXPECT_EQ(doc.oldFont().clusterCount, 0);
    for (int c = 0; c < doc.workAnalysis().cellCount(); ++c)
        EXPECT_FALSE(doc.workAnalysis().cell(c).flags & clusterflag::OldCharacter) << c;
    EXPECT_EQ(ws.press(ctl::Old).message, "Old font is empty or invalid.");
}

TEST_F(ClusterCommands, ASecondSaveMergesNewClustersIntoTheFreePlaces)
{
    makeWork(64, 48, 8, 6);
    ws.press(ctl::FindExtreme);
    ws.press(ctl::MatchAll);
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);
    ws.press(ctl::SaveFont);
    const int first = doc.oldFont().clusterCount;
    // Nothing changed: every cluster is still new, so each takes a free place from the top down
    // (all are free: no cluster is an old character) and nothing is appended.
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    EXPECT_EQ(doc.oldFont().clusterCount, first);
    EXPECT_EQ(testsupport::planesOf(doc.oldFont().fontImage), testsupport::planesOf(set.fontImage));
}

// The old font is addressed on the picture's grid: a picture of the same size but another shape
// is refused by Old and copied whole by Save, never merged on the wrong grid.
TEST_F(ClusterCommands, AnOldFontOfAnotherShapeIsNeverMixedIn)
{
    makeWork(48, 40, 8, 4);
    ws.press(ctl::FindExtreme);
    ws.press(ctl::MatchAll);
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);
    ws.press(ctl::SaveFont);
    ASSERT_EQ(doc.oldFont().fontImage.width, 48);

    makeWork(40, 48, 8, 4);   // the same pixels and cells, transposed
    EXPECT_EQ(ws.press(ctl::Old).message, "Old font built with different image size.");
    ws.press(ctl::FindExtreme);
    ws.press(ctl::MatchAll);
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    EXPECT_EQ(doc.oldFont().fontImage.width, 40);
    EXPECT_EQ(doc.oldFont().clusterCount, set.clusterCount);
}

// An old font that already holds a character for every cell has no room to append to: a new
// cluster whose every place is taken is refused, never written beyond the font image.
TEST_F(ClusterCommands, SaveNeverAppendsBeyondThePicturesCells)
{
    makeWork(24, 24, 8, 4);   // 9 cells
    ws.press(ctl::FindExtreme);
    ws.press(ctl::MatchAll);
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::ViewFont);
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    CClusterSet& old = doc.editOldFont();
    while (old.clusterCount < 9) {
        const int k = old.NewCluster(ClusterVector{}, -1);
        ASSERT_GE(k, 0);
        old.EnergyInsert(EnergyEntry{float(1000 + k), k});
    }
    // The set holds every old character, so its new clusters find no free place.
    for (int i = 0; i < 9; ++i) {
        const int k = set.NewCluster(ClusterVector{}, -1);
        ASSERT_GE(k, 0);
        set.clusters[k].flags = uint32_t(i) * 64 + clusterflag::OldCharacter;
    }
    ASSERT_TRUE(set.fontImage.valid);
    EXPECT_EQ(ws.press(ctl::SaveFont).message, "Old font overflow!");
    EXPECT_EQ(old.clusterCount, 9);
    EXPECT_EQ(ws.text(ctl::OldCount), std::to_string(set.clusterCount - 9));   // not updated
}

TEST_F(ClusterCommands, PreCenterShowsTheFont)
{
    makeWork();
    ws.press(ctl::FindExtreme);
    ASSERT_TRUE(ws.press(ctl::PreCenter).done());
    EXPECT_TRUE(set.fontImage.valid);
    EXPECT_EQ(quickInfo(), "Cenered " + std::to_string(set.clusterCount) + " clusters");
}

} // namespace

namespace {

// The "tested" figure divides by the clusters and cells left: with none, nothing is written.
TEST_F(ClusterCommands, TheMatchFigureIsLeftOutWhenNothingIsLeftToCountOn)
{
    makeWork();
    ws.quickInfo("before");
    clustersteps::reportMatch(ws, 3, 10, 48);   // no cluster left
    EXPECT_EQ(quickInfo(), "before");
    ASSERT_GE(set.NewCluster(ClusterVector{}, 0), 0);
    clustersteps::reportMatch(ws, 3, 10, 0);    // no cell counted
    EXPECT_EQ(quickInfo(), "before");
    clustersteps::reportMatch(ws, 3, 24, 48);
    EXPECT_EQ(quickInfo(), "Lost 3, set 1 clusters; tested 50.0%");
}

} // namespace
