// The window on small and dense screens. The program tests/CMakeLists.txt registers these tests a
// second time on two offscreen screens of 1280 x 720 logical pixels, the second at a device
// pixel ratio of 2 (gui/screens.json); tests that need that screen skip without it.

#include <gtest/gtest.h>

#include <cmath>

#include <QComboBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/BigViewDlg.h"
#include "dialogs/RasterView.h"
#include "image/Raster.h"
#include "image/YuvImage.h"
#include "workspace/BigViewModel.h"
#include "support/TestSupport.h"

namespace {

constexpr QRgb kRed = qRgb(200, 30, 40);
constexpr QRgb kBlue = qRgb(20, 40, 210);

// A checkerboard of two colours: every picture pixel has an edge to the other colour.
Raster checkerboard(int width, int height)
{
    Raster raster(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = (x + y) % 2 ? kBlue : kRed;
            raster.setPixel(x, y, uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
        }
    return raster;
}

QScreen* screenWithRatio(qreal ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

void showOn(QWidget& window, QScreen* screen)
{
    window.setScreen(screen);
    window.move(screen->availableGeometry().topLeft());
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.screen(), screen);
}

QImage grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A view shows its picture at a whole factor of its size: each picture pixel fills its block of
// device pixels in its own colour, and two device pixels side by side across a picture pixel's
// edge hold the two colours, not a blend of them.
void expectCrisp(CRasterView* view, qreal ratio)
{
    SCOPED_TRACE(view->objectName().toStdString());
    ASSERT_EQ(view->devicePixelRatioF(), ratio);
    const QImage& image = view->image();
    const QRect rect = view->pictureRect();
    const int factor = view->shownFactor();
    ASSERT_GE(factor, 1);
    ASSERT_EQ(rect.size(), image.size() * factor);
    const QImage shot = grabbed(view);
    ASSERT_EQ(shot.size(), view->size() * ratio);

    const int edge = int((rect.left() + factor) * ratio);   // first device pixel of picture pixel 1
    const int row = int(rect.top() * ratio);
    ASSERT_NE(image.pixel(0, 0), image.pixel(1, 0));
    EXPECT_EQ(shot.pixel(edge - 1, row), image.pixel(0, 0));
    EXPECT_EQ(shot.pixel(edge, row), image.pixel(1, 0));

    int wrong = 0;
    for (int dy = int(std::ceil(rect.top() * ratio)); dy < int((rect.bottom() + 1) * ratio); ++dy)
        for (int dx = int(std::ceil(rect.left() * ratio)); dx < int((rect.right() + 1) * ratio); ++dx)
            wrong += shot.pixel(dx, dy) !=
                     image.pixel((int(dx / ratio) - rect.left()) / factor, (int(dy / ratio) - rect.top()) / factor);
    EXPECT_EQ(wrong, 0);
}

// Every device pixel of the picture is one of its two colours, however the view scales it.
void expectOnlyTheTwoColours(CRasterView* view)
{
    const QRect rect = view->pictureRect();
    const qreal ratio = view->devicePixelRatioF();
    const QImage shot = grabbed(view);
    int others = 0;
    for (int dy = int(std::ceil(rect.top() * ratio)); dy < int((rect.bottom() + 1) * ratio); ++dy)
        for (int dx = int(std::ceil(rect.left() * ratio)); dx < int((rect.right() + 1) * ratio); ++dx)
            others += shot.pixel(dx, dy) != kRed && shot.pixel(dx, dy) != kBlue;
    EXPECT_EQ(others, 0);
}

class Screens : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        window = std::make_unique<CMainDlg>(MonitorInfo{510, 287, 1920, 1080});
    }
    void TearDown() override { window.reset(); }

    CRasterView* view(int id) { return window->controlAs<CRasterView>(id); }
    QScrollArea* scroll() { return window->findChild<QScrollArea*>(); }
    QSize frame() const { return window->frameGeometry().size() - window->size(); }

    std::unique_ptr<CMainDlg> window;
};

