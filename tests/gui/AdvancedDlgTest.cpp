// "Advanced..." as real widgets: the colour-filter panel's boxes and sliders, the crop panel,
// OK and Cancel; and the window importing a picture too large to follow once it is sized.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/AdvancedDlg.h"
#include "support/TestSupport.h"
#include "workspace/AdvancedDialog.h"
#include "workspace/Workspace.h"

namespace {

using guitest::whenModal;

using testsupport::windowImportSettings;

class AdvancedWidgets : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        PanelSink sink;
        sink.beep = [this](int f, int ms) {
            EXPECT_EQ(f, 3000);
            EXPECT_EQ(ms, 100);
            ++beeps;
        };
        model = std::make_unique<AdvancedDialog>(windowImportSettings(), sink);
        dialog = std::make_unique<CAdvancedDlg>(*model);
        dialog->show();
        // Focus moves between the boxes as the person's clicks move it: the window is active.
        dialog->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(dialog->isActiveWindow());
    }
    QLineEdit* box(int id) { return qobject_cast<QLineEdit*>(dialog->control(id)); }
    QSlider* slider(int id) { return qobject_cast<QSlider*>(dialog->control(id)); }
    // Selects the box's text and types over it, as a person does.
    void typeInto(int id, const QString& text)
    {
        QLineEdit* b = box(id);
        b->setFocus();
        b->selectAll();
        guitest::type(b, text);
    }

    int beeps = 0;
    std::unique_ptr<AdvancedDialog> model;
    std::unique_ptr<CAdvancedDlg> dialog;
};

// Runs the dialog on a copy of settings and hands the record back on OK.
bool edit(ImportSettings& settings, std::function<void(int, int)> beep)
{
    PanelSink sink;
    sink.beep = std::move(beep);
    AdvancedDialog model(settings, sink);
    if (CModelDlg::run(model, nullptr) != DialogEnd::Ok)
        return false;
    settings = model.result();
    return true;
}

TEST_F(AdvancedWidgets, EveryControlIsAWidgetOfItsKindShowingThePanels)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Dialog"));
    for (const AdvancedControl& c : advancedControls()) {
        if (c.kind == AdvancedControlKind::Static)
            continue;
        SCOPED_TRACE(c.id);
        QWidget* w = dialog->control(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::number(c.id));
        switch (c.kind) {
        case AdvancedControlKind::Button:
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), QString::fromLatin1(c.label));
            break;
        case AdvancedControlKind::Slider: {
            auto* s = qobject_cast<QSlider*>(w);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->orientation(), Qt::Vertical);
            EXPECT_EQ(s->minimum(), 0);
            EXPECT_EQ(s->invertedAppearance(), true);   // position 0 at the top
            EXPECT_EQ(QString::number(s->value()), QString::fromStdString(model->shown(c.id)));
            break;
        }
        case AdvancedControlKind::Combo:
            EXPECT_EQ(qobject_cast<QComboBox*>(w)->currentText(),
                      c.id == cropctl::Fit ? QStringLiteral("Crop") : QStringLiteral("Pixels"));
            break;
        default: {
            auto* e = qobject_cast<QLineEdit*>(w);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->isReadOnly(), c.kind == AdvancedControlKind::ReadOnlyEdit);
            EXPECT_EQ(e->text(), QString::fromStdString(model->shown(c.id)));
        }
        }
    }
    EXPECT_EQ(slider(filterctl::HueBiasSlider)->maximum(), 359);
    EXPECT_EQ(box(filterctl::LumaScale)->text(), QStringLiteral("1.000"));
    // The filter panel on the left, the crop panel beside it.
    EXPECT_LT(dialog->filterPanel()->geometry().right(), dialog->cropPanel()->geometry().left());
    EXPECT_EQ(beeps, 0);
}

