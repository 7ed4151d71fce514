#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/ClusterInfoDlg.h"
#include "dialogs/ModelDlg.h"
#include "dialogs/RasterView.h"
#include "dialogs/SaveDlg.h"
#include "dialogs/UpDown.h"
#include "output/Layouts.h"
#include "image/Raster.h"
#include "support/DocumentSetup.h"
#include "support/TestSupport.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

using guitest::whenModal;

class MainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        window = std::make_unique<CMainDlg>(MonitorInfo{510, 287, 1920, 1080});
    }
    void TearDown() override { window.reset(); }

    Workspace& ws() { return window->workspace(); }
    QLineEdit* edit(int id) { return window->controlAs<QLineEdit>(id); }
    QComboBox* combo(int id) { return window->controlAs<QComboBox>(id); }
    QPushButton* button(int id) { return window->controlAs<QPushButton>(id); }

    // A source picture with its cells analysed, as an import leaves it.
    void makeSource(int width, int height, int cell)
    {
        CYuvImage picture;
        testsupport::fillImage(picture, width, height, 0, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.yPlane[picture.index(x, y)] = uint8_t((x * 7 + y * 3) & 255);
        ASSERT_EQ(ws().document().takeSourcePicture(picture, cell, cell), DocumentError::None);
        ASSERT_EQ(ws().document().sourceAnalysis().state, 2);
    }

    std::unique_ptr<CMainDlg> window;
};

QString tableLabel(const ControlSpec& def) { return QString::fromUtf8(def.label); }

TEST_F(MainWindow, EveryControlIsAWidgetOfItsKindWithItsLabel)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pictavorn"));
    for (const ControlSpec& def : controlTable()) {
        SCOPED_TRACE(def.name);
        QWidget* w = window->control(def.id);
        ASSERT_NE(w, nullptr);
        switch (def.kind) {
        case ControlKind::Edit:
        case ControlKind::DigitsEdit:
        case ControlKind::IntegerEdit:
        case ControlKind::ReadOnlyEdit: {
            auto* e = qobject_cast<QLineEdit*>(w);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->isReadOnly(), def.kind == ControlKind::ReadOnlyEdit);
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* b = qobject_cast<QPushButton*>(w);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), tableLabel(def));
            EXPECT_EQ(b->isDefault(), def.kind == ControlKind::DefaultButton);
            EXPECT_FALSE(b->autoDefault());
            break;
        }
        case ControlKind::DropList: ASSERT_NE(qobject_cast<QComboBox*>(w), nullptr); break;
        case ControlKind::CheckBox: {
            auto* c = qobject_cast<QCheckBox*>(w);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->text(), tableLabel(def));
            break;
        }
        case ControlKind::ListView: ASSERT_NE(qobject_cast<QTreeWidget*>(w), nullptr); break;
        case ControlKind::Picture: {
            auto* p = qobject_cast<QLabel*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_LE(p->width(), 320);
            EXPECT_LE(p->height(), 240);
            break;
        }
        case ControlKind::Spin: ASSERT_NE(qobject_cast<CUpDown*>(w), nullptr); break;
        }
        const bool labelled =
            isTypedEdit(def.kind) || def.kind == ControlKind::ReadOnlyEdit || def.kind == ControlKind::DropList;
        if (labelled && def.label[0] != '\0') {
            ASSERT_NE(window->labelOf(def.id), nullptr);
            EXPECT_EQ(window->labelOf(def.id)->text(), tableLabel(def));
            EXPECT_EQ(window->labelOf(def.id)->buddy(), w);
        } else {
            EXPECT_EQ(window->labelOf(def.id), nullptr);
        }
    }
}

struct InitialText {
    int id;
    const char* text;
};

void PrintTo(const InitialText& c, std::ostream* os)
{
    *os << findControl(c.id)->name << " = \"" << c.text << "\"";
}

class InitialEditText : public MainWindow, public testing::WithParamInterface<InitialText> {};