TEST_F(Screens, EveryControlShowsWithoutScrollingOn1280By720AndTheWindowFitsEveryScreen)
{
    window->show();
    QCoreApplication::processEvents();
    const QSize needed = window->contentsMinimumSize() + frame();
    EXPECT_LE(needed.width(), 1280);
    EXPECT_LE(needed.height(), 720);
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        const QSize room = screen->availableGeometry().size();
        // Smaller screens scroll the contents: the window itself still fits.
        EXPECT_LE(window->minimumSizeHint().width() + frame().width(), room.width());
        EXPECT_LE(window->minimumSizeHint().height() + frame().height(), room.height());
        if (window->screen() == screen) {
            EXPECT_LE(window->frameGeometry().width(), room.width());
            EXPECT_LE(window->frameGeometry().height(), room.height());
        }
    }

    // Made as small as the controls allow, nothing scrolls; smaller still, the contents do.
    window->resize(window->contentsMinimumSize());
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll()->verticalScrollBar()->isVisible());
    window->resize(window->contentsMinimumSize() - QSize(200, 100));
    QCoreApplication::processEvents();
    EXPECT_LT(window->width(), window->contentsMinimumSize().width());
    EXPECT_TRUE(scroll()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll()->verticalScrollBar()->isVisible());
}

TEST_F(Screens, TheViewsGrowAndShrinkWithTheWindow)
{
    window->show();
    window->showView(ViewId::Source, checkerboard(320, 240));
    window->showView(ViewId::Work, checkerboard(320, 240));
    window->resize(window->contentsMinimumSize());
    QCoreApplication::processEvents();
    const QSize small = view(ctl::WorkPicture)->size();
    for (int id : {ctl::SourcePicture, ctl::WorkPicture}) {
        CRasterView* v = view(id);
        SCOPED_TRACE(v->objectName().toStdString());
        EXPECT_GE(v->width(), 160);
        EXPECT_GE(v->height(), 120);
        EXPECT_LT(v->height(), 240);
        // The picture shrinks to fit, keeping its aspect, pixel for pixel in its own colours.
        const QRect picture = v->pictureRect();
        EXPECT_TRUE(v->contentsRect().contains(picture));
        EXPECT_LT(picture.height(), 240);
        EXPECT_NEAR(double(picture.width()) / picture.height(), 320.0 / 240.0, 0.02);
        expectOnlyTheTwoColours(v);
    }

    window->resize(window->contentsMinimumSize() + QSize(400, 300));
    QCoreApplication::processEvents();
    for (int id : {ctl::SourcePicture, ctl::WorkPicture}) {
        CRasterView* v = view(id);
        SCOPED_TRACE(v->objectName().toStdString());
        EXPECT_GT(v->width(), small.width() + 100);
        EXPECT_GT(v->height(), small.height() + 100);
        // Never enlarged past its own size: one picture pixel per logical pixel, centred.
        EXPECT_EQ(v->pictureRect().size(), QSize(320, 240));
        const QRect picture = v->pictureRect(), area = v->contentsRect();
        EXPECT_LE(std::abs((picture.left() - area.left()) - (area.right() - picture.right())), 1);
        EXPECT_LE(std::abs((picture.top() - area.top()) - (area.bottom() - picture.bottom())), 1);
    }
}

TEST_F(Screens, ThePicturesStayCrispWhenTheWindowMovesToADenserScreen)
{
    QScreen* plain = screenWithRatio(1);
    QScreen* dense = screenWithRatio(2);
    if (!plain || !dense)
        GTEST_SKIP() << "needs screens at device pixel ratios 1 and 2";
    showOn(*window, plain);
    window->resize(window->contentsMinimumSize() + QSize(200, 200));
    window->showView(ViewId::Source, checkerboard(200, 150));
    window->showView(ViewId::Work, checkerboard(120, 90));
    QCoreApplication::processEvents();
    for (int id : {ctl::SourcePicture, ctl::WorkPicture})
        expectCrisp(view(id), 1);

    window->setScreen(dense);
    QCoreApplication::processEvents();
    for (int id : {ctl::SourcePicture, ctl::WorkPicture})
        expectCrisp(view(id), 2);
    window->setScreen(plain);
    QCoreApplication::processEvents();
    expectCrisp(view(ctl::WorkPicture), 1);
}

TEST(BigViewScreens, TheBigPictureIsCrispOnADenseScreen)
{
    guitest::app();
    QScreen* dense = screenWithRatio(2);
    if (!dense)
        GTEST_SKIP() << "needs a screen at device pixel ratio 2";
    // Columns of dark and light: the rendered picture has an edge at every pixel.
    CYuvImage image;
    testsupport::fillImage(image, 48, 32, 0, 0, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.yPlane[image.index(x, y)] = x % 2 ? 220 : 30;
    BigViewDialog model(image, 1.0f, 1.0f);
    CBigViewDlg dialog(model);
    emit dialog.scale()->activated(0);   // one picture pixel a pixel of the picture's own size
    showOn(dialog, dense);
    ASSERT_FALSE(dialog.picture()->image().isNull());
    expectCrisp(dialog.picture(), 2);
}

} // namespace
