// "Apply" through the workspace: the step, its refusals, the view and the realignment.
#include <gtest/gtest.h>

#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

class WaveletCommand : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};
    Document& doc = ws.document();

    void SetUp() override { ws.initialise({}); }
    // A source picture whose horizontal neighbours differ by even steps (so twin steps undo
    // exactly), copied into the work image.
    void makeWork(int width, int height, int cell)
    {
        CYuvImage picture;
        testsupport::fillImage(picture, width, height, 0, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int i = picture.index(x, y);
                picture.yPlane[i] = uint8_t(20 + 2 * ((x * 5 + y * 3) % 100));
                picture.uPlane[i] = int8_t(2 * ((x + y) % 20) - 20);
                picture.vPlane[i] = int8_t(2 * (y % 10));
            }
        ASSERT_EQ(doc.takeSourcePicture(picture, cell, cell), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ui.messages.clear();
    }
    CommandResult apply(const char* type)
    {
        const std::vector<std::string>& items = ws.control(ctl::WaveletType).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == type)
                ws.chooseItem(ctl::WaveletType, int(i));
        return ws.press(ctl::Apply);
    }
};

TEST_F(WaveletCommand, XYLowHalvesThePictureAndTheCellsKeepingTheirNumber)
{
    makeWork(64, 48, 8);
    ASSERT_GE(doc.editClusterSet().NewCluster(ClusterVector{}, 3), 0);
    ASSERT_TRUE(apply("XY Low").done()) << ui.lastMessage();
    EXPECT_EQ(doc.workImage().width, 32);
    EXPECT_EQ(doc.workImage().height, 24);
    EXPECT_EQ(doc.workAnalysis().cellW, 4);
    EXPECT_EQ(doc.workAnalysis().cellH, 4);
    EXPECT_EQ(doc.workAnalysis().cellCount(), 48);
    EXPECT_EQ(ws.text(ctl::WorkCellX), "4");
    EXPECT_EQ(doc.clusterSet().clusterCount, 0) << "a new grid binds the clusters anew";
    EXPECT_FALSE(ui.lastWorkView.empty());
}

TEST_F(WaveletCommand, TwinStepsAndMakeGiveThePictureBackAndKeepTheClusters)
{
    makeWork(64, 48, 8);
    const std::vector<uint8_t> before = testsupport::planesOf(doc.workImage());
    ASSERT_GE(doc.editClusterSet().NewCluster(ClusterVector{}, 3), 0);
    ASSERT_TRUE(apply("X High+Low").done());
    EXPECT_NE(testsupport::planesOf(doc.workImage()), before);
    ASSERT_TRUE(apply("X Make").done());
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), before);
    ASSERT_TRUE(apply("Y High+Low").done());
    ASSERT_TRUE(apply("Y Make").done());
    EXPECT_EQ(testsupport::planesOf(doc.workImage()), before);
    EXPECT_EQ(doc.clusterSet().clusterCount, 1) << "the size stays, so do the clusters";
    EXPECT_EQ(doc.workAnalysis().cellW, 8);
}

struct Refusal {
    const char* type;
    int width, height;
    const char* message;
};

TEST_F(WaveletCommand, ASizeThatCannotBePairedIsToldAndChangesNothing)
{
    for (const Refusal& r : {Refusal{"Y Make", 48, 45, "Can't integrate low-pass and high-pass; not multiple of 2"},
                             Refusal{"X Low", 45, 48, "Can't low-pass; not multiple of 2"},
                             Refusal{"XY Low", 48, 45, "Can't low; not multiple of 2 in both X and Y"},
                             Refusal{"XY High", 45, 48, "Can't high-pass; not multiple of 2"},
                             Refusal{"Y High+Low", 48, 45, "Can't twin-pass; not multiple of 2"}}) {
        makeWork(r.width, r.height, 3);
        const std::vector<uint8_t> before = testsupport::planesOf(doc.workImage());
        const CommandResult result = apply(r.type);
        EXPECT_EQ(result.status, CommandStatus::Stopped) << r.type;
        EXPECT_EQ(result.message, r.message);
        EXPECT_EQ(testsupport::planesOf(doc.workImage()), before) << r.type;
    }
}

TEST_F(WaveletCommand, WithoutAWorkImageTheSourceIsTakenFirst)
{
    CYuvImage picture;
    testsupport::fillImage(picture, 24, 24, 50, 0, 0);
    ASSERT_EQ(doc.takeSourcePicture(picture, 8, 8), DocumentError::None);
    ASSERT_FALSE(doc.workImage().valid);
    apply("X Low");
    ASSERT_TRUE(doc.workImage().valid);
    EXPECT_EQ(doc.workImage().width, 12);
}

TEST_F(WaveletCommand, NoTypeChosenIsUnknown)
{
    makeWork(24, 24, 8);
    ws.setSelection(ctl::WaveletType, -1);
    EXPECT_EQ(ws.press(ctl::Apply).message, "Unknown wavelet transform!");
}

} // namespace
