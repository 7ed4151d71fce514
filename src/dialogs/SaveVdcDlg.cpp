#include "dialogs/SaveVdcDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

CSaveVdcDlg::CSaveVdcDlg(const VdcSaveChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice)
{
    setWindowTitle(QString::fromLatin1(kSaveVdcCaption));
    auto* layout = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int i = 0; i < kVdcSaveRadios; ++i) {
        // The captions break their lines the Windows way; a radio shows them as two lines.
        QString caption = QString::fromLatin1(vdcSaveRadios()[size_t(i)].caption);
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(QString::number(vdcSaveRadios()[size_t(i)].control));
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    header_ = new QCheckBox(QString::fromLatin1(kIncludeHeaderCaption), this);
    header_->setObjectName(QString::number(kIncludeHeaderControl));
    layout->addWidget(header_);
    include_ = new QCheckBox(QStringLiteral("Include CBM load address"), this);
    address_ = new QLineEdit(this);
    address_->setAccessibleName(QStringLiteral("Address"));
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(include_);
    addressRow->addWidget(address_);
    layout->addLayout(addressRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    show();
    if (QAbstractButton* checked = group_->checkedButton())
        checked->setFocus();

    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        pickVdcRadio(choice_, id);
        show();
    });
    connect(header_, &QCheckBox::toggled, this, [this](bool on) { tickVdcHeader(choice_, on); });
    connect(include_, &QCheckBox::toggled, this, [this](bool on) {
        tickVdcLoadAddress(choice_, on);
        show();
    });
    connect(address_, &QLineEdit::textChanged, this, [this](const QString& text) {
        editVdcLoadAddress(choice_, text.toStdString());
        ok_->setEnabled(choice_.okEnabled);
    });
}

// Shows the state the rules left.
void CSaveVdcDlg::show()
{
    const QSignalBlocker blockGroup(group_);
    const QSignalBlocker blockHeader(header_);
    const QSignalBlocker blockInclude(include_);
    const QSignalBlocker blockAddress(address_);
    for (int i = 0; i < kVdcSaveRadios; ++i) {
        group_->button(i)->setEnabled(choice_.enabled[size_t(i)]);
        group_->button(i)->setChecked(i == choice_.selection);
    }
    header_->setChecked(choice_.includeHeader);
    header_->setEnabled(choice_.headerEnabled);
    include_->setChecked(choice_.includeAddress);
    if (address_->text().toStdString() != choice_.addressText)
        address_->setText(QString::fromStdString(choice_.addressText));
    address_->setEnabled(choice_.addressEnabled);
    ok_->setEnabled(choice_.okEnabled);
}

QRadioButton* CSaveVdcDlg::radio(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

bool CSaveVdcDlg::edit(VdcSaveChoice& choice, QWidget* parent)
{
    CSaveVdcDlg dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}
