#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "output/Layouts.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
#include "support/FakeUi.h"
#include "support/DocumentSetup.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

// A workspace with a "imported" source picture: a gradient with cells analysed.
class ImageCommands : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};

    void SetUp() override { ws.initialise({510, 287, 1920, 1080}); }

    void makeSource(int width, int height, int cellW, int cellH, int seed = 0)
    {
        CYuvImage picture;
        testsupport::fillImage(picture, width, height, 0, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int i = picture.index(x, y);
                picture.yPlane[i] = uint8_t((x * 7 + y * 3 + seed) & 255);
                picture.uPlane[i] = int8_t(((x + seed) % 40) - 20);
                picture.vPlane[i] = int8_t((y % 30) - 15);
            }
        ASSERT_EQ(ws.document().takeSourcePicture(picture, cellW, cellH), DocumentError::None);
        ASSERT_EQ(ws.document().sourceAnalysis().state, 2);
    }

    // Puts every cell into one of three clusters by its index.
    void makeClusters()
    {
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, k), k);
        for (int c = 3; c < ws.document().workAnalysis().cellCount(); ++c)
            ws.document().editClusterSet().AddCell(c, c % 3, nullptr);
    }
};

TEST_F(ImageCommands, CopyWithoutPictureDoesNothing)
{
    ws.press(ctl::Copy);
    EXPECT_FALSE(ws.document().workImage().valid);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
}

// A source whose cells were never measured: the pixels come over, and both failures are told,
// the first one as the result.
TEST_F(ImageCommands, CopyOfASourceWithoutCellsTellsBothFailures)
{
    ASSERT_EQ(testsupport::fillSource(ws.document(), 64, 48, 90, 0, 0), DocumentError::None);
    const CommandResult result = ws.press(ctl::Copy);
    EXPECT_FALSE(result.done());
    EXPECT_EQ(result.message, "Analysis data failed to copy!");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Analysis data failed to copy!");
    EXPECT_EQ(ui.messages[1].text, "Error initializing cluster set");
    EXPECT_TRUE(ws.document().workImage().valid);
    EXPECT_FALSE(ws.document().workComplete());
}

TEST_F(ImageCommands, CopyAfterImportAsksNothingAndCopiesImageAndAnalysis)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    // No cluster exists yet, so the copy has nothing to discard and no reason to ask.
    EXPECT_TRUE(ui.questions.empty());
    ASSERT_TRUE(ws.document().workImage().valid);
    EXPECT_EQ(ws.document().workImage().width, 64);
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
    EXPECT_EQ(ws.document().workAnalysis().cols(), 8);
    EXPECT_EQ(ws.text(ctl::WorkCellX), "8");
    EXPECT_EQ(ws.text(ctl::WorkCellY), "8");
    EXPECT_EQ(ws.document().workImage().yPlane[100], ws.document().sourceImage().yPlane[100]);
    // The cluster set is bound to the new grid by the copy itself: 64 / 8 by 48 / 8 is 8 x 6, or
    // 48 cells, although no cluster has been made.
    EXPECT_EQ(ws.document().clusterSet().cellCount, 48);
}

TEST_F(ImageCommands, SameGridOtherCellSizeOffersToResizeAndKeepsClusters)
{
    makeSource(64, 48, 8, 8);   // 8 x 6 cells
    ws.press(ctl::Copy);
    makeClusters();
    const int before = ws.document().clusterSet().clusterCount;
    ASSERT_EQ(before, 3);
    // 32 / 4 and 48 / 8 give the same columns and rows as before. Cell numbers therefore keep
    // their place in the picture, which is what lets the clusters survive the change of cell size.
    makeSource(32, 48, 4, 8, 5);   // again 8 x 6 cells
    ui.answers.push_back(Answer::Yes);
    ws.press(ctl::Copy);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].caption, "Reset Work Image");
    EXPECT_EQ(ui.questions[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(ws.document().clusterSet().clusterCount, before);
    EXPECT_EQ(ws.document().workImage().width, 32);
    // Bit 0 of the flags marks a cell as a member of a cluster. The new picture was analysed
    // without clusters, so Copy has to put both the cluster number and the mark into the work
    // analysis.
    for (int c = 3; c < ws.document().workAnalysis().cellCount(); ++c) {
        EXPECT_EQ(ws.document().workAnalysis().cell(c).cluster, c % 3) << c;
        EXPECT_EQ(ws.document().workAnalysis().cell(c).flags & 1, 1) << c;
    }
}

TEST_F(ImageCommands, SizeMismatchWarnsAndCancelKeepsTheWorkImage)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    makeClusters();
    // 80 / 8 gives 10 columns against 8, so the members' cell numbers would point at other places
    // and the clusters cannot be kept.
    makeSource(80, 48, 8, 8);
    ui.answers.push_back(Answer::Cancel);
    ws.press(ctl::Copy);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text, "Size does not match, cluster list (font) will be reset.");
    EXPECT_EQ(ws.document().workImage().width, 64);
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 3);

    ws.press(ctl::Copy);   // the default answer, OK, resets the clusters
    EXPECT_EQ(ws.document().workImage().width, 80);
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 0);
    // A reset has to clear the cells' marks together with the list, or cells would claim
    // membership of clusters that are gone.
    for (int c = 0; c < ws.document().workAnalysis().cellCount(); ++c)
        EXPECT_EQ(ws.document().workAnalysis().cell(c).flags & 1, 0);
}

