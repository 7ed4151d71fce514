// Undo and redo of the work: every command that changes the work image, its cells, the clusters
// or the old font is a step that comes back exactly, in order, many steps deep, within a bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kVic2 = 3;   // position in the chip list

// Everything of the document a step may change, as plain values to compare.
struct WorkPicture {
    bool valid = false;
    int width = 0, height = 0;
    std::vector<uint8_t> planes;
    std::vector<int> cellClusters;
    int clusters = 0;
    std::vector<uint8_t> font;
    int oldCharacters = 0;
    bool operator==(const WorkPicture&) const = default;
};

WorkPicture pictureOf(const Document& doc)
{
    WorkPicture p;
    const CYuvImage& w = doc.workImage();
    p.valid = w.valid != 0;
    if (p.valid) {
        p.width = w.width;
        p.height = w.height;
        p.planes = testsupport::planesOf(w);
    }
    if (doc.workComplete())
        for (int i = 0; i < doc.workAnalysis().cellCount(); ++i)
            p.cellClusters.push_back(doc.workAnalysis().cell(i).cluster);
    p.clusters = doc.clusterSet().clusterCount;
    const CYuvImage& f = doc.clusterSet().fontImage;
    if (f.valid)
        p.font.assign(f.yPlane, f.yPlane + size_t(f.width) * size_t(f.height));
    p.oldCharacters = doc.oldFont().clusterCount;
    return p;
}

class Undo : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override
    {
        ws.initialise({510, 287, 1920, 1080});
        CYuvImage source;
        testsupport::fillWaves(source, 96, 64);
        ASSERT_EQ(ws.document().takeSourcePicture(source, 8, 8), DocumentError::None);
        ws.chooseItem(ctl::Chip, kVic2);
        ws.typeText(ctl::Max, "12");
        ws.leaveControl(ctl::Max);
        ws.setChecked(ctl::AndDither, false);
    }
};

// Each command of the road, one step each: undone one after another, every state comes back in
// the reverse order, and redone, forward again, to the last.
TEST_F(Undo, EveryChangeOfTheRoadComesBackExactlyBothWays)
{
    std::vector<WorkPicture> states{pictureOf(ws.document())};
    std::vector<std::string> names;
    for (int id : {int(ctl::Copy), int(ctl::Color), int(ctl::Make), int(ctl::SaveFont), int(ctl::Dither),
                   int(ctl::BuildImage), int(ctl::Apply), int(ctl::New)}) {
        ui.answers.push_back(Answer::Yes);   // a question on the way (View Font's, Copy's) takes Yes
        const CommandResult r = ws.press(id);
        ui.answers.clear();
        ASSERT_TRUE(r.done() || r.status == CommandStatus::Cancelled) << findControl(id)->name << ": " << r.message;
        const WorkPicture now = pictureOf(ws.document());
        ASSERT_NE(now, states.back()) << findControl(id)->name << " changed nothing to take back";
        states.push_back(now);
        names.push_back(findControl(id)->name);
    }
    ASSERT_EQ(ws.document().history().undoSteps(), int(names.size()));
    for (size_t i = states.size() - 1; i > 0; --i) {
        EXPECT_EQ(ws.document().history().undoName(), names[i - 1]);
        ASSERT_TRUE(ws.undo().done());
        EXPECT_EQ(pictureOf(ws.document()), states[i - 1]) << "undo of " << names[i - 1];
        EXPECT_EQ(ws.text(ctl::QuickInfo), "Undone: " + names[i - 1]);
    }
    EXPECT_FALSE(ws.canUndo());
    EXPECT_EQ(ws.undo().status, CommandStatus::NotAvailable);
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(ws.redo().done());
        EXPECT_EQ(pictureOf(ws.document()), states[i]) << "redo of " << names[i - 1];
    }
    EXPECT_FALSE(ws.canRedo());
}

// After an undo the window shows the work as it was: its view, the cluster list and the old
// font's count follow the document.
TEST_F(Undo, TheWindowShowsTheWorkItTookBack)
{
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_TRUE(ws.press(ctl::Make).done());
    ASSERT_TRUE(ws.press(ctl::SaveFont).done());
    const auto rows = ws.window().clusterListRows().size();
    ASSERT_GT(rows, 0u);
    const std::string oldCount = ws.text(ctl::OldCount);
    ASSERT_TRUE(ws.press(ctl::New).done());
    ASSERT_TRUE(ws.window().clusterListRows().empty());
    ASSERT_TRUE(ws.undo().done());
    EXPECT_EQ(ws.window().clusterListRows().size(), rows);
    ASSERT_TRUE(ws.undo().done());   // the font's Save
    EXPECT_EQ(ws.text(ctl::OldCount), "0");
    ASSERT_TRUE(ws.redo().done());
    EXPECT_EQ(ws.text(ctl::OldCount), oldCount);
    // Undone to before the first Copy: no work image, and nothing to show.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ws.undo().done());
    EXPECT_FALSE(ws.document().workImage().valid);
    EXPECT_TRUE(ws.window().workView().empty());
    EXPECT_FALSE(ws.available(ctl::Make));
}