TEST_P(InitialEditText, ShowsTheStartValue)
{
    EXPECT_EQ(edit(GetParam().id)->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(ws().text(GetParam().id), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, InitialEditText,
    testing::Values(InitialText{ctl::File, ""}, InitialText{ctl::CellX, "8"}, InitialText{ctl::CellY, "8"},
                    InitialText{ctl::OutPixel, "1.000"}, InitialText{ctl::Width, ""}, InitialText{ctl::Height, ""},
                    InitialText{ctl::YourPixel, "1.000"}, InitialText{ctl::Scale, ""},
                    InitialText{ctl::WorkCellX, ""}, InitialText{ctl::WorkCellY, ""},
                    InitialText{ctl::StrengthY, "80"}, InitialText{ctl::StrengthU, "70"},
                    InitialText{ctl::StrengthV, "75"}, InitialText{ctl::PerCell, "2"},
                    InitialText{ctl::NewClusters, "-1"}, InitialText{ctl::Max, "256"},
                    InitialText{ctl::OldCount, "0"},
                    InitialText{ctl::QuickInfo, "Monitor Size 510x287 mm, Resolution 1920x1080 pixels"}));

TEST_F(MainWindow, ListsStartWithTheirItemsAndSelection)
{
    for (int id : {ctl::FilterSource, ctl::FilterWork}) {
        QComboBox* c = combo(id);
        ASSERT_EQ(c->count(), 43);
        EXPECT_EQ(c->itemText(0), QStringLiteral("TED"));
        EXPECT_EQ(c->itemText(41), QStringLiteral("Lightness"));
        EXPECT_EQ(c->itemText(42), QStringLiteral("PAL"));
        EXPECT_EQ(c->currentText(), QStringLiteral("(all)"));
        EXPECT_EQ(c->currentIndex(), 5);
    }
    QComboBox* chip = combo(ctl::Chip);
    ASSERT_EQ(chip->count(), 4);
    EXPECT_EQ(chip->itemText(0), QStringLiteral("TED"));
    EXPECT_EQ(chip->itemText(1), QStringLiteral("VDC"));
    EXPECT_EQ(chip->itemText(2), QStringLiteral("VIC-I"));
    EXPECT_EQ(chip->itemText(3), QStringLiteral("VIC-II"));
    EXPECT_EQ(chip->currentText(), QStringLiteral("TED"));
    EXPECT_EQ(combo(ctl::ItemShows)->currentText(), QStringLiteral("All cells"));
    EXPECT_EQ(combo(ctl::WaveletType)->count(), 10);
    EXPECT_EQ(combo(ctl::WaveletType)->currentText(), QStringLiteral("X Low"));
    EXPECT_EQ(combo(ctl::SelectArea)->currentText(), QStringLiteral("Cell"));
    EXPECT_EQ(combo(ctl::SelectShow)->currentText(), QStringLiteral("Outline"));
    EXPECT_TRUE(window->controlAs<QCheckBox>(ctl::AndDither)->isChecked());
}

TEST_F(MainWindow, ClusterListHasItsColumnsAndBehaviour)
{
    auto* list = window->controlAs<QTreeWidget>(ctl::ClusterList);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Cluster"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("# matches"));
    EXPECT_GE(list->columnWidth(0), 48);
    EXPECT_GE(list->columnWidth(1), 72);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list->header()->sectionsMovable());
    EXPECT_EQ(list->topLevelItemCount(), 0);

    ws().window().setClusterListRows({{0, 12}, {1, 3}, {2, 40}});
    window->clusterListChanged();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("2"));
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("40"));
    EXPECT_EQ(list->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 1);
    ws().clusters().clearClusterList();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(MainWindow, ClusterWindowStartsHiddenAndFollowsTheWorkspace)
{
    CClusterInfoDlg* info = window->clusterInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Cluster Analysis Data"));
    EXPECT_FALSE(info->isModal());
    EXPECT_FALSE(info->isVisible());
    window->show();
    window->setClusterWindowVisible(true);
    EXPECT_TRUE(info->isVisible());
    info->setReport(QStringLiteral("Cluster 3 Analysis"), QStringLiteral("Size: 1x1\r\n Luma"));
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Cluster 3 Analysis"));
    EXPECT_EQ(info->reportText(), QStringLiteral("Size: 1x1\n Luma"));
    ws().press(ctl::New);   // New hides the window
    EXPECT_FALSE(info->isVisible());
}

struct MonitorCase {
    MonitorInfo monitor;
    const char* yourPixel;
};

void PrintTo(const MonitorCase& c, std::ostream* os)
{
    *os << c.monitor.mmWidth << "x" << c.monitor.mmHeight << " mm " << c.monitor.pxWidth << "x" << c.monitor.pxHeight
        << " px";
}