TEST_F(ImageCommands, NewDropsClustersWithoutAsking)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    makeClusters();
    // The source has 0 in this pixel, so the 1 shows below whether New really copied the pixels
    // again or merely dropped the clusters.
    ws.document().workImage().yPlane[0] = 1;
    ws.press(ctl::New);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 0);
    EXPECT_EQ(ws.document().workImage().yPlane[0], ws.document().sourceImage().yPlane[0]);
    for (int c = 0; c < ws.document().workAnalysis().cellCount(); ++c)
        EXPECT_EQ(ws.document().workAnalysis().cell(c).flags & 3, 0);
}

TEST_F(ImageCommands, ExchangeTwiceReturnsToTheStart)
{
    ws.press(ctl::Exchange);
    EXPECT_EQ(ui.lastMessage(), "No work image to exchange!");
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    ws.document().workImage().yPlane[5] = 201;   // the work image differs from the source
    ws.press(ctl::Exchange);
    EXPECT_EQ(ws.document().sourceImage().yPlane[5], 201);
    // Checking both sides tells a swap from a copy: had the work image just been copied over the
    // source, 201 would still be here.
    EXPECT_NE(ws.document().workImage().yPlane[5], 201);
    ws.press(ctl::Exchange);
    EXPECT_NE(ws.document().sourceImage().yPlane[5], 201);
    EXPECT_EQ(ws.document().workImage().yPlane[5], 201);
    EXPECT_EQ(ws.text(ctl::CellX), "8");
}

TEST_F(ImageCommands, ExchangeStopsWhenTheCopyPromptIsCancelled)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    makeClusters();
    // The grid differs from the work image's, so an exchange would cost the clusters and raises
    // the same question as Copy.
    makeSource(80, 48, 8, 8, 9);
    const uint8_t sourcePixel = ws.document().sourceImage().yPlane[3];
    ui.answers.push_back(Answer::Cancel);
    ws.press(ctl::Exchange);
    // A cancel must leave both sides whole. An exchange that stopped halfway would have lost
    // either the source picture or the work image.
    EXPECT_EQ(ws.document().sourceImage().width, 80);
    EXPECT_EQ(ws.document().sourceImage().yPlane[3], sourcePixel);
    EXPECT_EQ(ws.document().workImage().width, 64);
}

TEST_F(ImageCommands, CopyAfterExchangeLeavesNoStaleMemberMarks)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    makeClusters();
    ws.press(ctl::Exchange);   // the source analysis now holds the members' marks
    makeSource(80, 48, 8, 8);  // a new picture of another size: the clusters are reset
    ws.press(ctl::Copy);
    ASSERT_EQ(ws.document().clusterSet().clusterCount, 0);
    for (int c = 0; c < ws.document().workAnalysis().cellCount(); ++c)
        EXPECT_EQ(ws.document().workAnalysis().cell(c).flags & 1, 0) << c;
    EXPECT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 7), 0);   // the cells can join again
}

TEST_F(ImageCommands, NewAfterExchangeLeavesNoStaleMemberMarks)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    makeClusters();
    ws.press(ctl::Exchange);   // same size: the clusters stay, the source takes the members' marks
    ASSERT_EQ(ws.document().clusterSet().clusterCount, 3);
    ASSERT_EQ(ws.document().sourceAnalysis().cell(4).flags & 1, 1);
    ws.press(ctl::New);   // all clusters go; the copy of the same size keeps the (empty) set
    ASSERT_EQ(ws.document().clusterSet().clusterCount, 0);
    for (int c = 0; c < ws.document().workAnalysis().cellCount(); ++c)
        EXPECT_EQ(ws.document().workAnalysis().cell(c).flags & 1, 0) << c;
    EXPECT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 4), 0);   // the cells can join again
    EXPECT_EQ(ws.document().editClusterSet().AddCell(5, 0, nullptr), 2);
}

TEST_F(ImageCommands, WorkFilterBeforeCopyMakesPixelsOnly)
{
    makeSource(64, 48, 8, 8);
    ws.chooseItem(ctl::FilterWork, 6);
    EXPECT_TRUE(ws.document().workImage().valid);
    // A valid work image does not imply a usable work analysis: the filter has written pixels, but
    // the state is still 0 instead of 2.
    EXPECT_EQ(ws.document().workAnalysis().state, 0);
}

