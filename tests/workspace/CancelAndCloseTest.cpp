// What a stopped Color or Dither leaves, and the question before the window closes on work that
// was not saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chips/Ditherer.h"
#include "output/Layouts.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kVic2 = 3;   // position in the chip list
constexpr int kBackgroundAuto = 1;

class CancelAndClose : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override { ws.initialise({510, 287, 1920, 1080}); }

    // A photo-like source copied into the work image, VIC-II chosen.
    void makeWork(int width, int height)
    {
        CYuvImage source;
        testsupport::fillWaves(source, width, height);
        ASSERT_EQ(ws.document().takeSourcePicture(source, 8, 8), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ws.chooseItem(ctl::Chip, kVic2);
    }

    // The cluster of every cell of the work analysis.
    std::vector<int> cellClusters() const
    {
        const CAnalysisData& a = ws.document().workAnalysis();
        std::vector<int> clusters;
        for (int i = 0; i < a.cellCount(); ++i)
            clusters.push_back(a.cell(i).cluster);
        return clusters;
    }
};

// Color asks to clear the clusters first; a stop part way gives them back with the picture.
TEST_F(CancelAndClose, AStoppedColorLeavesTheWorkImageAndTheClustersAsTheyWere)
{
    makeWork(96, 64);
    ws.typeText(ctl::Max, "12");
    ws.leaveControl(ctl::Max);
    ws.setChecked(ctl::AndDither, false);
    ASSERT_TRUE(ws.press(ctl::Make).done());
    const CClusterSet& set = ws.document().clusterSet();
    ASSERT_GT(set.clusterCount, 2);
    const int clustersBefore = set.clusterCount;
    const std::vector<int> membersBefore = cellClusters();
    const std::vector<uint8_t> imageBefore = testsupport::planesOf(ws.document().workImage());
    const std::vector<uint8_t> fontBefore = testsupport::planesOf(set.fontImage);
    const int rowsBefore = int(ws.window().clusterListRows().size());

    ui.questions.clear();
    ui.progressReports = 0;
    ui.stopAt = 3;
    ws.typeText(ctl::PerCell, "2");
    const CommandResult result = ws.press(ctl::Color);
    EXPECT_EQ(result.status, CommandStatus::Cancelled);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Clusters will be cleared");
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), imageBefore);
    EXPECT_EQ(set.clusterCount, clustersBefore);
    EXPECT_EQ(cellClusters(), membersBefore);
    EXPECT_EQ(testsupport::planesOf(set.fontImage), fontBefore);
    EXPECT_EQ(int(ws.window().clusterListRows().size()), rowsBefore);
    EXPECT_EQ(ws.document().workAnalysis().state, AnalysisComplete);
}

// "auto" tries several backgrounds one after the other; a stop in a later trial used to hand
// back the best trial so far as if Color had finished.
TEST_F(CancelAndClose, AStopInALaterBackgroundTrialLeavesThePicture)
{
    makeWork(64, 48);
    ws.typeText(ctl::PerCell, "4");
    ws.chooseItem(ctl::Background, kBackgroundAuto);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    const int rows = 48 / 8;
    ui.stopAt = 2 * rows /* the plain run */ + 2 * rows /* the first trial */ + 1;
    const CommandResult result = ws.press(ctl::Color);
    EXPECT_EQ(result.status, CommandStatus::Cancelled);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_EQ(ws.document().workAnalysis().state, AnalysisComplete);

    // Run to the end, the trials report one progress from 0 to the whole of them.
    ui.stopAt = 0;
    ui.progressReports = 0;
    ASSERT_TRUE(ws.press(ctl::Color).done());
    EXPECT_EQ(ui.progressReports, 4 * 2 * rows);   // the plain run and three trials, two passes each
    EXPECT_EQ(ui.lastDone, ui.lastTotal);
    EXPECT_EQ(ui.lastTotal, 4 * 2 * rows);
}

