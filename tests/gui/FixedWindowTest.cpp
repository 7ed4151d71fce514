// "Fixed" through the real window: ticked, "Old" loads a character set file through the open
// dialog, Match All turns the work picture into a text screen of its glyphs, and "Save" writes
// the workspace of that screen through the save dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/RasterView.h"
#include "output/TextScreenFiles.h"
#include "support/GlyphSets.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

void answerWith(QFileDialog* dialog, const std::string& path)
{
    guitest::chooseName(dialog, QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();
}

TEST(FixedWindow, MatchAllMakesATextScreenOfTheLoadedCharacters)
{
    guitest::app();
    testsupport::TempDir dir;
    const std::string glyphs = dir.file("blocks.bin");
    testsupport::writeFile(glyphs, testglyphs::blockGlyphs());
    CMainDlg window(MonitorInfo{510, 287, 1920, 1080});
    window.show();
    Workspace& ws = window.workspace();
    ws.setControlText(ctl::File, testsupport::sourcePath("resources/samples/hubble.jpg"));
    ASSERT_TRUE(ws.press(ctl::Import).done());
    ASSERT_TRUE(ws.press(ctl::Copy).done());

    auto* fixed = window.controlAs<QCheckBox>(ctl::Fixed);
    ASSERT_TRUE(fixed && fixed->isVisible());
    fixed->click();
    EXPECT_TRUE(ws.checked(ctl::Fixed));

    {
        auto open = guitest::whenModal<QFileDialog>([&](QFileDialog* d) { answerWith(d, glyphs); });
        window.controlAs<QPushButton>(ctl::Old)->click();
        EXPECT_TRUE(open->ran());
    }
    EXPECT_EQ(ws.text(ctl::OldCount), "256");
    ASSERT_TRUE(ws.document().fixedGlyphs());

    const qint64 before = window.controlAs<CRasterView>(ctl::WorkPicture)->image().cacheKey();
    window.controlAs<QPushButton>(ctl::MatchAll)->click();
    ASSERT_TRUE(ws.document().textScreen());
    EXPECT_NE(window.controlAs<CRasterView>(ctl::WorkPicture)->image().cacheKey(), before);
    EXPECT_NE(ws.text(ctl::QuickInfo).find("hires text"), std::string::npos) << ws.text(ctl::QuickInfo);
    // The font of clusters was left alone: nothing was built.
    EXPECT_EQ(ws.document().clusterSet().clusterCount, 0);
    if (const char* shot = std::getenv("PICTAVORN_TEST_SHOT")) {
        window.resize(1500, 900);
        window.grab().save(QString::fromUtf8(shot));
    }

    const std::string saved = dir.file("screen.petmate");
    {
        auto save = guitest::whenModal<QFileDialog>([&](QFileDialog* d) { answerWith(d, saved); });
        window.controlAs<QPushButton>(ctl::SaveFont)->click();
        EXPECT_TRUE(save->ran());
    }
    const std::vector<uint8_t> bytes = testsupport::readFile(saved);
    TextScreen back;
    ASSERT_EQ(readPetmate(std::string(bytes.begin(), bytes.end()), back), "");
    EXPECT_EQ(back.codes, ws.document().textScreen()->codes);
    EXPECT_EQ(back.colours, ws.document().textScreen()->colours);
}

} // namespace