TEST_F(AdvancedWidgets, TypingMovesTheSliderAndTheSliderRewritesTheBox)
{
    typeInto(filterctl::LumaScale, QStringLiteral("1.5"));
    EXPECT_EQ(slider(filterctl::LumaScaleSlider)->value(), 63);
    EXPECT_EQ(box(filterctl::LumaScale)->text(), QStringLiteral("1.5"));
    EXPECT_EQ(beeps, 0);
    // One step down, as the person's key would.
    slider(filterctl::LumaScaleSlider)->setFocus();
    guitest::key(slider(filterctl::LumaScaleSlider), Qt::Key_Down);
    EXPECT_EQ(slider(filterctl::LumaScaleSlider)->value(), 64);
    EXPECT_EQ(box(filterctl::LumaScale)->text(), QStringLiteral("1.492"));
    EXPECT_EQ(model->filter().settings().lumaScale, 1.4921875);

    // "2" is beyond the range: a beep, and the value and slider stay.
    typeInto(filterctl::LumaScale, QStringLiteral("2"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(slider(filterctl::LumaScaleSlider)->value(), 64);
    EXPECT_EQ(model->filter().settings().lumaScale, 1.4921875);
    EXPECT_EQ(box(filterctl::LumaScale)->text(), QStringLiteral("2"));
}

TEST_F(AdvancedWidgets, AWholeNumberBoxIsTakenWhenItLosesTheFocus)
{
    typeInto(filterctl::LumaMax, QStringLiteral("100"));
    EXPECT_EQ(model->filter().settings().lumaMax, 255);
    typeInto(filterctl::LumaMin, QStringLiteral("200"));   // Max loses the focus to Min
    EXPECT_EQ(model->filter().settings().lumaMax, 100);
    box(filterctl::ChromaClipMin)->setFocus();              // and Min to the clip box
    EXPECT_EQ(model->filter().settings().lumaMin, 200);
    EXPECT_EQ(box(filterctl::LumaMax)->text(), QStringLiteral("200"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(AdvancedWidgets, CropPanelShowsPixelsAsWholeCellsAndTheRatio)
{
    typeInto(cropctl::X, QStringLiteral("100"));
    EXPECT_EQ(model->crop().settings().outCols, 13);
    typeInto(cropctl::Y, QStringLiteral("200"));   // X loses the focus
    EXPECT_EQ(box(cropctl::X)->text(), QStringLiteral("104"));
    EXPECT_EQ(box(cropctl::Ratio)->text(), QStringLiteral("0.52"));
    auto* units = qobject_cast<QComboBox*>(dialog->control(cropctl::Units));
    units->setFocus();
    guitest::key(units, Qt::Key_Down);
    EXPECT_EQ(units->currentText(), QStringLiteral("Cells"));
    EXPECT_EQ(box(cropctl::X)->text(), QStringLiteral("13"));
    EXPECT_EQ(box(cropctl::Y)->text(), QStringLiteral("25"));
    // Digits only.
    typeInto(cropctl::Left, QStringLiteral("-5"));
    EXPECT_EQ(box(cropctl::Left)->text(), QStringLiteral("5"));
    EXPECT_EQ(model->crop().settings().cropLeft, 5);
}

// Enter ends the dialog with OK while "Max" still holds the focus: OK takes its 300 as 255.
TEST(AdvancedDialogRun, EnterInABoxBeingTypedInStillTakesItClamped)
{
    guitest::app();
    ImportSettings settings = windowImportSettings();
    int beeps = 0;
    auto run = whenModal<CAdvancedDlg>([](CAdvancedDlg* d) {
        auto* max = qobject_cast<QLineEdit*>(d->control(filterctl::LumaMax));
        max->setFocus();
        max->selectAll();
        guitest::type(max, QStringLiteral("300"));
        auto* x = qobject_cast<QLineEdit*>(d->control(cropctl::X));
        x->setText(QStringLiteral("320"));
        guitest::key(max, Qt::Key_Return);
    });
    ASSERT_TRUE(edit(settings, [&beeps](int, int) { ++beeps; }));
    EXPECT_TRUE(run->ran());
    EXPECT_EQ(settings.lumaMax, 255);
    EXPECT_EQ(settings.outCols, 40);
    EXPECT_EQ(beeps, 1);
}

TEST(AdvancedDialogRun, CancelHandsNothingBack)
{
    guitest::app();
    ImportSettings settings = windowImportSettings();
    auto run = whenModal<CAdvancedDlg>([](CAdvancedDlg* d) {
        qobject_cast<QLineEdit*>(d->control(filterctl::HueBias))->setText(QStringLiteral("45"));
        qobject_cast<QLineEdit*>(d->control(cropctl::X))->setText(QStringLiteral("320"));
        qobject_cast<QPushButton*>(d->control(advctl::Cancel))->click();
    });
    EXPECT_FALSE(edit(settings, {}));
    EXPECT_TRUE(run->ran());
    EXPECT_EQ(settings.hueBias, 0.0);
    EXPECT_EQ(settings.outCols, 0);
}

// A photo wider than 2048 pixels fails to import as it is; sized to 40 x 25 cells in
// "Advanced..." through the window, it imports as 320 x 200.
TEST(AdvancedInTheWindow, ALargePhotoImportsOnceSizedInCells)
{
    guitest::app();
    const QString path = QString::fromStdString(testing::TempDir()) + QStringLiteral("adv_large_photo.jpg");
    {
        QImage photo(2600, 1700, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 2600, y * 255 / 1700, 128));
        ASSERT_TRUE(photo.save(path, "JPG"));
    }
    CMainDlg window(MonitorInfo{510, 287, 1920, 1080});
    auto* advanced = window.controlAs<QPushButton>(ctl::Advanced);
    ASSERT_TRUE(advanced->isEnabled());
    window.show();
    guitest::type(window.controlAs<QLineEdit>(ctl::File), path);

    QString failure;
    {
        auto box = whenModal<QMessageBox>([&failure](QMessageBox* b) {
            failure = b->windowTitle() + QStringLiteral(": ") + b->text();
            b->button(QMessageBox::Ok)->click();
        });
        window.controlAs<QPushButton>(ctl::Import)->click();
        ASSERT_TRUE(box->ran());
    }
    EXPECT_EQ(failure, QStringLiteral("Import Failed!: Not enough memory (image too large)\n"
                                      "Use \"Advanced...\" to choose the output size in cells."));

    auto sized = whenModal<CAdvancedDlg>([](CAdvancedDlg* d) {
        auto* units = qobject_cast<QComboBox*>(d->control(cropctl::Units));
        units->setFocus();
        guitest::key(units, Qt::Key_Down);   // "Cells"
        for (auto [id, text] : {std::pair{cropctl::X, "40"}, std::pair{cropctl::Y, "25"}}) {
            auto* b = qobject_cast<QLineEdit*>(d->control(id));
            b->setFocus();
            guitest::type(b, QString::fromLatin1(text));
        }
        qobject_cast<QPushButton*>(d->control(advctl::Ok))->click();
    });
    advanced->click();
    ASSERT_TRUE(sized->ran());
    EXPECT_EQ(window.workspace().document().importSettings().outCols, 40);
    EXPECT_EQ(window.workspace().document().importSettings().outRows, 25);

    window.controlAs<QPushButton>(ctl::Import)->click();
    EXPECT_EQ(window.controlAs<QLineEdit>(ctl::Width)->text(), QStringLiteral("320"));
    EXPECT_EQ(window.controlAs<QLineEdit>(ctl::Height)->text(), QStringLiteral("200"));
    EXPECT_TRUE(window.workspace().document().sourceImage().valid);
    // Scaled, not cut: the red that grows across the whole photo grows across the image.
    const CYuvImage& image = window.workspace().document().sourceImage();
    EXPECT_LT(image.yPlane[image.index(2, 100)] + 40, image.yPlane[image.index(317, 100)]);
    QFile::remove(path);
}

} // namespace