TEST_F(ImageCommands, RealignKeepsOrRebindsClusters)
{
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    makeClusters();
    ws.document().editWorkImage().yPlane[0] = 0;   // an in-place change of the same size keeps the clusters
    EXPECT_EQ(ws.RealignWorkAnalysis(), 0);
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 3);
    EXPECT_EQ(ws.document().workAnalysis().state, 2);
    for (int c = 3; c < ws.document().workAnalysis().cellCount(); ++c) {
        EXPECT_EQ(ws.document().workAnalysis().cell(c).cluster, c % 3) << c;
        EXPECT_EQ(ws.document().workAnalysis().cell(c).flags & 1, 1) << c;
    }

    const CommandResult misfit = ws.realignWork(5, 8);
    EXPECT_EQ(misfit.status, CommandStatus::Stopped);
    EXPECT_EQ(misfit.message, "Can't allign image with new cell size.");

    EXPECT_EQ(ws.RealignWorkAnalysis(4, 8), 0);   // a new cell size binds anew
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 0);
    EXPECT_EQ(ws.document().workAnalysis().cols(), 16);
    EXPECT_EQ(ws.text(ctl::WorkCellX), "4");

    // An image halved in width keeps its columns with half-wide cells (8 * 32 / 64 = 4).
    ASSERT_EQ(ws.RealignWorkAnalysis(8, 8), 0);
    CYuvImage changed;
    testsupport::fillImage(changed, 32, 48, 9, 0, 0);
    ASSERT_EQ(ws.document().replaceWorkImage(changed), DocumentError::None);
    ASSERT_EQ(ws.RealignWorkAnalysis(), 0);
    EXPECT_EQ(ws.document().workAnalysis().cellW, 4);
    EXPECT_EQ(ws.document().workAnalysis().cols(), 8);
    EXPECT_EQ(ws.text(ctl::WorkCellX), "4");

    // A width the columns cannot share fails.
    testsupport::fillImage(changed, 20, 48, 9, 0, 0);
    ASSERT_EQ(ws.document().replaceWorkImage(changed), DocumentError::None);
    const CommandResult narrow = ws.realignWork();
    EXPECT_EQ(narrow.status, CommandStatus::Stopped);
    EXPECT_EQ(narrow.message, "Can not align cell size with transformed image.");
}

TEST_F(ImageCommands, ErrorInfoComparesSourceAndWork)
{
    ws.press(ctl::ErrorInfo);
    EXPECT_TRUE(ui.messages.empty());
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    ws.press(ctl::ErrorInfo);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error Info");
    EXPECT_NE(ui.messages[0].text.find("PSNR:\r\n  Y = inf"), std::string::npos);
    testsupport::fillWork(ws.document(), 8, 8, 0, 0, 0);
    ws.press(ctl::ErrorInfo);
    EXPECT_EQ(ui.lastMessage(), "Source and work are not same size!");
}

// "Advanced..." edits a copy of the import settings: OK hands it back whole, Cancel drops it.
struct AdvancedUi : FakeUi {
    int runs = 0;
    // Cancel is the default; a test sets this to true to have the dialog end with OK.
    bool ok = false;
    ImportSettings seen{};
    bool editImportSettings(ImportSettings& settings) override
    {
        ++runs;
        // Recorded before the edits, so that seen holds what the workspace handed in.
        seen = settings;
        // The edits are made even when the dialog is about to report Cancel. If the workspace
        // passed its own record instead of a copy, the cancelled run would change the document.
        settings.cropLeft = 12;
        settings.outCols = 30;
        settings.lumaScale = 1.5;
        return ok;
    }
};

TEST(AdvancedCommand, OkTakesTheEditedSettingsCancelKeepsThem)
{
    AdvancedUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) { s.hueBias = 20; });
    ws.press(ctl::Advanced);
    ASSERT_EQ(ui.runs, 1);
    EXPECT_EQ(ui.seen.hueBias, 20);   // the dialog starts from the current record
    EXPECT_EQ(ui.seen.cellWidth, 8);
    EXPECT_EQ(ws.document().importSettings().cropLeft, 0);   // cancelled: nothing changes
    EXPECT_EQ(ws.document().importSettings().lumaScale, 1.0);

    ui.ok = true;
    ws.press(ctl::Advanced);
    EXPECT_EQ(ws.document().importSettings().cropLeft, 12);
    EXPECT_EQ(ws.document().importSettings().outCols, 30);
    EXPECT_EQ(ws.document().importSettings().lumaScale, 1.5);
    EXPECT_EQ(ws.document().importSettings().hueBias, 20);
    EXPECT_EQ(ws.text(ctl::CellX), "8");   // no edit is refreshed
    EXPECT_FALSE(ws.document().sourceImage().valid);    // and nothing is imported
}

TEST_F(ImageCommands, BigOpensOnlyWithAWorkImage)
{
    ws.press(ctl::Big);
    EXPECT_EQ(ui.bigViews, 0);
    makeSource(64, 48, 8, 8);
    ws.press(ctl::Copy);
    ws.press(ctl::Big);
    EXPECT_EQ(ui.bigViews, 1);
}

