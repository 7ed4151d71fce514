#include "dialogs/SaveVdcDlg.h"

#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CSaveVdcDlg::CSaveVdcDlg(const VdcSaveChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice)
{
    setWindowTitle(QString::fromLatin1(kSaveVdcCaption));
    auto* layout = new QVBoxLayout(this);
    parts_.addRadios(this, layout, vdcSaveRadios());
    header_ = new QCheckBox(QString::fromLatin1(kIncludeHeaderCaption), this);
    header_->setObjectName(QString::number(kIncludeHeaderControl));
    layout->addWidget(header_);
    parts_.addAddressRow(this, layout);
    parts_.addButtons(this, layout);

    show();
    if (QAbstractButton* checked = parts_.group->checkedButton())
        checked->setFocus();

    connect(parts_.group, &QButtonGroup::idClicked, this, [this](int id) {
        pickVdcRadio(choice_, id);
        show();
    });
    connect(header_, &QCheckBox::toggled, this, [this](bool on) { tickVdcHeader(choice_, on); });
    connect(parts_.includeAddress, &QCheckBox::toggled, this, [this](bool on) {
        tickVdcLoadAddress(choice_, on);
        show();
    });
    connect(parts_.address, &QLineEdit::textChanged, this, [this](const QString& text) {
        editVdcLoadAddress(choice_, text.toStdString());
        parts_.ok->setEnabled(choice_.okEnabled);
    });
}

// Shows the state the rules left: the shared parts, and the header box.
void CSaveVdcDlg::show()
{
    parts_.show(choice_);
    const QSignalBlocker blockHeader(header_);
    header_->setChecked(choice_.includeHeader);
    header_->setEnabled(choice_.headerEnabled);
}

QRadioButton* CSaveVdcDlg::radio(int index) const { return qobject_cast<QRadioButton*>(parts_.group->button(index)); }

bool CSaveVdcDlg::edit(VdcSaveChoice& choice, QWidget* parent)
{
    CSaveVdcDlg dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}