// Exchange moves the source as well: its undo gives back both pictures.
TEST_F(Undo, ExchangeTakesBackTheSourceToo)
{
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_TRUE(ws.press(ctl::Dither).done());
    const WorkPicture work = pictureOf(ws.document());
    std::vector<uint8_t> source(ws.document().sourceImage().yPlane, ws.document().sourceImage().yPlane + 96 * 64);
    ASSERT_TRUE(ws.press(ctl::Exchange).done());
    ASSERT_NE(0, std::memcmp(ws.document().sourceImage().yPlane, source.data(), source.size()));
    ASSERT_TRUE(ws.undo().done());
    EXPECT_EQ(0, std::memcmp(ws.document().sourceImage().yPlane, source.data(), source.size()));
    EXPECT_EQ(pictureOf(ws.document()), work);
}

// A palette change that recoloured the colour-limited work goes back with the work: undone, the
// chip has its old colours again and the work image shows them; redone, the new ones.
TEST_F(Undo, ARecolouredWorkComesBackWithItsPalette)
{
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_TRUE(ws.press(ctl::Color).done());
    Document& doc = ws.document();
    const ChipPalette& chip = doc.chips()[VideoChip::VIC2];
    const std::vector<ChipColor> before(chip.colours, chip.colours + chip.count);
    const WorkPicture work = pictureOf(doc);
    std::vector<ChipColor> brighter = before;
    for (ChipColor& c : brighter)
        c.y = uint8_t(std::min(255, c.y + 40));
    doc.beginChange(false);
    ASSERT_EQ(doc.setChipColours(VideoChip::VIC2, brighter), DocumentError::None);
    ASSERT_TRUE(doc.recolourWork(before));
    ASSERT_TRUE(doc.endChange("Edit..."));
    const WorkPicture recoloured = pictureOf(doc);
    ASSERT_NE(recoloured, work);

    ASSERT_TRUE(ws.undo().done());
    EXPECT_EQ(pictureOf(doc), work);
    for (int i = 0; i < chip.count; ++i)
        EXPECT_EQ(doc.chips()[VideoChip::VIC2].colours[i].y, before[size_t(i)].y);
    ASSERT_TRUE(ws.redo().done());
    EXPECT_EQ(pictureOf(doc), recoloured);
    EXPECT_EQ(doc.chips()[VideoChip::VIC2].colours[1].y, brighter[1].y);
}

// Commands that change nothing of the work (a view, a report, a cancelled question) add no step;
// a new change forgets what was undone.
TEST_F(Undo, OnlyChangesAreStepsAndANewChangeForgetsTheRedo)
{
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_EQ(ws.document().history().undoSteps(), 1);
    ws.press(ctl::ErrorInfo);
    ws.press(ctl::Big);
    ui.answers.push_back(Answer::Cancel);
    ws.press(ctl::Copy);
    EXPECT_EQ(ws.document().history().undoSteps(), 1);
    ASSERT_TRUE(ws.press(ctl::Dither).done());
    ASSERT_TRUE(ws.undo().done());
    ASSERT_TRUE(ws.canRedo());
    ASSERT_TRUE(ws.press(ctl::Color).done());
    EXPECT_FALSE(ws.canRedo());
    EXPECT_EQ(ws.document().history().undoName(), "Color");
}