class SaveAs : public ImageCommands {
protected:
    testsupport::TempDir dir;
    // The base has to run first, because it initialises the workspace that the next two steps use.
    // The picture is copied but not coloured for a chip, so just the raster formats are on offer.
    void SetUp() override
    {
        ImageCommands::SetUp();
        makeSource(24, 24, 8, 8);
        ws.press(ctl::Copy);
    }
};

TEST_F(SaveAs, ExtensionPicksTheFormatAndIsRemembered)
{
    ui.saveKinds = {int(LayoutFamily::Colour24)};
    ui.fileAnswers = {dir.file("picture.PPM")};
    ws.press(ctl::SaveAs);
    ASSERT_EQ(ui.saveKindRequests.size(), 1u);
    EXPECT_EQ(ui.saveKindRequests[0].preselection, int(LayoutFamily::Colour24));
    EXPECT_FALSE(ui.saveKindRequests[0].vic2Allowed);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].defaultExtension, "bmp");
    EXPECT_EQ(ui.fileRequests[0].filterIndex, 0);
    EXPECT_EQ(ws.document().saveSettings().saveType, SaveType::Ppm);
    EXPECT_EQ(ws.document().saveSettings().loadAddress, -1);
    const auto bytes = testsupport::readFile(dir.file("picture.PPM"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], '6');

    // The next 24-bit save proposes ".ppm" with the PPM filter.
    ui.saveKinds = {int(LayoutFamily::Colour24)};
    ui.fileAnswers = {dir.file("second")};
    ws.press(ctl::SaveAs);
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[1].defaultExtension, "ppm");
    EXPECT_EQ(ui.fileRequests[1].filterIndex, 1);
    EXPECT_EQ(ui.fileRequests[1].initialPath, dir.file("picture.PPM"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("second.ppm")));
}

TEST_F(SaveAs, GreyKindAndUnknownExtensions)
{
    ui.saveKinds = {int(LayoutFamily::Colour24), int(LayoutFamily::Grey8), int(LayoutFamily::Grey8)};
    ui.fileAnswers = {dir.file("a.gif"), dir.file("b.ppm"), dir.file("c.pgm")};
    ws.press(ctl::SaveAs);
    EXPECT_EQ(ui.lastMessage(), "Unknown extension for 24-bit color");
    ws.press(ctl::SaveAs);
    EXPECT_EQ(ui.lastMessage(), "Unknown extension for 8-bit gray scale");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.gif")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.ppm")));
    ws.press(ctl::SaveAs);
    EXPECT_EQ(ws.document().saveSettings().saveType, SaveType::Pgm);
    EXPECT_EQ(testsupport::readFile(dir.file("c.pgm")).size(), 13u + 576u);   // "P5\n24 24\n255\n"
    // A grey save type preselects the grey kind next time.
    ws.press(ctl::SaveAs);
    EXPECT_EQ(ui.saveKindRequests.back().preselection, int(LayoutFamily::Grey8));
}

TEST_F(SaveAs, CancelAndFailuresAreHandled)
{
    ws.press(ctl::SaveAs);   // the kind dialog cancelled
    EXPECT_TRUE(ui.fileRequests.empty());
    ui.saveKinds = {int(LayoutFamily::Colour24)};
    ws.press(ctl::SaveAs);   // the file dialog cancelled
    EXPECT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    ui.saveKinds = {int(LayoutFamily::Colour24)};
    ui.fileAnswers = {dir.file("missing/x.bmp")};
    ws.press(ctl::SaveAs);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_NE(ui.messages[0].text.find("No such file or directory"), std::string::npos);
}

// A multicolour work image of 8 x 3 cells, coloured for VIC-II with 4 colours per cell.
class SaveVic2 : public ImageCommands {
protected:
    testsupport::TempDir dir;
    void SetUp() override
    {
        ImageCommands::SetUp();
        makeSource(32, 24, 4, 8);
        ws.press(ctl::Copy);
        ws.chooseItem(ctl::Chip, 3);
        ws.typeText(ctl::PerCell, "4");
        ws.press(ctl::Color);
        ASSERT_EQ(ws.document().workAnalysis().state, AnalysisColourLimited);
        ui.messages.clear();
    }
    // Saves through both dialogs; edit changes the VIC-II dialog and says OK or Cancel.
    CommandResult save(const std::string& path, std::function<bool(Vic2SaveChoice&)> edit)
    {
        ui.saveKinds = {int(LayoutFamily::Vic2)};
        ui.vic2Edits = {std::move(edit)};
        ui.fileAnswers = {path};
        return ws.press(ctl::SaveAs);
    }
    // The chip colour of a work pixel.
    int workColour(int x, int y) const
    {
        const CYuvImage& work = ws.document().workImage();
        const ChipPalette& chip = ws.document().currentChip();
        const int i = work.index(x, y);
        for (int c = 0; c < chip.count; ++c)
            if (chip.colours[c].y == work.yPlane[i] && chip.colours[c].u == work.uPlane[i] &&
                chip.colours[c].v == work.vPlane[i])
                return c;
        return -1;
    }
    // How many cells of the work image the screen shows in other colours, the grid placed at
    // left, top (in pixels of the screen).
    int cellsShownOtherwise(const Vic2Screen& screen, int left, int top) const
    {
        const CAnalysisData& a = ws.document().workAnalysis();
        int other = 0;
        for (int cell = 0; cell < a.cellCount(); ++cell) {
            bool same = true;
            for (int y = 0; y < a.cellH; ++y)
                for (int x = 0; x < a.cellW; ++x) {
                    const int px = (cell % a.cols()) * a.cellW + x, py = (cell / a.cols()) * a.cellH + y;
                    same = same && screen.at(left + px, top + py) == workColour(px, py);
                }
            other += same ? 0 : 1;
        }
        return other;
    }
};

