// The window as a desktop program is used: its menus and shortcuts, "Open...", the title, zoom,
// the settings kept between runs, files that do not depend on the monitor, and the progress of
// long work from its start.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/RasterView.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

using guitest::whenModal;

std::string camera() { return testsupport::sourcePath("resources/samples/camera.pgm"); }

class DesktopProgram : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        window = std::make_unique<CMainDlg>(MonitorInfo{510, 287, 1920, 1080});
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override { window.reset(); }

    Workspace& ws() { return window->workspace(); }
    CRasterView* view(int id) { return window->controlAs<CRasterView>(id); }

    void importAndCopy()
    {
        ws().setControlText(ctl::File, camera());
        ASSERT_TRUE(ws().press(ctl::Import).done());
        ASSERT_TRUE(ws().press(ctl::Copy).done());
    }

    // The action of a menu of the bar by its text without "&".
    QAction* action(const QString& menu, const QString& text)
    {
        for (QAction* top : window->menuBar()->actions())
            if (top->text().remove(QLatin1Char('&')) == menu && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text().remove(QLatin1Char('&')).startsWith(text))
                        return a;
        return nullptr;
    }

    // A key with modifiers, as the keyboard gives it to the window: shortcuts take it first.
    void press(QWidget* target, Qt::Key code, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(target, code, mods);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<CMainDlg> window;
};

// The bar holds the commands where a desktop program has them, with the usual shortcuts.
TEST_F(DesktopProgram, TheMenuBarHoldsTheCommandsWithTheUsualShortcuts)
{
    const struct {
        const char* menu;
        const char* text;
        QKeySequence shortcut;
    } rows[] = {
        {"File", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"File", "Open Recent", QKeySequence()},
        {"File", "Save As...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"File", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Edit", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Edit", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"View", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"View", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"View", "Zoom to Fit", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"View", "Display Filter", QKeySequence()},
        {"Help", "About Pictavorn...", QKeySequence()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.menu) + " " + row.text);
        QAction* a = action(QString::fromLatin1(row.menu), QString::fromLatin1(row.text));
        ASSERT_NE(a, nullptr);
        if (!row.shortcut.isEmpty()) {
            EXPECT_TRUE(a->shortcuts().contains(row.shortcut)) << a->shortcut().toString().toStdString();
        }
    }
    // The buttons stay.
    for (int id : {int(ctl::Browse), int(ctl::Open), int(ctl::Import), int(ctl::SaveAs)})
        EXPECT_TRUE(window->control(id)->isVisible()) << id;

    // The display filter is the work view's "Filter": a choice there is a choice of the list.
    importAndCopy();
    QMenu* filters = action(QStringLiteral("View"), QStringLiteral("Display Filter"))->menu();
    ASSERT_NE(filters, nullptr);
    emit filters->aboutToShow();
    ASSERT_EQ(filters->actions().size(), qsizetype(ws().control(ctl::FilterWork).items.size()));
    filters->actions()[6]->trigger();   // "Luma"
    EXPECT_EQ(ws().selection(ctl::FilterWork), 6);
    EXPECT_EQ(window->controlAs<QComboBox>(ctl::FilterWork)->currentText(), QStringLiteral("Luma"));
    emit filters->aboutToShow();
    EXPECT_TRUE(filters->actions()[6]->isChecked());
}

