// Make through the real window: the cycles repaint as they go, the report box comes up once,
// and the window ends with the list filled and the picture rebuilt from the font.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/RasterView.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

TEST(MakeWindow, BuildsAFontAndShowsTheReport)
{
    guitest::app();
    CMainDlg window(MonitorInfo{510, 287, 1920, 1080});
    window.show();
    Workspace& ws = window.workspace();
    ws.setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(ws.press(ctl::Import).done());
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ws.typeText(ctl::Max, "32");
    ws.leaveControl(ctl::Max);
    const qint64 before = window.controlAs<CRasterView>(ctl::WorkPicture)->image().cacheKey();

    QString caption;
    auto report = guitest::whenModal<QMessageBox>([&caption](QMessageBox* box) {
        caption = box->windowTitle();
        box->accept();
    });
    auto* make = window.controlAs<QPushButton>(ctl::Make);
    ASSERT_TRUE(make->isEnabled());
    make->click();
    EXPECT_EQ(caption, QStringLiteral("Cluster matching performance"));

    const CClusterSet& set = ws.document().clusterSet();
    EXPECT_GT(set.clusterCount, 8);
    EXPECT_LE(set.clusterCount, 32);
    auto* list = window.controlAs<QTreeWidget>(ctl::ClusterList);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(list->topLevelItemCount(), set.clusterCount);
    EXPECT_NE(window.controlAs<CRasterView>(ctl::WorkPicture)->image().cacheKey(), before);
    EXPECT_NE(ws.text(ctl::QuickInfo).find("center/match/split cycles"), std::string::npos) << ws.text(ctl::QuickInfo);
    if (const char* shot = std::getenv("PICTAVORN_TEST_SHOT"))
        window.grab().save(QString::fromUtf8(shot));
}

} // namespace