TEST_F(SaveVic2, KoalaIsWrittenAsTheDialogLeftItAndRemembered)
{
    ASSERT_TRUE(save(dir.file("picture.koa"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); }).done())
        << ui.lastMessage();
    ASSERT_EQ(ui.saveKindRequests.size(), 1u);
    EXPECT_TRUE(ui.saveKindRequests[0].vic2Allowed);
    ASSERT_EQ(ui.vic2Starts.size(), 1u);
    EXPECT_EQ(ui.vic2Starts[0].saveType, SaveType::Koala);   // from a raster save type: the cells' whole picture
    // The file dialog offers the layout chosen: its filter first, its extension added.
    EXPECT_EQ(ui.fileRequests.back().filter, "Koala (*.koa *.kla);;All files (*);;Runnable program (*.prg)");
    EXPECT_EQ(ui.fileRequests.back().defaultExtension, "koa");
    EXPECT_EQ(ws.document().saveSettings().saveType, SaveType::Koala);
    EXPECT_EQ(ws.document().saveSettings().loadAddress, 0x6000);   // where Koala readers expect it

    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("picture.koa"));
    ASSERT_EQ(bytes.size(), 2u + 10001u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x60);
    const auto parts = splitVic2(bytes, SaveType::Koala, true);
    ASSERT_TRUE(parts);
    const auto screen = decodeVic2(*parts, true);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 160);
    // 8 x 3 cells sit 16 cells from the left and 11 rows from the top. A cell's first colour
    // is the shared background, black when rows above the picture show it.
    const CAnalysisData& analysis = ws.document().workAnalysis();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const int own = workColour(x, y);
            const int expected = own == analysis.cell(x / 4, y / 8).colours[0] ? 0 : own;
            ASSERT_EQ(screen->at(16 * 4 + x, 11 * 8 + y), expected) << x << ',' << y;
        }

    // The next save opens on Koala with its address.
    save(dir.file("again.koa"), [](Vic2SaveChoice&) { return false; });
    ASSERT_EQ(ui.vic2Starts.size(), 2u);
    EXPECT_EQ(ui.vic2Starts[1].selection, 1);
    EXPECT_EQ(ui.vic2Starts[1].addressText, "$6000");
    EXPECT_FALSE(std::filesystem::exists(dir.file("again.koa")));   // cancelled
}

// The file dialog proposes the picture's name with the layout's extension, in the folder of the
// last save; a name typed without an extension takes the layout's.
TEST_F(SaveVic2, TheFileDialogProposesThePicturesNameWithTheLayoutsExtension)
{
    ws.typeText(ctl::File, "/photos/chelsea.jpg");
    ASSERT_TRUE(save(dir.file("typed"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); }).done());
    EXPECT_EQ(ui.fileRequests.back().initialPath, "/photos/chelsea.koa");
    EXPECT_EQ(testsupport::readFile(dir.file("typed.koa")).size(), 10003u);
    ASSERT_TRUE(save(dir.file("other.bin"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 5); }).done());
    EXPECT_EQ(ui.fileRequests.back().initialPath, dir.file("chelsea"));   // "Matrix only" has no extension
    EXPECT_EQ(ui.fileRequests.back().filter, "All files (*);;Runnable program (*.prg)");
    EXPECT_EQ(testsupport::readFile(dir.file("other.bin")).size(), 1002u);
}

