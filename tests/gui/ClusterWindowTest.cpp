// The real window: a click on the work picture reports its cell, a click on a row of the cluster
// list shows that cluster in the cluster window.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/RasterView.h"
#include "dialogs/ClusterInfoDlg.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

void leftClick(QWidget* target, QPoint at)
{
    const QPointF local(at), global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST(ClusterWindow, ClickingThePictureAndTheListReachesTheWorkspace)
{
    guitest::app();
    CMainDlg window(MonitorInfo{510, 287, 1920, 1080});
    window.show();
    Workspace& ws = window.workspace();
    ws.setViewZoom(1);   // one pixel of the screen for a pixel of the picture, as counted below
    // A 48 x 36 picture of 12 x 9 cells of 4 x 4, copied to the work image.
    CYuvImage source;
    testsupport::fillImage(source, 48, 36, 0, 0, 0);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            source.yPlane[source.index(x, y)] = uint8_t(x * 5 + y);
    ASSERT_EQ(ws.document().takeSourcePicture(source, 4, 4), DocumentError::None);
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    CClusterSet& set = ws.document().editClusterSet();
    ASSERT_EQ(set.NewCluster(ClusterVector{}, 0), 0);
    set.AddCell(1, 0, nullptr);
    ASSERT_EQ(set.NewCluster(ClusterVector{}, 50), 1);
    ws.clusters().AddListItem(0);
    ws.clusters().AddListItem(1);

    // The picture shows whole: its area is 46 x 34, from one pixel below its top. Area point
    // (9, 5) lies in cell [9 * 12 / 46, 5 * 9 / 34] = [2, 1].
    auto* picture = window.controlAs<CRasterView>(ctl::WorkPicture);
    const QRect shown = picture->pictureRect();
    ASSERT_EQ(shown.size(), QSize(48, 36));
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto box = guitest::whenModal<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        title = b->windowTitle();
        icon = b->icon();
        b->button(QMessageBox::Ok)->click();
    });
    leftClick(picture, shown.topLeft() + QPoint(9, 6));
    ASSERT_TRUE(box->ran());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cell [2,1] Size: 1x1(mb) = 4x4(pix) = 16 pixels\n"))) << text.toStdString();
    EXPECT_EQ(title, QStringLiteral("Analysis data"));
    EXPECT_EQ(icon, QMessageBox::Information);

    // A click on the second row shows cluster 1; one on the first moves the selection.
    auto* list = window.controlAs<QTreeWidget>(ctl::ClusterList);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    leftClick(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());
    CClusterInfoDlg* info = window.clusterInfo();
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Cluster 1 Analysis"));
    EXPECT_TRUE(info->reportText().startsWith(QStringLiteral("1 cells; Each Size: 1x1(mb)"))) << info->reportText().toStdString();
    EXPECT_TRUE(set.clusters[1].flags & clusterflag::Shown);
    EXPECT_TRUE(ws.window().clusterListRows()[1].selected);

    leftClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_FALSE(set.clusters[1].flags & clusterflag::Shown);
    EXPECT_TRUE(set.clusters[0].flags & clusterflag::Shown);
    EXPECT_FALSE(ws.window().clusterListRows()[1].selected);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Cluster 0 Analysis"));
    EXPECT_TRUE(info->reportText().startsWith(QStringLiteral("2 cells; Each "))) << info->reportText().toStdString();

    // The workspace's selection shows in the list.
    window.controlAs<QPushButton>(ctl::SelectAllInList)->click();
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    window.controlAs<QPushButton>(ctl::ClearList)->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(info->isVisible());
}

} // namespace