class MonitorAspect : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorAspect, YourPixelAndQuickInfoComeFromTheMonitor)
{
    guitest::app();
    const MonitorInfo m = GetParam().monitor;
    CMainDlg window(m);
    EXPECT_EQ(window.controlAs<QLineEdit>(ctl::YourPixel)->text(), QString::fromLatin1(GetParam().yourPixel));
    EXPECT_EQ(window.controlAs<QLineEdit>(ctl::QuickInfo)->text(),
              QStringLiteral("Monitor Size %1x%2 mm, Resolution %3x%4 pixels")
                  .arg(m.mmWidth)
                  .arg(m.mmHeight)
                  .arg(m.pxWidth)
                  .arg(m.pxHeight));
}

INSTANTIATE_TEST_SUITE_P(StartUp, MonitorAspect,
                         testing::Values(MonitorCase{{510, 287, 1920, 1080}, "1.000"},
                                         MonitorCase{{376, 301, 1280, 1024}, "0.999"},
                                         MonitorCase{{0, 301, 1280, 1024}, "1.000"},
                                         MonitorCase{{376, 0, 1280, 1024}, "1.000"},
                                         MonitorCase{{100, 1000, 1000, 10}, "1.000"}));   // ratio out of range

TEST(MainWindowScreen, MeasureReadsMillimetresAndPixelsOfTheScreen)
{
    guitest::app();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const MonitorInfo m = CMainDlg::measure(screen);
    EXPECT_EQ(m.pxWidth, screen->size().width());
    EXPECT_EQ(m.pxHeight, screen->size().height());
    EXPECT_EQ(m.mmWidth, qRound(screen->physicalSize().width()));
    EXPECT_EQ(m.mmHeight, qRound(screen->physicalSize().height()));
    const MonitorInfo none = CMainDlg::measure(nullptr);
    EXPECT_EQ(none.pxWidth, 0);
    EXPECT_EQ(none.mmWidth, 0);
}