TEST(FileNames, TheProposedSaveNameIsThePicturesWithTheExtension)
{
    const char* const cases[][4] = {
        // last saved, picture, extension, proposed
        {"", "/photos/chelsea.jpg", "koa", "/photos/chelsea.koa"},
        {"/out/old.koa", "/photos/chelsea.jpg", "dd", "/out/chelsea.dd"},
        {"/out/old.koa", "chelsea.tar.gz", "ppm", "/out/chelsea.tar.ppm"},
        {"", "/photos/.hidden", "koa", "/photos/.hidden.koa"},
        {"/out/old.koa", "/photos/horse", "", "/out/horse"},
        {"/out/old.koa", "", "koa", "/out/old.koa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposedSaveName(c[0], c[1], c[2]), c[3]) << c[0] << " | " << c[1];
}

TEST_F(SaveVic2, WithoutALoadAddressTheNextDialogOpensUnticked)
{
    ASSERT_TRUE(save(dir.file("bitmap"), [](Vic2SaveChoice& c) {
                    tickVic2LoadAddress(c, false);
                    return pickVic2Radio(c, 4);
                }).done());
    EXPECT_EQ(ws.document().saveSettings().loadAddress, -1);
    // 320 x 200 bits make 8000 bytes. Two more would mean that the load address had been written
    // after all.
    EXPECT_EQ(testsupport::readFile(dir.file("bitmap")).size(), 8000u);
    save(dir.file("matrix"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 5); });
    ASSERT_EQ(ui.vic2Starts.size(), 2u);
    EXPECT_FALSE(ui.vic2Starts[1].includeAddress);
    EXPECT_FALSE(ui.vic2Starts[1].addressEnabled);
    EXPECT_EQ(ui.vic2Starts[1].addressText, "");
    // This save did not touch the tick box, so the plain 40 x 25 = 1000 bytes show that the choice
    // of the save before was carried over into the file.
    EXPECT_EQ(testsupport::readFile(dir.file("matrix")).size(), 1000u);
}

TEST_F(SaveVic2, AFileThatCannotBeCreatedIsReported)
{
    const std::string path = dir.file("missing/picture.koa");
    const CommandResult r = save(path, [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); });
    EXPECT_FALSE(r.done());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ui.messages[0].text, path + ": No such file or directory");
}

// A name ending in .prg (the filter's "Runnable program") makes the layout chosen a program that
// shows what its file shows; a C128 layout is refused, naming why, and nothing is written.
TEST_F(SaveVic2, AProgramNameWritesTheLayoutAsARunnableProgram)
{
    ASSERT_TRUE(save(dir.file("picture.koa"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); }).done());
    ASSERT_TRUE(save(dir.file("picture.PRG"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); }).done())
        << ui.lastMessage();
    const std::vector<uint8_t> program = testsupport::readFile(dir.file("picture.PRG"));
    const auto contents = readVic2Program(program);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->viewer, ViewerKind::MulticolourBitmap);
    const auto shown = decodeVic2(contents->parts, true);
    const std::vector<uint8_t> file = testsupport::readFile(dir.file("picture.koa"));
    const auto koala = decodeVic2(*splitVic2(file, SaveType::Koala, true), true);
    ASSERT_TRUE(shown && koala);
    EXPECT_EQ(shown->colours, koala->colours);

    ui.messages.clear();
    const CommandResult r = save(dir.file("c128.prg"), [](Vic2SaveChoice& c) { return pickVic2Radio(c, 2); });
    EXPECT_FALSE(r.done());
    EXPECT_EQ(ui.lastMessage().find("graphic3 needs a C128 to be shown"), 0u) << ui.lastMessage();
    EXPECT_FALSE(std::filesystem::exists(dir.file("c128.prg")));
}

TEST_F(SaveVic2, ALayoutTheDialogDoesNotOfferIsNotWritten)
{
    // Doodle needs hires cells: a front end that hands it back anyway writes nothing.
    const CommandResult r = save(dir.file("x.dd"), [](Vic2SaveChoice& c) {
        c.saveType = SaveType::Doodle;
        return true;
    });
    EXPECT_EQ(r.status, CommandStatus::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.dd")));
    EXPECT_EQ(ws.document().saveSettings().saveType, SaveType::ColourBmp);
}

// Without a shared background the cells' own first colours give way to the one register: the
// file is written and Quick Info says how many cells will look otherwise. With one, none do.
TEST_F(SaveVic2, AKoalaSaysAfterSavingHowManyCellsShowOtherColours)
{
    const std::string path = dir.file("picture.koa");
    const auto shownOtherwise = [this](const std::vector<uint8_t>& bytes) {
        return cellsShownOtherwise(*decodeVic2(*splitVic2(bytes, SaveType::Koala, true), true), 16 * 4, 11 * 8);
    };
    const CommandResult plain = save(path, [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); });
    ASSERT_TRUE(plain.done()) << ui.lastMessage();
    const int other = shownOtherwise(testsupport::readFile(path));
    ASSERT_GT(other, 0);
    const std::string warning =
        "Saved " + path + ": " + std::to_string(other) + " of 24 cells will show other colours (no shared background)";
    EXPECT_EQ(ws.text(ctl::QuickInfo), warning);
    EXPECT_EQ(plain.note, warning);

    ws.chooseItem(ctl::Background, item::BackgroundAuto);
    ASSERT_TRUE(ws.press(ctl::Color).done());
    ws.quickInfo("");
    const CommandResult shared = save(path, [](Vic2SaveChoice& c) { return pickVic2Radio(c, 1); });
    ASSERT_TRUE(shared.done()) << ui.lastMessage();
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    EXPECT_EQ(shownOtherwise(bytes), 0);
    // The register holds the shared colour although the picture does not reach row 0.
    EXPECT_EQ(bytes.back(), ws.document().workAnalysis().cell(0).colours[0]);
    EXPECT_EQ(shared.note, "");
    // Quick Info tells of the file alone.
    EXPECT_EQ(ws.text(ctl::QuickInfo), "Saved " + path.substr(path.find_last_of('/') + 1) + ": Koala, " +
                                           std::to_string(bytes.size()) + " bytes");
}

