// The window as a desktop program: a dropped picture is imported, long commands show progress
// with a Cancel that leaves what the row says, closing asks about work not saved, and the About
// box says what the program is.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QUrl>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/AboutDlg.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

using guitest::whenEveryModal;
using guitest::whenModal;

class DesktopWindow : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        window = std::make_unique<CMainDlg>(MonitorInfo{510, 287, 1920, 1080});
        window->show();
    }
    void TearDown() override { window.reset(); }

    Workspace& ws() { return window->workspace(); }

    // Lets queued work (a drop's import) run.
    static void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // A drag of one file entered and dropped on a widget of the window, as the desktop delivers it.
    static bool drop(QWidget* target, const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        settle();
        return dropped.isAccepted();
    }

    void importAndCopy()
    {
        ws().setControlText(ctl::File, testsupport::sourcePath("resources/samples/camera.pgm"));
        ASSERT_TRUE(ws().press(ctl::Import).done());
        ASSERT_TRUE(ws().press(ctl::Copy).done());
    }

    // Clicks the progress row's Cancel the first time the row shows, through the event filter
    // that keeps every other click away while the command runs. What the row said is kept.
    void cancelWhenShown()
    {
        window->setProgressDelay(0);
        watch = std::make_unique<QTimer>();
        QObject::connect(watch.get(), &QTimer::timeout, window.get(), [this] {
            QPushButton* cancel = window->cancelButton();
            if (!cancel->isVisible())
                return;   // a question before the command's work, or the work not begun
            watch->stop();
            note = window->progressNote()->text();
            widthWhileShown = contentWidth();
            if (const char* shot = std::getenv("PICTAVORN_TEST_SHOT"))
                window->grab().save(QString::fromUtf8(shot));
            const QPointF at = QPointF(cancel->rect().center());
            QMouseEvent press(QEvent::MouseButtonPress, at, cancel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(cancel, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, cancel->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(cancel, &release);
        });
        watch->start(1);
    }

    std::vector<int> cellClusters()
    {
        const CAnalysisData& a = ws().document().workAnalysis();
        std::vector<int> clusters;
        for (int i = 0; i < a.cellCount(); ++i)
            clusters.push_back(a.cell(i).cluster);
        return clusters;
    }

    // The least width the window's contents ask for.
    int contentWidth() const { return window->findChild<QScrollArea*>()->widget()->minimumSizeHint().width(); }

    std::unique_ptr<CMainDlg> window;
    std::unique_ptr<QTimer> watch;
    QString note;
    int widthWhileShown = 0;
};

TEST_F(DesktopWindow, APictureDroppedOnTheSourceViewGoesIntoFileAndIsImported)
{
    testsupport::TempDir dir;
    QImage picture(48, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 30));
    const QString path = QString::fromStdString(dir.file("dropped.png"));
    ASSERT_TRUE(picture.save(path));

    EXPECT_TRUE(drop(window->control(ctl::SourcePicture), path));
    EXPECT_EQ(ws().text(ctl::File), path.toStdString());
    EXPECT_TRUE(ws().document().sourceImage().valid);
    EXPECT_EQ(ws().text(ctl::Width), "48");
    EXPECT_EQ(ws().text(ctl::Height), "40");

    // Dropped on the "File" edit, the file is imported too rather than typed into it.
    QImage other(64, 32, QImage::Format_RGB32);
    other.fill(QColor(20, 90, 200));
    const QString second = QString::fromStdString(dir.file("second.png"));
    ASSERT_TRUE(other.save(second));
    EXPECT_TRUE(drop(window->control(ctl::File), second));
    EXPECT_EQ(ws().text(ctl::File), second.toStdString());
    EXPECT_EQ(ws().text(ctl::Width), "64");
}