TEST_F(CancelAndClose, DitherInBandsGivesThePictureOfOneRectangleAndAStopLeavesTheImage)
{
    makeWork(80, 72);
    CYuvImage expected;
    expected.CopyFrom(ws.document().workImage());
    Ditherer whole;
    ASSERT_EQ(whole.init(&expected, &ws.document().editCurrentChip(), 0.8f, 0.7f, 0.75f), 0);
    whole.halveLuma();
    whole.ditherRect(PixelRect{0, 0, expected.width, expected.height}, true, true, nullptr, 0, 0, nullptr);

    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    ui.stopAt = 2;
    EXPECT_EQ(ws.press(ctl::Dither).status, CommandStatus::Cancelled);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);

    ui.stopAt = 0;
    ui.progressReports = 0;
    ASSERT_TRUE(ws.press(ctl::Dither).done());
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), testsupport::planesOf(expected));
    EXPECT_EQ(ui.progressReports, 5);   // 72 rows in bands of 16
    EXPECT_EQ(ui.lastDone, ui.lastTotal);
}

TEST_F(CancelAndClose, ClosingAsksOnlyWhileTheWorkImageIsNotSaved)
{
    // Nothing to lose: no question.
    EXPECT_TRUE(ws.confirmClose());
    EXPECT_TRUE(ui.questions.empty());

    makeWork(32, 24);
    EXPECT_FALSE(ws.confirmClose()) << "Cancel is the default";
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, kCloseQuestion);
    EXPECT_EQ(ui.questions[0].buttons, Buttons::SaveDiscardCancel);
    ui.answers.push_back(Answer::Discard);
    EXPECT_TRUE(ws.confirmClose());

    // Save runs Save As: the window closes once the work is saved, and stays when the save
    // is cancelled.
    testsupport::TempDir saved;
    ui.answers.push_back(Answer::Save);
    ui.saveKinds.push_back(kSaveKindCancelled);
    EXPECT_FALSE(ws.confirmClose());
    ui.answers.push_back(Answer::Save);
    ui.saveKinds.push_back(int(LayoutFamily::Colour24));
    ui.fileAnswers.push_back(saved.file("closing.ppm"));
    EXPECT_TRUE(ws.confirmClose()) << ui.lastMessage();
    EXPECT_FALSE(testsupport::readFile(saved.file("closing.ppm")).empty());

    testsupport::TempDir dir;
    ui.saveKinds.push_back(int(LayoutFamily::Colour24));
    ui.fileAnswers.push_back(dir.file("work.ppm"));
    ASSERT_TRUE(ws.press(ctl::SaveAs).done()) << ui.lastMessage();
    ui.questions.clear();
    EXPECT_TRUE(ws.confirmClose());
    EXPECT_TRUE(ui.questions.empty());

    // A change after the save is work to lose again; a Save As that is cancelled saves nothing.
    ASSERT_TRUE(ws.press(ctl::Dither).done());
    ui.saveKinds.push_back(kSaveKindCancelled);
    ws.press(ctl::SaveAs);
    EXPECT_FALSE(ws.confirmClose());
    EXPECT_EQ(ui.questions.size(), 1u);
}

} // namespace

namespace {

// The best colour quality stops at its next round when asked, leaving the picture and the
// clusters as Color does.
TEST_F(CancelAndClose, AStoppedBestColorLeavesTheWorkImage)
{
    makeWork(64, 48);
    ws.typeText(ctl::PerCell, "4");
    ws.setChecked(ctl::BestColour, true);
    const std::vector<uint8_t> before = testsupport::planesOf(ws.document().workImage());
    ui.stopAt = 2;
    EXPECT_EQ(ws.press(ctl::Color).status, CommandStatus::Cancelled);
    EXPECT_EQ(ui.progressReports, 2);
    EXPECT_EQ(testsupport::planesOf(ws.document().workImage()), before);
    EXPECT_EQ(ws.document().workAnalysis().state, AnalysisComplete);
    EXPECT_TRUE(ui.messages.empty()) << ui.lastMessage();
}

} // namespace