TEST_F(MainWindow, TypingIntoAnEditReachesTheWorkspace)
{
    QLineEdit* cellX = edit(ctl::CellX);
    cellX->selectAll();
    guitest::type(cellX, QStringLiteral("4"));
    EXPECT_EQ(ws().text(ctl::CellX), "4");
    EXPECT_EQ(ws().document().importSettings().cellWidth, 4);
    // Digits only: a letter is refused by the edit and never reaches the workspace.
    guitest::type(cellX, QStringLiteral("a"));
    EXPECT_EQ(cellX->text(), QStringLiteral("4"));
    EXPECT_EQ(ws().text(ctl::CellX), "4");

    QLineEdit* outPixel = edit(ctl::OutPixel);
    outPixel->selectAll();
    guitest::type(outPixel, QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(ws().document().importSettings().outPixel, 1.5);
}

TEST_F(MainWindow, TheClusterCountsTakeASignAndTheCellSizeDoesNot)
{
    // "New" typed back to -1, its "no limit"; a sign only at the front.
    QLineEdit* fresh = edit(ctl::NewClusters);
    fresh->selectAll();
    guitest::type(fresh, QStringLiteral("5"));
    EXPECT_EQ(ws().text(ctl::NewClusters), "5");
    fresh->selectAll();
    guitest::type(fresh, QStringLiteral("-1-"));
    EXPECT_EQ(fresh->text(), QStringLiteral("-1"));
    EXPECT_EQ(ws().text(ctl::NewClusters), "-1");
    EXPECT_EQ(ws().controlInt(ctl::NewClusters, 0), -1);

    QLineEdit* max = edit(ctl::Max);
    max->selectAll();
    guitest::type(max, QStringLiteral("-9"));
    EXPECT_EQ(ws().text(ctl::Max), "-9");

    QLineEdit* cellX = edit(ctl::CellX);
    cellX->selectAll();
    guitest::type(cellX, QStringLiteral("-4"));
    EXPECT_EQ(cellX->text(), QStringLiteral("4"));
    EXPECT_EQ(ws().text(ctl::CellX), "4");
}

TEST_F(MainWindow, LeavingAnEditRunsItsFocusHandler)
{
    QLineEdit* yourPixel = edit(ctl::YourPixel);
    yourPixel->selectAll();
    guitest::type(yourPixel, QStringLiteral("1.25"));
    EXPECT_NE(ws().window().yourPixel(), 1.25);   // only leaving the edit applies it
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(yourPixel, &out);
    EXPECT_DOUBLE_EQ(ws().window().yourPixel(), 1.25);

    // A strength above 100 is pulled back when the edit is left; the edit shows it at once.
    QLineEdit* y = edit(ctl::StrengthY);
    y->selectAll();
    guitest::type(y, QStringLiteral("150"));
    QApplication::sendEvent(y, &out);
    EXPECT_EQ(ws().text(ctl::StrengthY), "100");
    EXPECT_EQ(y->text(), QStringLiteral("100"));
}

TEST_F(MainWindow, EnterInCellXRunsNew)
{
    makeSource(64, 48, 8);
    window->show();
    QLineEdit* cellX = edit(ctl::CellX);
    cellX->setFocus();
    ASSERT_FALSE(ws().document().workImage().valid);
    guitest::key(cellX, Qt::Key_Return);
    ASSERT_TRUE(ws().document().workImage().valid);
    EXPECT_EQ(ws().document().workImage().width, 64);
    EXPECT_EQ(ws().text(ctl::WorkCellX), "8");
    EXPECT_EQ(edit(ctl::WorkCellX)->text(), QStringLiteral("8"));
    EXPECT_TRUE(window->isVisible());   // Enter never closes the window
}

TEST_F(MainWindow, EnterOnAnotherButtonOrListStillRunsNew)
{
    makeSource(32, 32, 8);
    window->show();
    QPushButton* copy = button(ctl::Copy);
    copy->setFocus();
    guitest::key(copy, Qt::Key_Enter);
    EXPECT_TRUE(ws().document().workImage().valid);
    ws().document().editWorkImage().Invalidate();
    guitest::key(combo(ctl::SelectArea), Qt::Key_Return);
    EXPECT_TRUE(ws().document().workImage().valid);
}

TEST_F(MainWindow, EscapeEndsTheWindowAndClosesTheWorkspace)
{
    window->show();
    ws().window().workView().create(4, 4);
    guitest::key(edit(ctl::File), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(ws().window().workView().empty());   // the shut-down released the views
}

TEST_F(MainWindow, ProgramChangesRefreshWidgetsWithoutRunningHandlersTwice)
{
    ws().setControlText(ctl::Width, "640");
    EXPECT_EQ(edit(ctl::Width)->text(), QStringLiteral("640"));
    ws().setSelection(ctl::SelectShow, 2);
    EXPECT_EQ(combo(ctl::SelectShow)->currentText(), QStringLiteral("Remove"));
    ws().setControlChecked(ctl::AndDither, false);
    EXPECT_FALSE(window->controlAs<QCheckBox>(ctl::AndDither)->isChecked());
    ws().setEnabled(ctl::Make, false);
    EXPECT_FALSE(button(ctl::Make)->isEnabled());
    ws().setEnabled(ctl::Max, false);
    EXPECT_FALSE(edit(ctl::Max)->isEnabled());
    EXPECT_FALSE(window->labelOf(ctl::Max)->isEnabled());
    // A program-set selection of the work filter does not run its handler (no work image is made).
    testsupport::fillSource(ws().document(), 16, 16, 100, 0, 0);
    ws().setSelection(ctl::FilterWork, 6);
    EXPECT_EQ(combo(ctl::FilterWork)->currentIndex(), 6);
    EXPECT_FALSE(ws().document().workImage().valid);
}

TEST_F(MainWindow, PersonsChoicesReachTheWorkspace)
{
    QComboBox* chip = combo(ctl::Chip);
    emit chip->activated(3);
    EXPECT_EQ(ws().selection(ctl::Chip), 3);
    EXPECT_EQ(ws().document().currentChipId(), VideoChip::VIC2);

    // The work filter makes a work image from the source pixels.
    testsupport::fillSource(ws().document(), 16, 16, 100, 0, 0);
    emit combo(ctl::FilterWork)->activated(6);
    EXPECT_EQ(ws().selection(ctl::FilterWork), 6);
    EXPECT_TRUE(ws().document().workImage().valid);

    window->controlAs<QCheckBox>(ctl::AndDither)->click();
    EXPECT_FALSE(ws().checked(ctl::AndDither));
}

TEST_F(MainWindow, SpinArrowsStepTheirEditWithinTheRange)
{
    auto* spin = window->controlAs<CUpDown>(ctl::SpinY);
    ASSERT_NE(spin, nullptr);
    spin->upButton()->click();
    EXPECT_EQ(ws().text(ctl::StrengthY), "81");
    EXPECT_EQ(edit(ctl::StrengthY)->text(), QStringLiteral("81"));
    spin->downButton()->click();
    spin->downButton()->click();
    EXPECT_EQ(ws().text(ctl::StrengthY), "79");

    ws().setControlText(ctl::StrengthU, "100");
    window->controlAs<CUpDown>(ctl::SpinU)->upButton()->click();
    EXPECT_EQ(ws().text(ctl::StrengthU), "100");
    ws().setControlText(ctl::StrengthV, "0");
    window->controlAs<CUpDown>(ctl::SpinV)->downButton()->click();
    EXPECT_EQ(ws().text(ctl::StrengthV), "0");

    // The arrow keys in the edit do the same.
    guitest::key(edit(ctl::StrengthV), Qt::Key_Up);
    EXPECT_EQ(ws().text(ctl::StrengthV), "1");
    EXPECT_EQ(edit(ctl::StrengthV)->text(), QStringLiteral("1"));
}

TEST_F(MainWindow, ViewsShowTheRasterTheyAreGiven)
{
    Raster raster(5, 3);
    raster.setPixel(4, 2, 255, 0, 0);
    raster.setPixel(0, 0, 0, 0, 255);
    window->showView(ViewId::Work, raster);
    auto* view = window->controlAs<CRasterView>(ctl::WorkPicture);
    const QImage shown = view->image();
    ASSERT_EQ(shown.size(), QSize(5, 3));
    EXPECT_EQ(QColor(shown.pixel(4, 2)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_TRUE(window->controlAs<CRasterView>(ctl::SourcePicture)->image().isNull());

    Raster packed(2, 1, 24);
    packed.setPixel(1, 0, 10, 200, 30);
    window->showView(ViewId::Source, packed);
    const QImage source = window->controlAs<CRasterView>(ctl::SourcePicture)->image();
    EXPECT_EQ(QColor(source.pixel(1, 0)), QColor(10, 200, 30));
}

TEST_F(MainWindow, MessageBoxShowsTextCaptionAndIcon)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto ran = whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    ws().message("First line\r\nSecond line", MessageIcon::Warning, "File data error");
    EXPECT_TRUE(ran->ran());
    EXPECT_EQ(text, QStringLiteral("First line\nSecond line"));
    EXPECT_EQ(title, QStringLiteral("File data error"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(MainWindow, QuestionOffersItsButtonsWithTheDefault)
{
    QMessageBox::StandardButtons offered;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    auto ran = whenModal<QMessageBox>([&](QMessageBox* box) {
        offered = box->standardButtons();
        preset = box->standardButton(box->defaultButton());
        box->button(QMessageBox::No)->click();
    });
    const Answer a = ws().ask("Resize clusters to match?", "Reset Work Image", Buttons::YesNoCancel, Answer::Yes);
    EXPECT_TRUE(ran->ran());
    EXPECT_EQ(a, Answer::No);
    EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(preset, QMessageBox::Yes);
}

TEST_F(MainWindow, AButtonRunsItsCommand)
{
    // The window's presenter: why the command stopped, in a warning box of the program's title.
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto watch = whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    button(ctl::Exchange)->click();
    EXPECT_EQ(text, QStringLiteral("No work image to exchange!"));
    EXPECT_EQ(title, QStringLiteral("Pictavorn"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(MainWindow, SaveFileDialogOffersFilterAndSuffixAndConfirmsOverwrite)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("old.ppm"), std::string("P6\n1 1\n255\nabc"));
    FileDialogRequest request;
    request.save = true;
    request.caption = "Save As";
    request.filter = "Windows Bitmap (*.bmp);;Linux Bitmap (*.ppm)";
    request.filterIndex = 1;
    request.defaultExtension = "ppm";
    request.initialPath = dir.file("old.ppm");

    QString filter, suffix, title;
    bool native = true, saving = false;
    QString replaceText;
    std::unique_ptr<guitest::ModalWatch> confirm;
    auto ran = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filter = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        title = dialog->windowTitle();
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        // The existing file is proposed; taking it asks before replacing it.
        confirm = whenModal<QMessageBox>([&](QMessageBox* box) {
            replaceText = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(dialog)->accept();   // as the dialog's own button does
    });
    std::string path;
    ASSERT_TRUE(window->chooseFile(request, path));
    EXPECT_TRUE(ran->ran());
    EXPECT_EQ(path, dir.file("old.ppm"));
    EXPECT_EQ(filter, QStringLiteral("Linux Bitmap (*.ppm)"));
    EXPECT_EQ(suffix, QStringLiteral("ppm"));
    EXPECT_EQ(title, QStringLiteral("Save As"));
    EXPECT_FALSE(native);
    EXPECT_TRUE(saving);
    EXPECT_TRUE(replaceText.contains(QStringLiteral("old.ppm")));
}

// Save As through its three dialogs: a Graphic 6 file of a photograph shows other colours in
// most cells, and Quick Info says so after saving.
TEST_F(MainWindow, ASaveThatShowsOtherColoursSaysSoInQuickInfo)
{
    testsupport::TempDir dir;
    testsupport::changeImportSettings(ws().document(), [](ImportSettings& s) {   // as "Advanced..." sets it
        s.outCols = 40;
        s.outRows = 25;
    });
    ws().setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(ws().press(ctl::Import).done());
    ASSERT_TRUE(ws().press(ctl::Copy).done());
    ws().chooseItem(ctl::Chip, int(VideoChip::VDC));
    QString said;
    auto box = guitest::whenEveryModal<QMessageBox>([&](QMessageBox* b) {
        said += b->text();
        b->accept();
    });
    ASSERT_TRUE(ws().press(ctl::Color).done()) << said.toStdString();
    const std::string path = dir.file("camera.g6");
    std::unique_ptr<guitest::ModalWatch> vdc, file;
    auto kind = whenModal<CModelDlg>([&](CModelDlg* d) {
        vdc = whenModal<CSaveDlg>([&](CSaveDlg* v) {
            file = whenModal<QFileDialog>([&](QFileDialog* f) {
                guitest::chooseName(f, QString::fromStdString(path));
                static_cast<QDialog*>(f)->accept();
            });
            v->radio(0)->click();
            v->okButton()->click();
        });
        d->controlAs<QRadioButton>(kSaveKindRadios[int(LayoutFamily::Vdc)])->click();
        d->accept();
    });
    button(ctl::SaveAs)->click();
    ASSERT_TRUE(file && file->ran());
    const QString shown = edit(ctl::QuickInfo)->text();
    EXPECT_TRUE(shown.startsWith(QString::fromStdString("Saved " + path + ": "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" of 1000 cells will show other colours (no shared background)")))
        << shown.toStdString();
    EXPECT_EQ(testsupport::readFile(path).size(), 2u + 16u + 16000u + 1u);
}

// "Target" sets what Koala needs; Save As then proposes Koala at each step, the picture's name
// and the layout's filter, and a name typed without an extension takes the layout's.
TEST_F(MainWindow, ATargetSetsItsSettingsAndSaveAsProposesIt)
{
    testsupport::TempDir dir;
    QComboBox* target = combo(ctl::Target);
    const int koala = target->findText(QStringLiteral("Koala"));
    ASSERT_GE(koala, 1);
    EXPECT_EQ(target->itemText(0), QStringLiteral("None"));
    target->setCurrentIndex(koala);
    emit target->activated(koala);
    EXPECT_EQ(combo(ctl::Chip)->currentText(), QStringLiteral("VIC-II"));
    EXPECT_EQ(edit(ctl::CellX)->text(), QStringLiteral("4"));
    EXPECT_EQ(edit(ctl::CellY)->text(), QStringLiteral("8"));
    EXPECT_EQ(edit(ctl::OutPixel)->text(), QStringLiteral("2.000"));
    EXPECT_EQ(edit(ctl::PerCell)->text(), QStringLiteral("4"));
    EXPECT_EQ(combo(ctl::Background)->currentText(), QStringLiteral("auto"));
    EXPECT_EQ(ws().document().importSettings().outCols, 40);
    EXPECT_EQ(ws().document().importSettings().outRows, 25);

    ws().setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
    ASSERT_TRUE(ws().press(ctl::Import).done());
    EXPECT_EQ(ws().document().sourceImage().width, 160);
    EXPECT_EQ(ws().document().sourceImage().height, 200);
    ASSERT_TRUE(ws().press(ctl::Copy).done());
    auto boxes = guitest::whenEveryModal<QMessageBox>([](QMessageBox* b) { b->accept(); });
    ASSERT_TRUE(ws().press(ctl::Color).done());

    bool kindChecked = false, koalaChecked = false;
    QString filter, proposed;
    std::unique_ptr<guitest::ModalWatch> vic2, file;
    auto kind = whenModal<CModelDlg>([&](CModelDlg* d) {
        vic2 = whenModal<CSaveDlg>([&](CSaveDlg* v) {
            file = whenModal<QFileDialog>([&](QFileDialog* f) {
                filter = f->selectedNameFilter();
                proposed = f->selectedFiles().value(0);
                guitest::chooseName(f, QString::fromStdString(dir.file("typed")));
                static_cast<QDialog*>(f)->accept();
            });
            koalaChecked = v->radio(1)->isChecked();
            v->okButton()->click();
        });
        kindChecked = d->controlAs<QRadioButton>(kSaveKindRadios[int(LayoutFamily::Vic2)])->isChecked();
        d->accept();
    });
    button(ctl::SaveAs)->click();
    ASSERT_TRUE(file && file->ran());
    EXPECT_TRUE(kindChecked);
    EXPECT_TRUE(koalaChecked);
    EXPECT_EQ(filter, QStringLiteral("Koala (*.koa *.kla)"));
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/camera.koa"))) << proposed.toStdString();
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("typed.koa"));
    ASSERT_EQ(bytes.size(), 10003u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x60);
}

TEST_F(MainWindow, SaveFileDialogAddsTheDefaultSuffixAndCancelReturnsFalse)
{
    testsupport::TempDir dir;
    FileDialogRequest request;
    request.save = true;
    request.filter = "Windows Bitmap (*.bmp);;Linux Bitmap (*.ppm)";
    request.defaultExtension = "bmp";
    request.initialPath = dir.path();
    auto name = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        guitest::chooseName(dialog, QString::fromStdString(dir.file("picture")));
        static_cast<QDialog*>(dialog)->accept();   // as the dialog's own button does
    });
    std::string path;
    ASSERT_TRUE(window->chooseFile(request, path));
    EXPECT_EQ(path, dir.file("picture.bmp"));

    auto cancel = whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    std::string none = "unchanged";
    EXPECT_FALSE(window->chooseFile(request, none));
    EXPECT_EQ(none, "unchanged");
}

// The VIC-II save offers a runnable program: a name typed without an extension while that
// filter is shown becomes a .prg; with "All files" it stays as typed.
TEST_F(MainWindow, SaveFileDialogNamesAProgramWhenItsFilterIsShown)
{
    testsupport::TempDir dir;
    FileDialogRequest request;
    request.save = true;
    request.filter = saveDialogFilter(LayoutFamily::Vic2);
    request.initialPath = dir.path();
    for (const bool program : {true, false}) {
        auto name = whenModal<QFileDialog>([&](QFileDialog* dialog) {
            const QStringList filters = dialog->nameFilters();
            ASSERT_EQ(filters.size(), 2);
            EXPECT_EQ(filters[1], QStringLiteral("Runnable program (*.prg)"));
            dialog->selectNameFilter(filters[program ? 1 : 0]);
            emit dialog->filterSelected(filters[program ? 1 : 0]);
            guitest::chooseName(dialog, QString::fromStdString(dir.file("picture")));
            static_cast<QDialog*>(dialog)->accept();
        });
        std::string path;
        ASSERT_TRUE(window->chooseFile(request, path));
        EXPECT_EQ(path, dir.file(program ? "picture.prg" : "picture"));
    }
}

TEST_F(MainWindow, OpenFileDialogTakesAnExistingFile)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("in.pgm"), std::string("P5\n1 1\n255\nx"));
    FileDialogRequest request;
    request.caption = "Open picture";
    request.filter = "Pictures (*.bmp *.pgm *.ppm *.gif *.jpg);;All files (*)";
    request.initialPath = dir.path();
    bool opening = false;
    auto watch = whenModal<QFileDialog>([&](QFileDialog* dialog) {
        opening = dialog->acceptMode() == QFileDialog::AcceptOpen && dialog->fileMode() == QFileDialog::ExistingFile;
        guitest::chooseName(dialog, QString::fromStdString(dir.file("in.pgm")));
        static_cast<QDialog*>(dialog)->accept();   // as the dialog's own button does
    });
    std::string path;
    ASSERT_TRUE(window->chooseFile(request, path));
    EXPECT_TRUE(opening);
    EXPECT_EQ(path, dir.file("in.pgm"));
}

TEST_F(MainWindow, AboutButtonOpensTheAboutBox)
{
    QString title, version;
    bool hasOk = false;
    auto ran = whenModal<CAboutDlg>([&](CAboutDlg* about) {
        title = about->windowTitle();
        version = about->versionLabel()->text();
        for (QPushButton* b : about->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) {
                hasOk = true;
                b->click();
            }
    });
    EXPECT_EQ(window->aboutButton()->text(), QStringLiteral("&About Pictavorn..."));
    window->aboutButton()->click();
    EXPECT_TRUE(ran->ran());
    EXPECT_EQ(title, QStringLiteral("About Pictavorn"));
    EXPECT_EQ(version, QStringLiteral("Pictavorn Version 1.8"));
    EXPECT_TRUE(hasOk);
}

} // namespace

namespace {

TEST_F(MainWindow, TheWindowDoesNotCloseUnderACommandInProgress)
{
    window->show();
    ws().window().workView().create(4, 4);
    // A close request that arrives while a long command repaints waits for the command.
    QCoreApplication::postEvent(window.get(), new QCloseEvent);
    EXPECT_TRUE(window->progress(1, 2));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ws().window().workView().empty());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(ws().window().workView().empty());
}

TEST_F(MainWindow, EscapeDuringACommandAsksItToStopOnce)
{
    window->show();
    QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(window->progress(1, 10));
    EXPECT_TRUE(window->isVisible());   // Escape stops the command, not the window
    EXPECT_TRUE(window->progress(2, 10));
}

} // namespace