TEST_F(DesktopWindow, AFileThatIsNoPictureGivesTheImportsMessage)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("notes.png");
    testsupport::writeFile(path, std::string("these are words, not pixels\n"));
    QString caption, text;
    auto box = whenModal<QMessageBox>([&](QMessageBox* b) {
        caption = b->windowTitle();
        text = b->text();
        b->accept();
    });
    EXPECT_TRUE(drop(window.get(), QString::fromStdString(path)));
    EXPECT_TRUE(box->ran());
    EXPECT_FALSE(ws().document().sourceImage().valid);

    // The same words as "Import" gives for the file typed into "File".
    FakeUi ui;
    QtPictureDecoder decoder;
    Workspace plain(ui, &decoder);
    plain.initialise({510, 287, 1920, 1080});
    plain.setControlText(ctl::File, path);
    plain.press(ctl::Import);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(caption.toStdString(), ui.messages[0].caption);
    EXPECT_EQ(text, QString::fromStdString(ui.messages[0].text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(DesktopWindow, OnlyALocalFileCanBeDropped)
{
    QMimeData data;
    data.setText(QStringLiteral("some text"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(DesktopWindow, CancelledMakeKeepsTheClustersOfTheLastWholeCycleAndTheWorkImage)
{
    importAndCopy();
    ws().typeText(ctl::Max, "64");
    ws().leaveControl(ctl::Max);
    const std::vector<uint8_t> before = testsupport::planesOf(ws().document().workImage());
    auto boxes = whenEveryModal<QMessageBox>([](QMessageBox* b) { b->accept(); });
    cancelWhenShown();
    window->controlAs<QPushButton>(ctl::Make)->click();

    EXPECT_EQ(note, QStringLiteral("Cancel keeps the clusters of the last whole cycle"));
    EXPECT_EQ(boxes->answered(), 0) << "a cancelled Make shows no report";
    const CClusterSet& set = ws().document().clusterSet();
    EXPECT_GT(set.clusterCount, 0);
    EXPECT_LT(set.clusterCount, 64);
    // The cycle ended with a complete match: every cell is a member of one of them.
    for (int k : cellClusters())
        ASSERT_LT(k, set.clusterCount);
    EXPECT_EQ(window->controlAs<QTreeWidget>(ctl::ClusterList)->topLevelItemCount(), set.clusterCount);
    EXPECT_EQ(testsupport::planesOf(ws().document().workImage()), before);
    EXPECT_FALSE(window->progressBar()->isVisible());
}

TEST_F(DesktopWindow, CancelledColorLeavesTheWorkImageAndTheClustersAsTheyWere)
{
    importAndCopy();
    ws().chooseItem(ctl::Chip, 3);
    ws().typeText(ctl::Max, "16");
    ws().leaveControl(ctl::Max);
    // The report of Make, then "Clusters will be cleared", answered OK.
    auto boxes = whenEveryModal<QMessageBox>([](QMessageBox* b) {
        if (QAbstractButton* ok = b->button(QMessageBox::Ok))
            ok->click();
        else
            b->accept();
    });
    window->controlAs<QPushButton>(ctl::Make)->click();
    const int clusters = ws().document().clusterSet().clusterCount;
    ASSERT_GT(clusters, 0);
    const std::vector<int> members = cellClusters();
    const std::vector<uint8_t> before = testsupport::planesOf(ws().document().workImage());

    cancelWhenShown();
    window->controlAs<QPushButton>(ctl::Color)->click();
    EXPECT_EQ(note, QStringLiteral("Cancel leaves the work image and clusters as they were"));
    EXPECT_EQ(testsupport::planesOf(ws().document().workImage()), before);
    EXPECT_EQ(ws().document().clusterSet().clusterCount, clusters);
    EXPECT_EQ(cellClusters(), members);
    EXPECT_EQ(window->controlAs<QTreeWidget>(ctl::ClusterList)->topLevelItemCount(), clusters);
    EXPECT_NE(ws().document().workAnalysis().state, AnalysisColourLimited);
    EXPECT_EQ(boxes->answered(), 2);
}

// The progress row takes the room Quick Info gives up: the window needs no more width for it,
// and the note that does not fit ends in "..." with the whole of it as its tooltip.
TEST_F(DesktopWindow, TheProgressRowNeverWidensTheWindow)
{
    importAndCopy();
    ws().chooseItem(ctl::Chip, 3);
    const int before = contentWidth();
    cancelWhenShown();
    window->controlAs<QPushButton>(ctl::Color)->click();
    ASSERT_FALSE(note.isEmpty());
    EXPECT_LE(widthWhileShown, before);
    EXPECT_EQ(window->progressNote()->toolTip(), note);
}

TEST_F(DesktopWindow, AShortCommandShowsNoProgressRow)
{
    importAndCopy();
    bool shown = false;
    QTimer::singleShot(0, window.get(), [&] { shown = window->progressBar()->isVisible(); });
    window->controlAs<QPushButton>(ctl::Dither)->click();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(window->progressBar()->isVisible());
}

TEST_F(DesktopWindow, ClosingWithNothingToLoseEndsAtOnce)
{
    auto box = whenModal<QMessageBox>([](QMessageBox* b) { b->accept(); });
    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(box->ran());
}

TEST_F(DesktopWindow, ClosingWithUnsavedWorkAsksAndCancelKeepsTheWindow)
{
    importAndCopy();
    QString text;
    bool cancelIsDefault = false, offersSaveAndDiscard = false;
    auto cancel = whenModal<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        cancelIsDefault = b->defaultButton() == b->button(QMessageBox::Cancel);
        offersSaveAndDiscard = b->button(QMessageBox::Save) && b->button(QMessageBox::Discard);
        b->button(QMessageBox::Cancel)->click();
    });
    guitest::key(window->control(ctl::File), Qt::Key_Escape);
    EXPECT_TRUE(cancel->ran());
    EXPECT_EQ(text, QString::fromUtf8(kCloseQuestion));
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_TRUE(offersSaveAndDiscard);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ws().document().workImage().valid);

    auto discard = whenModal<QMessageBox>([](QMessageBox* b) { b->button(QMessageBox::Discard)->click(); });
    window->close();
    EXPECT_TRUE(discard->ran());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopWindow, AboutSaysWhatTheProgramIsItsLicenceAndTheQtVersion)
{
    QString version, about;
    auto box = whenModal<CAboutDlg>([&](CAboutDlg* d) {
        version = d->versionLabel()->text();
        about = d->aboutLabel()->text();
        if (const char* shot = std::getenv("PICTAVORN_TEST_SHOT"))
            d->grab().save(QString::fromUtf8(shot));
        d->accept();
    });
    window->aboutButton()->click();
    EXPECT_EQ(version, QStringLiteral("Pictavorn Version 1.8"));
    EXPECT_TRUE(about.contains(QStringLiteral("Commodore 8-bit")));
    EXPECT_TRUE(about.contains(QStringLiteral("licence")));
    EXPECT_TRUE(about.contains(QString::fromLatin1(qVersion())));
    EXPECT_FALSE(about.contains(QLatin1Char('\n')));
}

} // namespace
