#include "dialogs/SaveImageAsDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "output/Layouts.h"
#include "workspace/UserInterface.h"

CSaveImageAsDlg::CSaveImageAsDlg(bool vic2Allowed, bool vdcAllowed, int preselection, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Save Image As..."));

    auto* box = new QGroupBox(QStringLiteral("Kind of file"), this);
    auto* boxLayout = new QVBoxLayout(box);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    const char* texts[] = {"24-Bit Color (BMP / PPM)", "8-Bit Gray scale (BMP / PGM)", "VIC-II Image", "VDC Image"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[i]), box);
        group_->addButton(button, i);
        boxLayout->addWidget(button);
    }
    group_->button(int(LayoutFamily::Vic2))->setEnabled(vic2Allowed);
    group_->button(int(LayoutFamily::Vdc))->setEnabled(vdcAllowed);
    if (preselection >= 0 && preselection < 4 && group_->button(preselection)->isEnabled())
        group_->button(preselection)->setChecked(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (QAbstractButton* checked = group_->checkedButton())
        checked->setFocus();
}

int CSaveImageAsDlg::selection() const
{
    const int id = group_->checkedId();
    return id >= 0 && id < 4 ? id : SaveKindNone;
}

QRadioButton* CSaveImageAsDlg::radio(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int CSaveImageAsDlg::choose(bool vic2Allowed, bool vdcAllowed, int preselection, QWidget* parent)
{
    CSaveImageAsDlg dialog(vic2Allowed, vdcAllowed, preselection, parent);
    if (dialog.exec() != QDialog::Accepted)
        return kSaveKindCancelled;
    return dialog.selection();
}
