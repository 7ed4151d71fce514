#include "dialogs/BigViewDlg.h"

#include <algorithm>
#include <new>

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>

#include "app/RasterImage.h"
#include "app/RasterView.h"
#include "image/YuvImage.h"
#include "workspace/UserInterface.h"

namespace {

QLineEdit* readOnlyBox(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    const QFontMetrics fm(edit->font());
    edit->setFixedWidth(fm.horizontalAdvance(QStringLiteral("00000 x 00000")) + 12);
    return edit;
}

} // namespace

CBigViewDlg::CBigViewDlg(const CYuvImage& image, float yourPixel, float outPixel, QWidget* parent)
    : QDialog(parent), image_(image)
{
    setWindowTitle(QStringLiteral("Big View"));
    setSizeGripEnabled(true);

    baseSize_ = readOnlyBox(this);
    pixelAspect_ = readOnlyBox(this);
    displaySize_ = readOnlyBox(this);
    scale_ = new QComboBox(this);
    scale_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    picture_ = new CRasterView;
    picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(picture_);
    scroll_->setMinimumSize(160, 100);

    auto* grid = new QGridLayout(this);
    auto addLabelled = [&](const char* text, QWidget* w, int column) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(w);
        grid->addWidget(label, 0, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, 0, column + 1);
    };
    addLabelled("Base Size", baseSize_, 0);
    addLabelled("Pixel Aspect", pixelAspect_, 2);
    addLabelled("Scale", scale_, 4);
    addLabelled("Display Size", displaySize_, 6);
    grid->setColumnStretch(8, 1);
    grid->addWidget(scroll_, 1, 0, 1, 9);
    grid->setRowStretch(1, 1);

    connect(scale_, &QComboBox::activated, this, &CBigViewDlg::chooseScale);

    grid->activate();
    minSize_ = sizeHint().expandedTo(minimumSizeHint());
    resize(minSize_);

    model_ = makeBigViewModel(image.valid ? image.width : 0, image.valid ? image.height : 0, yourPixel, outPixel);
    if (!model_.usable)
        return;   // an empty image or a pixel value not above 0 leaves the window blank
    baseSize_->setText(QString::fromStdString(model_.baseSizeText()));
    pixelAspect_->setText(QString::fromStdString(model_.aspectText()));
    for (int i = 0; i < BigViewModel::kEntryCount; ++i)
        scale_->addItem(QString::fromStdString(model_.labelText(i)));
    scale_->setCurrentIndex(BigViewModel::kDefaultEntry);
    chooseScale(BigViewModel::kDefaultEntry);
}

void CBigViewDlg::chooseScale(int entry)
{
    int w, h;
    if (!image_.valid || !model_.displaySize(entry, w, h))
        return;
    displaySize_->setText(QString::fromStdString(model_.displaySizeText(entry)));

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

    // The previous picture stays when the new one cannot be made or rendered.
    bool made = false;
    if (BigViewModel::renderable(w, h)) {
        try {
            made = bitmap_.create(w, h, 32);
        } catch (const std::bad_alloc&) {
            bitmap_ = Raster();
        }
    }
    if (!made || image_.RenderToBitmap(bitmap_, image_.width, image_.height, 5) != 0) {
        QMessageBox::warning(this, QString::fromUtf8(kAppTitle), QStringLiteral("Error rendering big image"),
                             QMessageBox::Ok);
        return;
    }
    picture_->setImage(rasterToImage(bitmap_));
    picture_->setFixedSize(w, h);
}