namespace {

// The focus chain, which the Tab key follows, runs through the controls in the table's order,
// whichever boxes the window arranges them in.
TEST_F(MainWindow, TabFollowsTheControlTable)
{
    std::map<QWidget*, int> ids;
    for (const ControlSpec& def : controlTable())
        ids[window->control(def.id)] = def.id;
    std::vector<int> chain;
    QWidget* w = window->control(controlTable().front().id);
    do {
        if (auto it = ids.find(w); it != ids.end())
            chain.push_back(it->second);
        w = w->nextInFocusChain();
    } while (w != window->control(controlTable().front().id) && chain.size() <= ids.size());
    std::vector<int> table;
    for (const ControlSpec& def : controlTable())
        table.push_back(def.id);
    EXPECT_EQ(chain, table);
}

} // namespace

namespace {

// "Best" sits beside Color in the Colour group; ticked, Color limits the cells its way, and
// Error Info's box then tells the blurred PSNR and the cells a Doodle file shows otherwise.
TEST_F(MainWindow, BestBesideColorAndItsQualityInErrorInfo)
{
    auto* best = window->controlAs<QCheckBox>(ctl::BestColour);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->text(), QStringLiteral("Best"));
    EXPECT_FALSE(best->isChecked());
    EXPECT_EQ(best->parentWidget(), button(ctl::Color)->parentWidget());
    best->click();
    EXPECT_TRUE(ws().checked(ctl::BestColour));