// A work image of 4 x 3 hires cells, coloured for the VDC with 2 colours per cell.
class SaveVdc : public SaveVic2 {
protected:
    void SetUp() override
    {
        ImageCommands::SetUp();
        makeSource(32, 24, 8, 8);
        ws.press(ctl::Copy);
        ws.chooseItem(ctl::Chip, int(VideoChip::VDC));
        ws.typeText(ctl::PerCell, "2");
        ws.press(ctl::Color);
        ASSERT_EQ(ws.document().workAnalysis().state, AnalysisColourLimited);
        ui.messages.clear();
    }
    CommandResult saveVdc(const std::string& path, std::function<bool(VdcSaveChoice&)> edit)
    {
        ui.saveKinds = {int(LayoutFamily::Vdc)};
        ui.vdcEdits = {std::move(edit)};
        ui.fileAnswers = {path};
        return ws.press(ctl::SaveAs);
    }
    // Every work pixel at (left, top) of the decoded screen.
    void expectPicture(const VdcScreen& screen, int left, int top) const
    {
        std::set<int> seen;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                seen.insert(workColour(x, y));
                ASSERT_EQ(screen.at(left + x, top + y), workColour(x, y)) << x << ',' << y;
            }
        EXPECT_GT(seen.size(), 2u);   // both bit values and more than one cell's colours
    }
};

TEST_F(SaveVdc, Graphic8IsWrittenWithHeaderAndAddressAndRemembered)
{
    ASSERT_TRUE(saveVdc(dir.file("picture.g8"), [](VdcSaveChoice& c) {
                    tickVdcHeader(c, true);
                    return pickVdcRadio(c, 2);
                }).done())
        << ui.lastMessage();
    ASSERT_EQ(ui.saveKindRequests.size(), 1u);
    EXPECT_TRUE(ui.saveKindRequests[0].vdcAllowed);
    EXPECT_FALSE(ui.saveKindRequests[0].vic2Allowed);
    EXPECT_EQ(ws.document().saveSettings().saveType, SaveType::Graphic8);
    EXPECT_EQ(ws.document().saveSettings().loadAddress, 0x4000);
    EXPECT_EQ(ws.document().saveSettings().includeHeader, 1);

    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("picture.g8"));
    ASSERT_EQ(bytes.size(), 2u + 16u + 16000u + 384u + 2000u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x40);
    const VdcGrid grid{4, 3, 8, 8};
    const auto parts = splitVdc(bytes, SaveType::Graphic8, true, true, grid);
    ASSERT_TRUE(parts);
    ASSERT_TRUE(parts->header);
    EXPECT_EQ(parts->header->content, vdc::HeaderBitmapAndAttributes);
    EXPECT_EQ(parts->header->width, 640);
    EXPECT_EQ(parts->header->height, 200);
    EXPECT_EQ(parts->header->attributesOffset, 0x4010);
    const auto screen = decodeVdc(*parts, vdcScreenOf(SaveType::Graphic8, grid));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 640);
    // 4 x 3 cells sit 38 cells from the left and 11 rows from the top.
    expectPicture(*screen, 38 * 8, 11 * 8);

    // The next save opens on Graphic 8 with its address and the header ticked.
    saveVdc(dir.file("again.g8"), [](VdcSaveChoice&) { return false; });
    ASSERT_EQ(ui.vdcStarts.size(), 2u);
    EXPECT_EQ(ui.vdcStarts[1].selection, 2);
    EXPECT_EQ(ui.vdcStarts[1].addressText, "$4000");
    EXPECT_TRUE(ui.vdcStarts[1].includeHeader);
    EXPECT_FALSE(std::filesystem::exists(dir.file("again.g8")));
}

