#include "dialogs/SaveDialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

void SaveDialogParts::addRadios(QDialog* dialog, QVBoxLayout* layout, std::span<const Vic2SaveRadio> rows)
{
    group = new QButtonGroup(dialog);
    group->setExclusive(true);
    for (int i = 0; i < int(rows.size()); ++i) {
        // The captions break their lines the Windows way; a radio shows them as two lines.
        QString caption = QString::fromLatin1(rows[size_t(i)].caption);
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        auto* button = new QRadioButton(caption, dialog);
        button->setObjectName(QString::number(rows[size_t(i)].control));
        group->addButton(button, i);
        layout->addWidget(button);
    }
}

void SaveDialogParts::addAddressRow(QDialog* dialog, QVBoxLayout* layout)
{
    includeAddress = new QCheckBox(QStringLiteral("Include CBM load address"), dialog);
    address = new QLineEdit(dialog);
    address->setAccessibleName(QStringLiteral("Address"));
    auto* row = new QHBoxLayout;
    row->addWidget(includeAddress);
    row->addWidget(address);
    layout->addLayout(row);
}

void SaveDialogParts::addButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
