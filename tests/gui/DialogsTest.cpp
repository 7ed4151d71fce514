#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "dialogs/BigViewDlg.h"
#include "dialogs/ModelDlg.h"
#include "dialogs/RasterView.h"
#include "dialogs/SaveDlg.h"
#include "image/YuvImage.h"
#include "output/SaveSettings.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/AboutDialog.h"
#include "workspace/AdvancedDialog.h"
#include "workspace/BigViewModel.h"
#include "workspace/PaletteEditModel.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/UserInterface.h"

namespace {

using guitest::whenModal;

// "Save Image As..." is its model in the plain column of the one renderer.
struct SaveImageAsWindow {
    SaveKindDialog model;
    std::unique_ptr<CModelDlg> dialog;
    SaveImageAsWindow(bool vic2Allowed, bool vdcAllowed, int preselection)
        : model(vic2Allowed, vdcAllowed, preselection), dialog(CModelDlg::make(model, nullptr))
    {
    }
    QRadioButton* radio(int kind) const { return dialog->controlAs<QRadioButton>(kSaveKindRadios[kind]); }
    int selection() const { return model.kind(); }
};

// Runs the dialog: the selection, or kSaveKindCancelled.
int chooseSaveKind(bool vic2Allowed, bool vdcAllowed, int preselection)
{
    SaveKindDialog model(vic2Allowed, vdcAllowed, preselection);
    return CModelDlg::run(model, nullptr) == DialogEnd::Ok ? model.kind() : kSaveKindCancelled;
}

QRadioButton* kindRadio(CModelDlg* d, int kind) { return d->controlAs<QRadioButton>(kSaveKindRadios[kind]); }

// Runs a save dialog on a copy of choice and hands it back on OK.
template <class Choice>
bool editSave(Choice& choice)
{
    SaveDialogModel<Choice> model(choice);
    if (CModelDlg::run(model, nullptr) != DialogEnd::Ok)
        return false;
    choice = model.choice();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Save Image As

struct SaveKindCase {
    bool vic2Allowed, vdcAllowed;
    int preselection;
    int expectedSelection;   // what the dialog starts with
};

void PrintTo(const SaveKindCase& c, std::ostream* os)
{
    *os << "vic2 " << c.vic2Allowed << " vdc " << c.vdcAllowed << " preselect " << c.preselection;
}

class SaveImageAsDialog : public testing::TestWithParam<SaveKindCase> {
protected:
    void SetUp() override { guitest::app(); }
};

TEST_P(SaveImageAsDialog, EnablesAllowedKindsAndPreselects)
{
    const SaveKindCase c = GetParam();
    SaveImageAsWindow dialog(c.vic2Allowed, c.vdcAllowed, c.preselection);
    EXPECT_TRUE(dialog.radio(0)->isEnabled());
    EXPECT_TRUE(dialog.radio(1)->isEnabled());
    EXPECT_EQ(dialog.radio(2)->isEnabled(), c.vic2Allowed);
    EXPECT_EQ(dialog.radio(3)->isEnabled(), c.vdcAllowed);
    EXPECT_EQ(dialog.selection(), c.expectedSelection);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.radio(i)->isChecked(), i == c.expectedSelection);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveImageAsDialog,
                         testing::Values(SaveKindCase{false, false, int(LayoutFamily::Colour24), int(LayoutFamily::Colour24)},
                                         SaveKindCase{false, false, int(LayoutFamily::Grey8), int(LayoutFamily::Grey8)},
                                         SaveKindCase{true, false, int(LayoutFamily::Vic2), int(LayoutFamily::Vic2)},
                                         SaveKindCase{false, true, int(LayoutFamily::Vdc), int(LayoutFamily::Vdc)},
                                         SaveKindCase{true, true, SaveKindNone, SaveKindNone},
                                         // a kind that is not allowed is never ticked
                                         SaveKindCase{false, false, int(LayoutFamily::Vdc), SaveKindNone}));

TEST(SaveImageAs, CaptionAndRadioTextsInOrder)
{
    guitest::app();
    SaveImageAsWindow dialog(true, true, 0);
    EXPECT_EQ(dialog.dialog->windowTitle(), QStringLiteral("Save Image As..."));
    EXPECT_EQ(dialog.radio(0)->text(), QStringLiteral("24-Bit Color (BMP / PPM)"));
    EXPECT_EQ(dialog.radio(1)->text(), QStringLiteral("8-Bit Gray scale (BMP / PGM)"));
    EXPECT_EQ(dialog.radio(2)->text(), QStringLiteral("VIC-II Image"));
    EXPECT_EQ(dialog.radio(3)->text(), QStringLiteral("VDC Image"));
    // One group: ticking one unticks the other.
    dialog.radio(3)->click();
    EXPECT_FALSE(dialog.radio(0)->isChecked());
    EXPECT_EQ(dialog.selection(), int(LayoutFamily::Vdc));
}

QPushButton* dialogButton(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

TEST(SaveImageAs, OkGivesTheChoiceCancelGivesCancelled)
{
    guitest::app();
    auto grey = whenModal<CModelDlg>([](CModelDlg* d) {
        kindRadio(d, 1)->click();
        dialogButton(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(chooseSaveKind(false, false, int(LayoutFamily::Colour24)), int(LayoutFamily::Grey8));

    auto cancel = whenModal<CModelDlg>([](CModelDlg* d) { dialogButton(d, QDialogButtonBox::Cancel)->click(); });
    EXPECT_EQ(chooseSaveKind(false, false, int(LayoutFamily::Colour24)), kSaveKindCancelled);

    auto none = whenModal<CModelDlg>([](CModelDlg* d) {
        EXPECT_EQ(dialogButton(d, QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        dialogButton(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(chooseSaveKind(false, false, SaveKindNone), SaveKindNone);
}

// ---------------------------------------------------------------------------------------------
// Save VIC-II

TEST(SaveVic2, ShowsTheStartAndFollowsTheRulesAsItIsUsed)
{
    guitest::app();
    // Multicolour cells without a font: Doodle, Graphic 2/4 and Font only are disabled.
    Vic2SaveDialog model(startVic2Save(SaveType::Koala, 0, 4, true, false));
    CSaveDlg dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save VIC-II..."));
    EXPECT_EQ(dialog.radio(1)->text(),
              QStringLiteral("Koala Image\n($6000 multi-color bitmap, $7f40 matrix, $8328 Color RAM)"));
    EXPECT_EQ(dialog.radio(7)->text(), QStringLiteral("Font only"));
    EXPECT_EQ(dialog.radio(8)->text(),
              QStringLiteral("FLI Image\n($3c00 Color RAM, $4000 eight matrices, $6000 multi-color bitmap)"));
    // The line-by-line layouts take cells of one pixel row.
    const bool enabled[] = {false, true, true, false, true, true, true, false, false, false, false, false};
    EXPECT_EQ(dialog.radio(11)->text(), QStringLiteral("VIC-II Characters\n($2000 font, $2800 matrix, $2c00 Color RAM)"));
    for (int i = 0; i < int(vic2SaveRadios().size()); ++i) {
        EXPECT_EQ(dialog.radio(i)->isEnabled(), enabled[i]) << i;
        EXPECT_EQ(dialog.radio(i)->isChecked(), i == 1) << i;
    }
    EXPECT_TRUE(dialog.includeAddress()->isChecked());
    EXPECT_EQ(dialog.address()->text(), QStringLiteral("$6000"));
    // A disabled radio tells what it needs; the caption's numbers follow the address typed.
    EXPECT_EQ(dialog.radio(0)->toolTip(), QStringLiteral("--format doodle needs --cell 8x8 with --colours 2"));
    EXPECT_EQ(dialog.radio(1)->toolTip(), QString());
    dialog.address()->setText(QStringLiteral("$2000"));
    EXPECT_EQ(dialog.radio(1)->text(),
              QStringLiteral("Koala Image\n($2000 multi-color bitmap, $3f40 matrix, $4328 Color RAM)"));

    dialog.radio(6)->click();
    EXPECT_EQ(dialog.address()->text(), QStringLiteral("$D800"));
    dialog.address()->setText(QStringLiteral("-5"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.address()->setText(QStringLiteral("$10000"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.address()->setText(QStringLiteral("0xc000"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(model.choice().loadAddress, 0xC000);

    dialog.includeAddress()->click();
    EXPECT_FALSE(dialog.address()->isEnabled());
    EXPECT_EQ(model.choice().loadAddress, -1);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(SaveVic2, OkHandsTheChoiceBackCancelLeavesIt)
{
    guitest::app();
    Vic2SaveChoice choice = startVic2Save(SaveType::Koala, 0, 4, true, false);
    auto ok = whenModal<CSaveDlg>([](CSaveDlg* d) {
        d->radio(4)->click();
        d->okButton()->click();
    });
    ASSERT_TRUE(editSave(choice));
    EXPECT_EQ(choice.saveType, SaveType::Vic2Bitmap);
    EXPECT_EQ(choice.loadAddress, 0x2000);

    auto cancel = whenModal<CSaveDlg>([](CSaveDlg* d) {
        d->radio(5)->click();
        dialogButton(d, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(editSave(choice));
    EXPECT_EQ(choice.saveType, SaveType::Vic2Bitmap);
}

// OK is the default button, the one the controls record of a script marks highlighted: Enter
// presses it.
TEST(SaveVic2, EnterPressesOk)
{
    guitest::app();
    Vic2SaveChoice choice = startVic2Save(SaveType::Koala, 0, 4, true, false);
    bool isDefault = false;
    auto enter = whenModal<CSaveDlg>([&](CSaveDlg* d) {
        isDefault = d->okButton()->isDefault();
        d->radio(4)->click();
        guitest::key(d, Qt::Key_Return);
    });
    ASSERT_TRUE(editSave(choice));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(choice.saveType, SaveType::Vic2Bitmap);
}

// ---------------------------------------------------------------------------------------------
// Save VDC

TEST(SaveVdc, ShowsTheStartAndFollowsTheRulesAsItIsUsed)
{
    guitest::app();
    // A font on 8 x 8 cells: only Graphic 7/9, attributes, matrix and fonts can be written.
    VdcSaveDialog model(startVdcSave(SaveType::Graphic79, 0, true, 8, 8, 40, 25, true));
    CSaveDlg dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save VDC..."));
    EXPECT_EQ(dialog.radio(1)->text(),
              QStringLiteral("Graphic 7/9 Image (BASIC 7.80)\n($1000 matrix, $1800 attributes, $2000 fonts)"));
    EXPECT_EQ(dialog.radio(5)->text(), QStringLiteral("Attributes only"));
    EXPECT_EQ(dialog.radio(5)->objectName(), QStringLiteral("1161"));
    EXPECT_EQ(dialog.includeHeader()->text(), QStringLiteral("Include Dirk Vroomen header"));
    const bool enabled[] = {false, true, false, false, false, true, true, true};
    for (int i = 0; i < int(vdcSaveRadios().size()); ++i) {
        EXPECT_EQ(dialog.radio(i)->isEnabled(), enabled[i]) << i;
        EXPECT_EQ(dialog.radio(i)->isChecked(), i == 1) << i;
    }
    EXPECT_FALSE(dialog.includeHeader()->isEnabled());
    EXPECT_EQ(dialog.address()->text(), QStringLiteral("$1000"));

    dialog.radio(5)->click();
    EXPECT_TRUE(dialog.includeHeader()->isEnabled());
    EXPECT_EQ(dialog.address()->text(), QStringLiteral("$8000"));
    dialog.includeHeader()->click();
    EXPECT_FALSE(model.choice().includeHeader);
    dialog.address()->setText(QStringLiteral("-1"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.includeAddress()->click();
    EXPECT_FALSE(dialog.address()->isEnabled());
    EXPECT_EQ(model.choice().loadAddress, -1);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(SaveVdc, OkHandsTheChoiceBackCancelLeavesIt)
{
    guitest::app();
    VdcSaveChoice choice = startVdcSave(SaveType::Graphic8, 0, true, 8, 8, 40, 25, false);
    auto ok = whenModal<CSaveDlg>([](CSaveDlg* d) {
        d->radio(3)->click();
        d->includeHeader()->click();
        d->okButton()->click();
    });
    ASSERT_TRUE(editSave(choice));
    EXPECT_EQ(choice.saveType, SaveType::VdcDynamic);
    EXPECT_EQ(choice.loadAddress, 0x0000);
    EXPECT_FALSE(vdcHeaderOnOk(choice));

    auto cancel = whenModal<CSaveDlg>([](CSaveDlg* d) {
        d->radio(4)->click();
        dialogButton(d, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(editSave(choice));
    EXPECT_EQ(choice.saveType, SaveType::VdcDynamic);
}

// Enter presses OK while it is enabled; with OK disabled it does nothing.
TEST(SaveVdc, EnterPressesOkOnlyWhileItIsEnabled)
{
    guitest::app();
    VdcSaveChoice choice = startVdcSave(SaveType::Graphic8, 0, true, 8, 8, 40, 25, false);
    bool isDefault = false, stayedOpen = false;
    auto enter = whenModal<CSaveDlg>([&](CSaveDlg* d) {
        isDefault = d->okButton()->isDefault();
        d->address()->setText(QStringLiteral("70000"));
        guitest::key(d, Qt::Key_Return);
        stayedOpen = d->isVisible();
        d->address()->setText(QStringLiteral("$c000"));
        guitest::key(d, Qt::Key_Return);
    });
    ASSERT_TRUE(editSave(choice));
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(choice.loadAddress, 0xC000);
}

// ---------------------------------------------------------------------------------------------
// Big View

// A picture with a little structure, so that a render has something to show.
void makePicture(CYuvImage& image, int w, int h)
{
    testsupport::fillImage(image, w, h, 60, 10, -10);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.yPlane[image.index(x, y)] = uint8_t((x * 255) / std::max(1, w - 1));
}

class BigView : public testing::Test {
protected:
    void SetUp() override { guitest::app(); }

    // Opens the dialog; a render failure's message is recorded and answered.
    std::unique_ptr<CBigViewDlg> open(const CYuvImage& image, float yourPixel, float outPixel)
    {
        messages.clear();
        auto answer = [this](QMessageBox* box) {
            messages.push_back(box->text());
            box->accept();
        };
        watch = guitest::whenEveryModal<QMessageBox>(answer);
        models.push_back(std::make_unique<BigViewDialog>(image, yourPixel, outPixel));
        auto dialog = std::make_unique<CBigViewDlg>(*models.back());
        return dialog;
    }

    // Whether the display rendering works for a picture (it reports 0 then).
    static bool renderingWorks(const CYuvImage& image)
    {
        Raster probe(8, 8);
        return image.RenderToBitmap(probe, image.width, image.height, 5) == 0;
    }

    std::vector<QString> messages;
    std::unique_ptr<guitest::ModalWatch> watch;
    std::vector<std::unique_ptr<BigViewDialog>> models;   // outlive their dialogs
};

TEST_F(BigView, ShowsSizesAspectAndTheFourScales)
{
    CYuvImage image;
    makePicture(image, 160, 200);
    auto dialog = open(image, 1.0f, 1.6625f);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Big View"));
    EXPECT_EQ(dialog->baseSize()->text(), QStringLiteral("160 x 200"));
    EXPECT_EQ(dialog->pixelAspect()->text(), QStringLiteral("1.663"));
    QComboBox* scale = dialog->scale();
    ASSERT_GE(scale->count(), 4);
    EXPECT_EQ(scale->itemText(0), QStringLiteral("1.00"));
    EXPECT_EQ(scale->itemText(1), QStringLiteral("1.66"));
    EXPECT_EQ(scale->itemText(2), QStringLiteral("2.00"));
    EXPECT_EQ(scale->itemText(3), QStringLiteral("3.33"));
    // Then the whole multiples of 1.66 that the screen takes; it opens on the largest of them.
    const QSize room = dialog->pictureRoom();
    const int largest = std::max(1, std::min(room.width() / 266, room.height() / 200));
    EXPECT_EQ(scale->count(), largest > 2 ? 4 + largest - 2 : 4);
    EXPECT_EQ(scale->currentIndex(), largest == 1 ? 1 : largest == 2 ? 3 : 4 + largest - 3);
    const QSize opened(int(160 * 1.6625f * float(largest)), 200 * largest);
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("%1 x %2").arg(opened.width()).arg(opened.height()));
    emit scale->activated(1);
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("266 x 200"));

    if (renderingWorks(image)) {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(dialog->picture()->image().size(), QSize(266, 200));
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QStringLiteral("Error rendering big image"));
    }

    emit scale->activated(0);
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("160 x 120"));
    emit scale->activated(3);
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("532 x 400"));
    if (renderingWorks(image)) {
        EXPECT_EQ(dialog->picture()->image().size(), QSize(532, 400));
    }
}

TEST_F(BigView, TheWindowGrowsWithThePictureButNeverBelowItsFirstSize)
{
    CYuvImage image;
    makePicture(image, 8, 8);
    auto dialog = open(image, 1.0f, 1.0f);
    const QSize first = dialog->minimumWindowSize();
    EXPECT_GE(dialog->width(), first.width());
    EXPECT_GE(dialog->height(), first.height());
    emit dialog->scale()->activated(0);
    EXPECT_GE(dialog->width(), first.width());
    EXPECT_GE(dialog->height(), first.height());
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("8 x 8"));
}

TEST_F(BigView, APictureTooLargeToMakeIsReportedAndTheOldOneStays)
{
    CYuvImage image;
    makePicture(image, 1024, 16);
    auto dialog = open(image, 1.0f, 20.0f);   // entry 1: 20480 x 16, wider than any picture made
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Error rendering big image"));
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("20480 x 16"));
    EXPECT_TRUE(dialog->picture()->image().isNull());
    emit dialog->scale()->activated(0);   // 1024 x 0: nothing to show either
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(dialog->displaySize()->text(), QStringLiteral("1024 x 0"));
    emit dialog->scale()->activated(3);   // 40960 x 32
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_TRUE(dialog->picture()->image().isNull());
}

TEST_F(BigView, AnEmptyImageOrABadPixelLeavesTheDialogBlank)
{
    CYuvImage empty;
    auto dialog = open(empty, 1.0f, 1.0f);
    EXPECT_TRUE(dialog->baseSize()->text().isEmpty());
    EXPECT_EQ(dialog->scale()->count(), 0);
    EXPECT_TRUE(dialog->displaySize()->text().isEmpty());

    CYuvImage image;
    makePicture(image, 16, 16);
    auto zero = open(image, 0.0f, 1.0f);
    EXPECT_TRUE(zero->pixelAspect()->text().isEmpty());
    EXPECT_EQ(zero->scale()->count(), 0);
    emit zero->scale()->activated(1);   // no entry: nothing happens
    EXPECT_TRUE(zero->displaySize()->text().isEmpty());
    EXPECT_TRUE(messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Every dialog through the one renderer

// A dialog of each kind, as its command opens it.
struct AnyDialog {
    const char* name;
    std::function<std::unique_ptr<DialogModel>()> make;
};

void PrintTo(const AnyDialog& d, std::ostream* os) { *os << d.name; }

CYuvImage& bigPicture()
{
    static CYuvImage image;
    if (!image.valid)
        makePicture(image, 40, 30);
    return image;
}

ChipPalettes& palettes()
{
    static ChipPalettes chips;
    return chips;
}

FakeUi& paletteUi()
{
    static FakeUi ui;
    return ui;
}

class EveryDialog : public testing::TestWithParam<AnyDialog> {
protected:
    void SetUp() override { guitest::app(); }
};

// Each control is a widget named by its id, of its kind, enabled and checked as the table says,
// and showing its text; a person's action on a widget reaches the model and the widgets follow.
TEST_P(EveryDialog, ShowsEveryControlOfItsModel)
{
    std::unique_ptr<DialogModel> model = GetParam().make();
    std::unique_ptr<CModelDlg> dialog = CModelDlg::make(*model, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), model->caption());
    for (const DialogControl& c : model->controls()) {
        SCOPED_TRACE(c.id);
        QWidget* w = dialog->control(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::number(c.id));
        EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(!w->isHidden(), c.visible);
        switch (c.kind) {
        case DialogControlKind::Edit:
        case DialogControlKind::ReadOnlyEdit:
            ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
            EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text().toStdString(), c.text);
            EXPECT_EQ(qobject_cast<QLineEdit*>(w)->isReadOnly(), c.kind == DialogControlKind::ReadOnlyEdit);
            break;
        case DialogControlKind::Combo:
            ASSERT_NE(qobject_cast<QComboBox*>(w), nullptr);
            EXPECT_EQ(qobject_cast<QComboBox*>(w)->count(), int(c.items.size()));
            EXPECT_EQ(qobject_cast<QComboBox*>(w)->currentIndex(), c.selection);
            break;
        case DialogControlKind::Button:
            ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text().toStdString(), c.label);
            break;
        case DialogControlKind::CheckBox:
        case DialogControlKind::Radio:
            ASSERT_NE(qobject_cast<QAbstractButton*>(w), nullptr);
            EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->isChecked(), c.checked);
            break;
        case DialogControlKind::Label:
            ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
            EXPECT_TRUE(qobject_cast<QLabel*>(w)->text().startsWith(QString::fromStdString(c.text)));
            break;
        default: break;
        }
    }
    // Cancel (or the close box) ends every dialog through its model.
    dialog->show();
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, EveryDialog,
    testing::Values(
        AnyDialog{"SaveImageAs", [] { return std::make_unique<SaveKindDialog>(true, false, int(LayoutFamily::Vic2)); }},
        AnyDialog{"SaveVic2",
                  [] { return std::make_unique<Vic2SaveDialog>(startVic2Save(SaveType::Koala, 0, 4, true, false)); }},
        AnyDialog{"SaveVdc",
                  [] {
                      return std::make_unique<VdcSaveDialog>(startVdcSave(SaveType::Graphic79, 0, true, 8, 8, 40, 25, true));
                  }},
        AnyDialog{"PaletteEdit",
                  [] {
                      return std::make_unique<PaletteEditModel>(palettes()[VideoChip::VIC2], "VIC-II", paletteUi());
                  }},
        AnyDialog{"Advanced", [] { return std::make_unique<AdvancedDialog>(ImportSettings{}, PanelSink{}); }},
        AnyDialog{"BigView", [] { return std::make_unique<BigViewDialog>(bigPicture(), 1.0f, 1.6625f); }},
        AnyDialog{"About", [] { return std::make_unique<AboutDialog>(); }}),
    [](const testing::TestParamInfo<AnyDialog>& info) { return std::string(info.param.name); });

// The plain column of a dialog without a layout of its own: a radio clicked in the window is the
// model's choice, and OK hands it back.
TEST(SaveImageAs, TheWindowDrivesTheModel)
{
    guitest::app();
    SaveKindDialog model(true, true, int(LayoutFamily::Colour24));
    std::unique_ptr<CModelDlg> dialog = CModelDlg::make(model, nullptr);
    dialog->controlAs<QRadioButton>(kSaveKindRadios[int(LayoutFamily::Vic2)])->click();
    EXPECT_EQ(model.kind(), int(LayoutFamily::Vic2));
    EXPECT_TRUE(dialog->controlAs<QRadioButton>(kSaveKindRadios[int(LayoutFamily::Vic2)])->isChecked());
    dialog->show();
    dialogButton(dialog.get(), QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

} // namespace
