// The palette editor's widgets, driven as the person drives them from the window's "Edit..."
// button: the list, typed boxes and their highlight, the offer, Apply, OK and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QMouseEvent>
#include <QTreeWidget>

#include "GuiTestSupport.h"
#include "app/MainDlg.h"
#include "dialogs/PaletteEditDlg.h"
#include "workspace/PaletteEditModel.h"
#include "workspace/Workspace.h"

namespace {

using guitest::whenModal;

class PaletteEditWindow : public testing::Test {
protected:
    void SetUp() override
    {
        guitest::app();
        window = std::make_unique<CMainDlg>(MonitorInfo{510, 287, 1920, 1080});
        QComboBox* chip = window->controlAs<QComboBox>(ctl::Chip);
        chip->setCurrentIndex(int(VideoChip::VIC2));
        emit chip->activated(int(VideoChip::VIC2));
        ASSERT_EQ(ws().document().currentChipId(), VideoChip::VIC2);
    }
    void TearDown() override { window.reset(); }
    Workspace& ws() { return window->workspace(); }
    ChipColor colour(int i) { return ws().document().currentChip().colours[i]; }
    // Presses "Edit..." and runs act on the dialog once it is up.
    void edit(std::function<void(CPaletteEditDlg*)> act)
    {
        auto ran = whenModal<CPaletteEditDlg>(std::move(act));
        ASSERT_TRUE(window->controlAs<QPushButton>(ctl::EditPalette)->isEnabled());
        window->controlAs<QPushButton>(ctl::EditPalette)->click();
        EXPECT_TRUE(ran->ran());
    }
    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        guitest::type(box, text);
    }
    static void pick(CPaletteEditDlg* d, int row)
    {
        auto* list = d->controlAs<QTreeWidget>(paledit::List);
        list->setCurrentItem(list->topLevelItem(row));
    }
    std::unique_ptr<CMainDlg> window;
};

TEST_F(PaletteEditWindow, TypedValuesAreHighlightedAndCancelPutsTheColoursBack)
{
    const ChipColor one = colour(1);
    std::vector<uint8_t> tableBefore(ws().document().currentChip().table,
                                     ws().document().currentChip().table + kNearestTableSize);
    edit([&](CPaletteEditDlg* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit VIC-II Palette (16 colors)"));
        auto* list = d->controlAs<QTreeWidget>(paledit::List);
        EXPECT_EQ(list->topLevelItemCount(), 16);
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Chip#"));
        EXPECT_FALSE(d->control(paledit::Swatch)->isVisible());
        pick(d, 1);
        EXPECT_TRUE(d->control(paledit::Swatch)->isVisible());
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::R)->text(), QStringLiteral("255"));
        auto* y = d->controlAs<QLineEdit>(paledit::Y);
        typeInto(y, QStringLiteral("300"));
        EXPECT_TRUE(y->styleSheet().contains(QStringLiteral("255,192,192")));
        EXPECT_FALSE(d->controlAs<QPushButton>(paledit::Ok)->isEnabled());
        EXPECT_FALSE(d->controlAs<QPushButton>(paledit::Apply)->isEnabled());
        typeInto(y, QStringLiteral("200"));
        EXPECT_TRUE(y->styleSheet().isEmpty());
        EXPECT_EQ(y->text(), QStringLiteral("200"));   // its own box is not rewritten
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::YhchY)->text(), QStringLiteral("200"));
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::R)->text(), QStringLiteral("200"));
        d->controlAs<QPushButton>(paledit::Apply)->click();
        EXPECT_EQ(int(colour(1).y), 200);
        EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("200"));
        d->controlAs<QPushButton>(paledit::Cancel)->click();
    });
    EXPECT_EQ(int(colour(1).y), int(one.y));
    EXPECT_EQ(std::vector<uint8_t>(ws().document().currentChip().table,
                                   ws().document().currentChip().table + kNearestTableSize),
              tableBefore);
}

TEST_F(PaletteEditWindow, ChangingTheRowAsksAndOkKeepsTheAnswer)
{
    QString question;
    edit([&](CPaletteEditDlg* d) {
        pick(d, 1);
        typeInto(d->controlAs<QLineEdit>(paledit::Y), QStringLiteral("250"));
        auto answer = whenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        pick(d, 3);
        EXPECT_TRUE(answer->ran());
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::Y)->text(), QString::number(colour(3).y));
        d->controlAs<QComboBox>(paledit::HueModeCombo)->setCurrentIndex(1);
        emit d->controlAs<QComboBox>(paledit::HueModeCombo)->activated(1);
        EXPECT_EQ(d->controlAs<QGroupBox>(paledit::HsvGroup)->title(), QStringLiteral("HCV"));
        d->controlAs<QPushButton>(paledit::Ok)->click();
    });
    EXPECT_EQ(question, QStringLiteral("Save changes to color# 1 ?"));
    EXPECT_EQ(int(colour(1).y), 250);
}

// The boxes the program writes start no conversion of their own: Y, Pb, Pr typed stay as typed
// although the RGB shown for them would read back as Y 123.
TEST_F(PaletteEditWindow, ProgramWritesStartNoConversion)
{
    edit([&](CPaletteEditDlg* d) {
        pick(d, 5);
        typeInto(d->controlAs<QLineEdit>(paledit::Y), QStringLiteral("124"));
        typeInto(d->controlAs<QLineEdit>(paledit::Pb), QStringLiteral("-42"));
        typeInto(d->controlAs<QLineEdit>(paledit::Pr), QStringLiteral("54"));
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::R)->text(), QStringLiteral("199"));
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::HsvH)->text(), QStringLiteral("20"));
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::Y)->text(), QStringLiteral("124"));
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::YhchY)->text(), QStringLiteral("124"));
        d->controlAs<QPushButton>(paledit::Apply)->click();
        d->controlAs<QPushButton>(paledit::Ok)->click();
    });
    EXPECT_EQ(int(colour(5).y), 124);
    EXPECT_EQ(int(colour(5).u), -42);
    EXPECT_EQ(int(colour(5).v), 54);
}

TEST_F(PaletteEditWindow, AClickBelowTheRowsDeselects)
{
    edit([&](CPaletteEditDlg* d) {
        d->resize(d->sizeHint());
        pick(d, 4);
        EXPECT_TRUE(d->control(paledit::Swatch)->isVisible());
        EXPECT_FALSE(d->controlAs<QLineEdit>(paledit::Grayness)->text().isEmpty());
        auto* list = d->controlAs<QTreeWidget>(paledit::List);
        const QPoint below(5, list->viewport()->height() - 2);
        ASSERT_EQ(list->itemAt(below), nullptr);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(below), list->viewport()->mapToGlobal(QPointF(below)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        EXPECT_FALSE(d->control(paledit::Swatch)->isVisible());
        EXPECT_TRUE(d->controlAs<QLineEdit>(paledit::Grayness)->text().isEmpty());
        EXPECT_EQ(d->controlAs<QLineEdit>(paledit::Y)->text(), QString::number(colour(4).y));
        d->controlAs<QPushButton>(paledit::Cancel)->click();
    });
}

TEST_F(PaletteEditWindow, EscapeClosesLikeCancel)
{
    edit([&](CPaletteEditDlg* d) {
        pick(d, 2);
        typeInto(d->controlAs<QLineEdit>(paledit::Y), QStringLiteral("10"));
        d->controlAs<QPushButton>(paledit::Apply)->click();
        guitest::key(d, Qt::Key_Escape);
    });
    EXPECT_EQ(int(colour(2).y), 80);
}

}  // namespace
