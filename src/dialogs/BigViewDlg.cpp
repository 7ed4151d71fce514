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
    // The picture opens as large as the screen takes it at a whole factor.
    const QSize room = pictureRoom();
    bigView_.openInRoom(room.width(), room.height());
    start();
    afterAction();   // the picture of the entry it opens on
}

QLineEdit* CBigViewDlg::baseSize() const { return controlAs<QLineEdit>(bigview::BaseSize); }
QLineEdit* CBigViewDlg::pixelAspect() const { return controlAs<QLineEdit>(bigview::PixelAspect); }
QLineEdit* CBigViewDlg::displaySize() const { return controlAs<QLineEdit>(bigview::DisplaySize); }
QComboBox* CBigViewDlg::scale() const { return controlAs<QComboBox>(bigview::Scale); }
CRasterView* CBigViewDlg::picture() const { return controlAs<CRasterView>(bigview::Picture); }

QSize CBigViewDlg::windowRoom() const
{
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    const QRect avail = screen->availableGeometry();
    return {std::max(minSize_.width(), avail.width() - 32), std::max(minSize_.height(), avail.height() - 64)};
}

QSize CBigViewDlg::pictureRoom() const
{
    const QSize window = windowRoom();
    if (!window.isValid())
        return QSize();
    layout()->activate();
    const QPoint corner = scroll_->pos();
    // What bigViewWindowSize adds around the picture.
    return {window.width() - corner.x() - 14, window.height() - corner.y() - 30};
}

void CBigViewDlg::afterAction()
{
    int w, h;
    if (!bigView_.displaySize(w, h))
        return;
    layout()->activate();
    const QPoint corner = scroll_->pos();
    int width, height;
    bigViewWindowSize(corner.x(), corner.y(), w, h, minSize_.width(), minSize_.height(), width, height);
    // A picture larger than the screen scrolls instead of pushing the window off it.
    if (const QSize room = windowRoom(); room.isValid()) {
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    resize(width, height);
    if (bigView_.renderFailed()) {
        QMessageBox::warning(this, QString::fromUtf8(kAppTitle), QStringLiteral("Error rendering big image"),
                             QMessageBox::Ok);
        return;
    }
    picture()->setFixedSize(w, h);
}