// Ctrl+Z and Ctrl+Shift+Z take the work back and forth; the menu says what they would take.
TEST_F(DesktopProgram, UndoAndRedoFromTheKeyboardAndTheMenu)
{
    importAndCopy();
    ws().chooseItem(ctl::Chip, 3);
    ASSERT_TRUE(ws().press(ctl::Dither).done());
    const std::vector<uint8_t> dithered = testsupport::planesOf(ws().document().workImage());
    EXPECT_TRUE(window->undoAction()->isEnabled());
    EXPECT_EQ(window->undoAction()->text(), QStringLiteral("&Undo Dither"));
    EXPECT_FALSE(window->redoAction()->isEnabled());

    QWidget* button = window->control(ctl::Copy);
    button->setFocus();
    press(button, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(testsupport::planesOf(ws().document().workImage()), dithered);
    EXPECT_EQ(window->redoAction()->text(), QStringLiteral("&Redo Dither"));
    EXPECT_EQ(window->controlAs<QLineEdit>(ctl::QuickInfo)->text(), QStringLiteral("Undone: Dither"));
    press(button, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(testsupport::planesOf(ws().document().workImage()), dithered);
    // In an edit with no typing to take back, as "File" after an import, the keys reach the work.
    QWidget* file = window->control(ctl::File);
    file->setFocus();
    press(file, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(testsupport::planesOf(ws().document().workImage()), dithered);
    press(file, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(testsupport::planesOf(ws().document().workImage()), dithered);
    // Typing is taken back first.
    QTest::keyClicks(window->control(ctl::CellX), "6");
    press(window->control(ctl::CellX), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->controlAs<QLineEdit>(ctl::CellX)->text(), QStringLiteral("8"));
    EXPECT_EQ(testsupport::planesOf(ws().document().workImage()), dithered);
    // Undone to before Copy: the work view is empty again.
    window->undoAction()->trigger();
    window->undoAction()->trigger();
    EXPECT_TRUE(view(ctl::WorkPicture)->image().isNull());
    EXPECT_FALSE(window->undoAction()->isEnabled());
}

// The title names the picture and marks work not saved; "Open..." is Browse and Import at once,
// and the picture joins the recent files.
TEST_F(DesktopProgram, OpenImportsAndTheTitleNamesThePicture)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pictavorn"));
    auto dialog = whenModal<QFileDialog>([](QFileDialog* d) {
        guitest::chooseName(d, QString::fromStdString(camera()));
        static_cast<QDialog*>(d)->accept();
    });
    window->controlAs<QPushButton>(ctl::Open)->click();
    EXPECT_TRUE(dialog->ran());
    EXPECT_TRUE(ws().document().sourceImage().valid);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("camera.pgm - Pictavorn"));
    EXPECT_EQ(window->controlAs<QLineEdit>(ctl::QuickInfo)->text().toStdString().rfind("Imported camera.pgm: ", 0), 0u);
    ASSERT_EQ(ws().recentFiles().size(), 1u);
    EXPECT_EQ(ws().recentFiles()[0], camera());
    ASSERT_TRUE(ws().press(ctl::Copy).done());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("camera.pgm * - Pictavorn"));
}

// The views draw the picture at the largest whole factor that fits, and zoom by whole factors
// with Ctrl+plus and minus and the wheel; the pictures themselves stay as they are.
TEST_F(DesktopProgram, TheViewsZoomByWholeFactors)
{
    window->resize(1400, 900);
    importAndCopy();
    QCoreApplication::processEvents();
    CRasterView* work = view(ctl::WorkPicture);
    const QSize picture = work->image().size();
    const QRect area = work->contentsRect();
    const int fits = std::max(1, std::min(area.width() / picture.width(), area.height() / picture.height()));
    EXPECT_EQ(work->shownFactor(), fits);

    QWidget* button = window->control(ctl::Copy);
    button->setFocus();
    press(button, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(ws().viewZoom(), fits + 1);
    EXPECT_EQ(work->shownFactor(), fits + 1);
    EXPECT_EQ(view(ctl::SourcePicture)->shownFactor(), fits + 1);
    EXPECT_EQ(work->image().size(), picture);
    EXPECT_EQ(ws().window().workView().width(), picture.width());

    QWheelEvent wheel(QPointF(10, 10), work->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(work, &wheel);
    EXPECT_EQ(work->shownFactor(), fits + 2);
    press(button, Qt::Key_Minus, Qt::ControlModifier);
    press(button, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(work->shownFactor(), fits);
    press(button, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(ws().viewZoom(), 0);

    // A picture that never zooms (Big View's) leaves the wheel to the scrolling around it.
    CRasterView still;
    int steps = 0;
    QObject::connect(&still, &CRasterView::zoomStepped, [&steps](int) { ++steps; });
    QWheelEvent turn(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&still, &turn);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(turn.isAccepted());
}

// Target, mode, chip, cell size, palette, folder, recent files and the window's place come back in the next
// run; a window given no settings reads and writes none.
TEST_F(DesktopProgram, SettingsComeBackInTheNextRun)
{
    testsupport::TempDir dir;
    const QString file = QString::fromStdString(dir.file("settings.conf"));
    {
        QSettings settings(file, QSettings::IniFormat);
        CMainDlg first(MonitorInfo{510, 287, 1920, 1080});
        first.useSettings(&settings);
        Workspace& a = first.workspace();
        a.setSelection(ctl::Target, 1);   // Koala, then a mode that overrides its cells
        a.chooseItem(ctl::Target, 1);
        a.chooseItem(ctl::LineMode, 1);   // FLI: its chip and cells of one row
        a.chooseItem(ctl::Chip, 3);
        a.setControlText(ctl::CellX, "4");
        a.setControlText(ctl::File, camera());
        ASSERT_TRUE(a.press(ctl::Import).done());
        std::vector<ChipColor> colours(a.document().chips()[VideoChip::VIC2].colours,
                                       a.document().chips()[VideoChip::VIC2].colours + 16);
        colours[1].y = 250;
        a.document().setChipColours(VideoChip::VIC2, colours);
        first.resize(1000, 700);
        first.quit();
    }
    QSettings settings(file, QSettings::IniFormat);
    CMainDlg second(MonitorInfo{510, 287, 1920, 1080});
    second.useSettings(&settings);
    const QSize restored = second.size();   // before the screen fits it
    const Workspace& b = second.workspace();
    EXPECT_EQ(b.selection(ctl::Target), 1);
    EXPECT_EQ(b.selection(ctl::LineMode), 1);
    EXPECT_EQ(b.text(ctl::CellY), "1");
    EXPECT_EQ(b.selection(ctl::Chip), 3);
    EXPECT_EQ(b.document().currentChipId(), VideoChip::VIC2);
    EXPECT_EQ(b.text(ctl::CellX), "4");
    EXPECT_EQ(b.document().importSettings().cellWidth, 4);
    EXPECT_EQ(b.document().chips()[VideoChip::VIC2].colours[1].y, 250);
    EXPECT_EQ(b.document().chips()[VideoChip::TED].colours[1].y, ws().document().chips()[VideoChip::TED].colours[1].y);
    ASSERT_EQ(b.recentFiles().size(), 1u);
    EXPECT_EQ(b.recentFiles()[0], camera());
    const std::string folder = QFileInfo(QString::fromStdString(camera())).absolutePath().toStdString();
    EXPECT_EQ(b.startFolder(), folder);
    EXPECT_EQ(b.text(ctl::File), "");
    // Browse looks there while "File" is empty.
    std::string opened;
    auto dialog = whenModal<QFileDialog>([&](QFileDialog* d) {
        opened = d->directory().absolutePath().toStdString();
        d->reject();
    });
    second.show();
    second.controlAs<QPushButton>(ctl::Browse)->click();
    EXPECT_TRUE(dialog->ran());
    EXPECT_EQ(opened, folder);
    EXPECT_EQ(restored, QSize(1000, 700));
    // The test's own window had none: it starts as the program does.
    EXPECT_EQ(ws().selection(ctl::Chip), 0);
}

// Nothing written depends on the monitor the window runs on: the same road on a monitor a shade
// off square (drawn as square), one far from it, and a dense screen, gives the same file.
TEST_F(DesktopProgram, TheSameConversionGivesTheSameFileOnEveryMonitorAndScreens)
{
    testsupport::TempDir dir;
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::unique_ptr<CMainDlg>> windows;
    windows.push_back(std::make_unique<CMainDlg>(MonitorInfo{510, 287, 1920, 1080}));   // 1.000
    windows.push_back(std::make_unique<CMainDlg>(MonitorInfo{508, 287, 1920, 1080}));   // 0.996
    windows.push_back(std::make_unique<CMainDlg>(MonitorInfo{400, 300, 1600, 600}));    // 0.5
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() != 1) {
            windows.push_back(std::make_unique<CMainDlg>(CMainDlg::measure(screen)));
            windows.back()->setScreen(screen);
        }
    for (size_t i = 0; i < windows.size(); ++i) {
        CMainDlg& w = *windows[i];
        w.show();
        Workspace& s = w.workspace();
        s.setControlText(ctl::CellX, "4");
        s.setControlText(ctl::OutPixel, "2");
        ImportSettings screen = s.document().importSettings();
        screen.outCols = 40;
        screen.outRows = 25;
        s.document().setImportSettings(screen);
        s.setControlText(ctl::File, camera());
        ASSERT_TRUE(s.press(ctl::Import).done());
        ASSERT_TRUE(s.press(ctl::Copy).done());
        s.chooseItem(ctl::Chip, 3);
        s.setControlText(ctl::PerCell, "4");
        s.chooseItem(ctl::Background, item::BackgroundAuto);
        auto box = guitest::whenEveryModal<QMessageBox>([](QMessageBox* b) { b->accept(); });
        ASSERT_TRUE(s.press(ctl::Color).done());
        SaveAsParams save;
        save.path = dir.file("camera" + std::to_string(i) + ".koa");
        save.saveType = SaveType::Koala;
        save.perCell = 4;
        save.loadAddress = 0x6000;
        const CommandResult saved = s.run(ctl::SaveAs, save);
        ASSERT_TRUE(saved.done()) << saved.message;
        files.push_back(testsupport::readFile(save.path));
        if (i == 1) {
            EXPECT_EQ(s.text(ctl::YourPixel), "0.996");
        }
    }
    for (size_t i = 1; i < files.size(); ++i)
        EXPECT_EQ(files[i], files[0]) << "window " << i;
    EXPECT_EQ(files[0].size(), 10003u);
    // A ratio within 1 % of 1 draws whole pixels: the view is as wide as the picture's pixels ask.
    EXPECT_EQ(windows[1]->workspace().window().workView().width(), windows[0]->workspace().window().workView().width());
}

// Work known to be long shows its progress row before its first step, in Quick Info's place, and
// the note of what Cancel leaves reads whole.
TEST_F(DesktopProgram, LongWorkShowsItsProgressAtOnceWithTheWholeNote)
{
    window->resize(1200, 700);
    importAndCopy();
    ws().chooseItem(ctl::Chip, 3);
    ws().setChecked(ctl::BestColour, true);
    EXPECT_TRUE(ws().longWork(ctl::Color));
    EXPECT_FALSE(ws().longWork(ctl::Dither));
    ws().typeText(ctl::Max, "8");
    ws().leaveControl(ctl::Max);
    ws().setChecked(ctl::AndDither, false);
    {
        auto report = guitest::whenEveryModal<QMessageBox>([](QMessageBox* b) { b->accept(); });
        ASSERT_TRUE(ws().press(ctl::Make).done());
    }
    bool shownFirst = false, quickInfoHidden = false, noteWhole = false;
    window->setProgressDelay(60000);   // only known-long work may show it at once
    // "Clusters will be cleared" comes before any step of the work: the row is up already.
    auto question = whenModal<QMessageBox>([&](QMessageBox* b) {
        shownFirst = window->progressBar()->isVisible();
        quickInfoHidden = !window->control(ctl::QuickInfo)->isVisible();
        const QLabel* note = window->progressNote();
        noteWhole = note->width() >= note->fontMetrics().horizontalAdvance(note->text());
        b->button(QMessageBox::Ok)->click();
    });
    window->pressButton(ctl::Color);
    EXPECT_TRUE(question->ran());
    EXPECT_TRUE(shownFirst);
    EXPECT_TRUE(quickInfoHidden);
    EXPECT_TRUE(noteWhole) << window->progressNote()->text().toStdString();
    EXPECT_FALSE(window->progressBar()->isVisible());
    EXPECT_TRUE(window->control(ctl::QuickInfo)->isVisible());
}

} // namespace
