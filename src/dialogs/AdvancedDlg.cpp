#include "dialogs/AdvancedDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/ColorFilterDlg.h"
#include "dialogs/CropResizeDlg.h"
#include "workspace/AdvancedDialog.h"

CAdvancedDlg::CAdvancedDlg(const ImportSettings& settings, Beep beep, QWidget* parent)
    : QDialog(parent), result_(settings)
{
    setWindowTitle(QString::fromLatin1(kAdvancedCaption));
    PanelSink sink;
    sink.beep = std::move(beep);
    // The panels open before their widgets exist; the widgets then show what they hold.
    sink.changed = [this](int id) {
        if (!filter_ || !crop_)
            return;
        if (id >= cropctl::Left)
            crop_->show(id);
        else
            filter_->show(id);
    };
    model_ = std::make_unique<AdvancedDialog>(settings, sink);

    // The anchor the filter panel covers; the panels sit side by side in the tab order.
    auto* anchor = new QLabel(QStringLiteral("Dummy"), this);
    anchor->setObjectName(QString::number(advctl::Anchor));
    anchor->hide();
    filter_ = new CColorFilterDlg(model_->filter(), this);
    crop_ = new CCropResizeDlg(model_->crop(), this);
    auto* panels = new QHBoxLayout;
    panels->addWidget(filter_, 0, Qt::AlignTop);
    panels->addSpacing(12);
    panels->addWidget(crop_, 0, Qt::AlignTop);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("OK"));
    ok_->setObjectName(QString::number(advctl::Ok));
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setObjectName(QString::number(advctl::Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The panels go while their rules still exist: hiding a window takes the focus from its box,
// and a box that loses the focus tells its panel.
CAdvancedDlg::~CAdvancedDlg()
{
    hide();
    delete filter_;
    filter_ = nullptr;
    delete crop_;
    crop_ = nullptr;
}

QWidget* CAdvancedDlg::control(int id) const
{
    if (id == advctl::Ok)
        return ok_;
    if (id == advctl::Cancel)
        return cancel_;
    if (QWidget* w = filter_->control(id))
        return w;
    return crop_->control(id);
}

void CAdvancedDlg::accept()
{
    result_ = model_->ok();
    QDialog::accept();
}

bool CAdvancedDlg::edit(ImportSettings& settings, Beep beep, QWidget* parent)
{
    CAdvancedDlg dialog(settings, std::move(beep), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.result();
    return true;
}
