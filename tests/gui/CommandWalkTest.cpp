// Every button of the window, pressed as the person would: an enabled one changes a view, a
// control or Quick Info, or opens a window; a disabled one says it is not available yet.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/RasterView.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

// What the person can see of the window, in a form that tells any change.
struct Look {
    std::map<int, std::string> texts;
    std::map<int, int> selections;
    std::map<int, qint64> pictures;
    std::vector<std::pair<int, int>> rows;   // the cluster list
    bool operator==(const Look&) const = default;
};

Look lookOf(CMainDlg& window)
{
    Look look;
    for (const ClusterListRow& row : window.workspace().window().clusterListRows())
        look.rows.emplace_back(row.cluster, row.matches);
    for (const ControlSpec& def : controlTable()) {
        look.texts[def.id] = window.workspace().text(def.id);
        look.selections[def.id] = window.workspace().selection(def.id);
        if (auto* view = window.controlAs<CRasterView>(def.id))
            look.pictures[def.id] = view->image().cacheKey();
    }
    return look;
}

// One cluster of the first cell with its list row, so that the list's buttons have one to show.
void ensureCluster(Workspace& ws)
{
    if (ws.document().clusterSet().clusterCount > 0 || !ws.document().workComplete())
        return;
    const int k = ws.document().editClusterSet().NewCluster(ClusterVector{}, 0);
    ASSERT_EQ(k, 0);
    ws.clusters().AddListItem(k);
}

TEST(CommandWalk, EveryEnabledButtonDoesSomethingVisibleAndEveryOtherSaysWhy)
{
    guitest::app();
    CMainDlg window(MonitorInfo{510, 287, 1920, 1080});
    window.show();
    window.workspace().setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(window.workspace().press(ctl::Import).done());
    ASSERT_TRUE(window.workspace().press(ctl::Copy).done());
    // Clusters with a font, kept in the old font, so that the font's buttons have work to do.
    Document& doc = window.workspace().document();
    ASSERT_TRUE(window.workspace().press(ctl::FindExtreme).done());
    ASSERT_TRUE(window.workspace().press(ctl::MatchAll).done());
    doc.editClusterSet().BuildFont(doc.workImage(), nullptr, &doc.oldFont());
    ASSERT_TRUE(window.workspace().press(ctl::SaveFont).done());

    int enabled = 0;
    for (const ControlSpec& def : controlTable()) {
        if (def.kind != ControlKind::Button && def.kind != ControlKind::DefaultButton)
            continue;
        auto* button = window.controlAs<QPushButton>(def.id);
        ASSERT_NE(button, nullptr) << def.name;
        if (!button->isEnabled()) {
            EXPECT_EQ(button->toolTip(), QStringLiteral("Not available yet")) << def.name;
            EXPECT_FALSE(window.workspace().available(def.id)) << def.name;
            continue;
        }
        ++enabled;
        ensureCluster(window.workspace());
        const Look before = lookOf(window);
        // Whatever window the command opens (a message, a file or save dialog, Big View) is
        // closed again; that it opened is what the person sees.
        auto opened = guitest::whenEveryModal<QDialog>([](QDialog* d) { d->reject(); });
        button->click();
        const bool windowOpened = opened->ran();
        opened.reset();
        EXPECT_TRUE(windowOpened || !(lookOf(window) == before)) << def.name << " did nothing to see";
    }
    EXPECT_GE(enabled, 10);
}

} // namespace
