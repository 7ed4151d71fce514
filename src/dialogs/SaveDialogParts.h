#pragma once
// What the two Commodore save dialogs share: the layout radios, the CBM load-address row and
// OK / Cancel, and showing the state their rules leave in them.

#include <span>
#include <string>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "workspace/Vic2SaveRules.h"

class QDialog;
class QVBoxLayout;

struct SaveDialogParts {
    QButtonGroup* group = nullptr;
    QCheckBox* includeAddress = nullptr;
    QLineEdit* address = nullptr;
    QPushButton* ok = nullptr;

    // The radios of rows, one per layout, into layout.
    void addRadios(QDialog* dialog, QVBoxLayout* layout, std::span<const Vic2SaveRadio> rows);
    // The "Include CBM load address" box with the "Address" edit beside it.
    void addAddressRow(QDialog* dialog, QVBoxLayout* layout);
    // OK and Cancel, ending the dialog; the layout takes its fixed size.
    void addButtons(QDialog* dialog, QVBoxLayout* layout);

    // Shows what both dialogs' rules hold (the selection, the radios allowed, the address box);
    // the caller blocks the signals of any widget of its own it updates too.
    template <class Choice>
    void show(const Choice& choice)
    {
        const QSignalBlocker blockGroup(group);
        const QSignalBlocker blockInclude(includeAddress);
        const QSignalBlocker blockAddress(address);
        for (int i = 0; i < int(choice.enabled.size()); ++i) {
            group->button(i)->setEnabled(choice.enabled[size_t(i)]);
            group->button(i)->setChecked(i == choice.selection);
        }
        includeAddress->setChecked(choice.includeAddress);
        if (address->text().toStdString() != choice.addressText)
            address->setText(QString::fromStdString(choice.addressText));
        address->setEnabled(choice.addressEnabled);
        ok->setEnabled(choice.okEnabled);
    }
};
