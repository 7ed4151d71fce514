#include "dialogs/BigViewDlg.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>

#include "dialogs/RasterView.h"
#include "workspace/BigViewModel.h"
#include "workspace/UserInterface.h"

CBigViewDlg::CBigViewDlg(BigViewDialog& model, QWidget* parent)
    : CModelDlg(model, ButtonRow::Box, parent), bigView_(model)
{
    setSizeGripEnabled(true);
    for (int id : {bigview::BaseSize, bigview::PixelAspect, bigview::DisplaySize}) {
        QWidget* edit = control(id);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000 x 00000")) + 12);
    }
    scale()->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(picture());
    scroll_->setMinimumSize(160, 100);

    auto* grid = new QGridLayout(this);
    int column = 0;
    for (int id : {bigview::BaseSize, bigview::PixelAspect, bigview::Scale, bigview::DisplaySize}) {
        grid->addWidget(labelFor(id), 0, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(control(id), 0, column + 1);
        column += 2;
    }
    grid->setColumnStretch(8, 1);
    grid->addWidget(scroll_, 1, 0, 1, 9);
    grid->setRowStretch(1, 1);

    grid->activate();
    minSize_ = sizeHint().expandedTo(minimumSizeHint());
    resize(minSize_);
    start();
    afterAction();   // the picture of the entry it opens on
}

QLineEdit* CBigViewDlg::baseSize() const { return controlAs<QLineEdit>(bigview::BaseSize); }
QLineEdit* CBigViewDlg::pixelAspect() const { return controlAs<QLineEdit>(bigview::PixelAspect); }
QLineEdit* CBigViewDlg::displaySize() const { return controlAs<QLineEdit>(bigview::DisplaySize); }
QComboBox* CBigViewDlg::scale() const { return controlAs<QComboBox>(bigview::Scale); }
CRasterView* CBigViewDlg::picture() const { return controlAs<CRasterView>(bigview::Picture); }

void CBigViewDlg::afterAction()
{
    int w, h;
    if (!bigView_.model().displaySize(bigView_.entry(), w, h))
        return;
    layout()->activate();
    const QPoint corner = scroll_->pos();
    int width, height;
    bigViewWindowSize(corner.x(), corner.y(), w, h, minSize_.width(), minSize_.height(), width, height);
    // A picture larger than the screen scrolls instead of pushing the window off it.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        width = std::min(width, std::max(minSize_.width(), avail.width() - 32));
        height = std::min(height, std::max(minSize_.height(), avail.height() - 64));
    }
    resize(width, height);
    if (bigView_.renderFailed()) {
        QMessageBox::warning(this, QString::fromUtf8(kAppTitle), QStringLiteral("Error rendering big image"),
                             QMessageBox::Ok);
        return;
    }
    picture()->setFixedSize(w, h);
}