// Graphic 6 has one pair of colours, cell 0's: a bit shows cell 0's colour at its position in
// its own cell's list, and the cells with other colours are told after saving.
TEST_F(SaveVdc, Graphic6ShowsCellZerosColoursAndSaysHowManyCellsDiffer)
{
    const std::string path = dir.file("picture.g6");
    const CommandResult r = saveVdc(path, [](VdcSaveChoice& c) { return pickVdcRadio(c, 0); });
    ASSERT_TRUE(r.done()) << ui.lastMessage();
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    ASSERT_EQ(bytes.size(), 2u + 16u + 16000u + 1u);
    const VdcGrid grid{4, 3, 8, 8};
    const auto screen = decodeVdc(*splitVdc(bytes, SaveType::Graphic6, true, true, grid), vdcScreenOf(SaveType::Graphic6, grid));
    ASSERT_TRUE(screen);
    const CAnalysisData& analysis = ws.document().workAnalysis();
    const uint8_t* first = analysis.cell(0).colours;
    int other = 0;
    for (int cell = 0; cell < 12; ++cell) {
        const uint8_t* own = analysis.cell(cell).colours;
        bool same = true;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int px = (cell % 4) * 8 + x, py = (cell / 4) * 8 + y;
                const int colour = workColour(px, py);
                const int bit = colour == own[1] ? 1 : 0;
                ASSERT_EQ(screen->at(38 * 8 + px, 11 * 8 + py), first[bit]) << px << ',' << py;
                same = same && first[bit] == colour;
            }
        other += same ? 0 : 1;
    }
    ASSERT_GT(other, 0);
    EXPECT_EQ(r.note,
              "Saved " + path + ": " + std::to_string(other) + " of 12 cells will show other colours (no shared background)");
    EXPECT_EQ(ws.text(ctl::QuickInfo), r.note);
}

// With a font: Graphic 7/9 is its character screen, counted against the work image after
// saving; Matrix only and Fonts only are its matrix of cluster numbers and its glyphs.
TEST_F(SaveVdc, Graphic79AndItsMatrixAndFontsAlone)
{
    ws.typeText(ctl::Max, "8");
    ws.leaveControl(ctl::Max);
    ASSERT_TRUE(ws.press(ctl::Make).done()) << ui.lastMessage();
    ASSERT_TRUE(ws.document().clusterSet().fontImage.valid);
    std::map<SaveType, std::vector<uint8_t>> files;
    std::map<SaveType, CommandResult> results;
    for (const int radio : {1, 6, 7}) {
        const std::string path = dir.file("part" + std::to_string(radio));
        const CommandResult r = saveVdc(path, [radio](VdcSaveChoice& c) {
            tickVdcLoadAddress(c, false);
            return pickVdcRadio(c, radio);
        });
        ASSERT_TRUE(r.done()) << radio << ": " << ui.lastMessage();
        files[ws.document().saveSettings().saveType] = testsupport::readFile(path);
        results[ws.document().saveSettings().saveType] = r;
    }
    const VdcGrid grid{4, 3, 8, 8};
    const auto whole = splitVdc(files[SaveType::Graphic79], SaveType::Graphic79, false, false, grid);
    ASSERT_TRUE(whole);
    const auto screen = decodeVdc(*whole, vdcScreenOf(SaveType::Graphic79, grid));
    ASSERT_TRUE(screen);
    const int other = cellsShownOtherwise(*screen, 38 * 8, 11 * 8);
    EXPECT_EQ(results[SaveType::Graphic79].note,
              other == 0 ? std::string()
                         : "Saved " + dir.file("part1") + ": " + std::to_string(other) +
                               " of 12 cells will show other colours (no shared background)");
    // A part alone is no picture to compare.
    EXPECT_EQ(results[SaveType::VdcMatrix].note, "");
    EXPECT_EQ(results[SaveType::VdcFonts].note, "");

    const CAnalysisData& analysis = ws.document().workAnalysis();
    ASSERT_EQ(files[SaveType::VdcMatrix].size(), 12u);
    for (int cell = 0; cell < 12; ++cell) {
        EXPECT_EQ(files[SaveType::VdcMatrix][size_t(cell)], analysis.cell(cell).cluster & 255) << cell;
        EXPECT_EQ(files[SaveType::VdcMatrix][size_t(cell)], whole->matrix[(11 + cell / 4) * 80 + 38 + cell % 4]) << cell;
    }
    const std::vector<uint8_t>& fonts = files[SaveType::VdcFonts];
    ASSERT_EQ(fonts.size(), 12u * 16u);
    ASSERT_EQ(whole->glyphs, 12u);
    EXPECT_TRUE(std::equal(fonts.begin(), fonts.end(), whole->fonts));
}

TEST_F(SaveVdc, DynamicWithoutAddressOrHeaderIsTheGridAlone)
{
    ASSERT_TRUE(saveVdc(dir.file("dynamic"), [](VdcSaveChoice& c) {
                    tickVdcLoadAddress(c, false);
                    tickVdcHeader(c, false);
                    return pickVdcRadio(c, 3);
                }).done())
        << ui.lastMessage();
    EXPECT_EQ(ws.document().saveSettings().loadAddress, -1);
    EXPECT_EQ(ws.document().saveSettings().includeHeader, 0);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("dynamic"));
    ASSERT_EQ(bytes.size(), 24u * 4u + 12u);   // a byte a cell row, then a byte a cell
    const VdcGrid grid{4, 3, 8, 8};
    const auto parts = splitVdc(bytes, SaveType::VdcDynamic, false, false, grid);
    ASSERT_TRUE(parts);
    EXPECT_FALSE(parts->header);
    const auto screen = decodeVdc(*parts, vdcScreenOf(SaveType::VdcDynamic, grid));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 32);
    expectPicture(*screen, 0, 0);
}

} // namespace