// At least twenty steps are kept; past the limits the oldest go, and the memory kept stays
// within the budget however many steps are taken.
TEST_F(Undo, TwentyStepsAndMoreWithinTheBudget)
{
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    for (int i = 0; i < 40; ++i) {
        // The picture dithered, then the source's again.
        const CommandResult r = ws.press(i % 2 ? ctl::Copy : ctl::Dither);
        ASSERT_TRUE(r.done()) << r.message;
    }
    EXPECT_GE(ws.document().history().undoSteps(), 20);
    EXPECT_EQ(ws.document().history().undoSteps(), WorkHistory::kDefaultSteps);
    int undone = 0;
    while (ws.undo().done())
        ++undone;
    EXPECT_EQ(undone, WorkHistory::kDefaultSteps);

    const size_t one = ws.document().history().bytes() / size_t(ws.document().history().redoSteps());
    ws.document().setHistoryLimits(100, one * 5 + one / 2);
    EXPECT_EQ(ws.document().history().redoSteps(), 5);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(ws.press(i % 2 ? ctl::Copy : ctl::Dither).done());
    EXPECT_EQ(ws.document().history().undoSteps(), 5);
    EXPECT_LE(ws.document().history().bytes(), ws.document().history().budget());

    // No steps at all (a command line's road): nothing is kept.
    ws.document().setHistoryLimits(0, 0);
    ASSERT_TRUE(ws.press(ctl::Dither).done());
    EXPECT_FALSE(ws.canUndo());
    EXPECT_EQ(ws.document().history().bytes(), 0u);
}

// View Font puts the font in the work view and builds it anew: its undo gives back the font
// as it was, and the view shows the work image again.
TEST_F(Undo, ViewFontsReplacementIsTakenBack)
{
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_TRUE(ws.press(ctl::Make).done());
    const Raster& view = ws.window().workView();
    const std::vector<uint8_t> work(view.bits(), view.bits() + size_t(view.rowLength()) * size_t(view.height()));
    const WorkPicture made = pictureOf(ws.document());
    ui.answers.push_back(Answer::No);   // a dithered font
    ASSERT_TRUE(ws.press(ctl::ViewFont).done());
    ASSERT_NE(pictureOf(ws.document()), made);
    ASSERT_EQ(ws.document().history().undoName(), "View Font");
    ASSERT_TRUE(ws.undo().done());
    EXPECT_EQ(pictureOf(ws.document()), made);
    const Raster& shown = ws.window().workView();
    EXPECT_EQ(std::vector<uint8_t>(shown.bits(), shown.bits() + size_t(shown.rowLength()) * size_t(shown.height())),
              work);
}

// Import, Color and Save As say in Quick Info what they did.
TEST_F(Undo, ImportColorAndSaveSayWhatTheyDid)
{
    ws.setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(ws.press(ctl::Import).done());
    EXPECT_EQ(ws.text(ctl::QuickInfo), "Imported camera.pgm: 512 x 512 pixels, 64 x 64 cells of 8 x 8");
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ws.setControlText(ctl::PerCell, "2");
    ASSERT_TRUE(ws.press(ctl::Color).done());
    EXPECT_EQ(ws.text(ctl::QuickInfo), "Color: VIC-II, 2 colors per cell, 4096 cells");
    ws.chooseItem(ctl::Background, item::BackgroundColour + 6);
    ASSERT_TRUE(ws.press(ctl::Color).done());
    EXPECT_EQ(ws.text(ctl::QuickInfo), "Color: VIC-II, 2 colors per cell, background 6, 4096 cells");
    testsupport::TempDir dir;
    SaveAsParams save;
    save.path = dir.file("camera.ppm");
    save.saveType = SaveType::Ppm;
    ASSERT_TRUE(ws.run(ctl::SaveAs, save).done());
    EXPECT_EQ(ws.text(ctl::QuickInfo), "Saved camera.ppm: Linux Bitmap, " +
                                           std::to_string(testsupport::readFile(save.path).size()) + " bytes");
}

// The title names the picture and marks work not saved; an undo back to the saved work clears
// the mark.
TEST_F(Undo, TheTitleNamesThePictureAndMarksUnsavedWork)
{
    EXPECT_EQ(ws.titleText(), "Pictavorn");
    ws.setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(ws.press(ctl::Import).done());
    EXPECT_EQ(ws.titleText(), "camera.pgm - Pictavorn");
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    EXPECT_EQ(ws.titleText(), "camera.pgm * - Pictavorn");
    const std::string out = testing::TempDir() + "undo-title.ppm";
    SaveAsParams save;
    save.path = out;
    save.saveType = SaveType::Ppm;
    ASSERT_TRUE(ws.run(ctl::SaveAs, save).done());
    EXPECT_EQ(ws.titleText(), "undo-title.ppm - Pictavorn");
    ASSERT_TRUE(ws.press(ctl::Dither).done());
    EXPECT_EQ(ws.titleText(), "undo-title.ppm * - Pictavorn");
    ASSERT_TRUE(ws.undo().done());
    EXPECT_EQ(ws.titleText(), "undo-title.ppm - Pictavorn");
}

} // namespace