    makeSource(64, 32, 8);
    button(ctl::Copy)->click();
    emit combo(ctl::Chip)->activated(3);
    QString statistics;
    auto passTwo = whenModal<QMessageBox>([&](QMessageBox* box) {
        statistics = box->windowTitle();
        box->accept();
    });
    button(ctl::Color)->click();
    EXPECT_EQ(ws().document().workAnalysis().state, AnalysisColourLimited);
    EXPECT_FALSE(passTwo->ran()) << statistics.toStdString();   // no box between passes
    passTwo.reset();

    QString text;
    auto info = whenModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    button(ctl::ErrorInfo)->click();
    EXPECT_TRUE(info->ran());
    EXPECT_TRUE(text.contains(QStringLiteral("Blurred PSNR (RGB):\n  sigma 1.0 = "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nCells shown in other colours: 0\n"))) << text.toStdString();
}

} // namespace

namespace {

// "Dithering" sits in the Colour group beside the strengths with the three placements; its
// choice is what Color reads.
TEST_F(MainWindow, TheDitheringListBesideTheStrengthsReachesColor)
{
    QComboBox* list = combo(ctl::Dithering);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("diffusion"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("ordered"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("none"));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->parentWidget(), window->control(ctl::StrengthY)->parentWidget());
    EXPECT_EQ(window::colorParams(ws()).dither, DitherMode::Diffusion);
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(window::colorParams(ws()).dither, DitherMode::Ordered);
    list->setCurrentIndex(2);
    emit list->activated(2);
    EXPECT_EQ(window::colorParams(ws()).dither, DitherMode::None);
}

} // namespace
