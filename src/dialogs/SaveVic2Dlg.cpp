#include "dialogs/SaveVic2Dlg.h"

#include <QRadioButton>
#include <QVBoxLayout>

CSaveVic2Dlg::CSaveVic2Dlg(const Vic2SaveChoice& choice, QWidget* parent) : QDialog(parent), choice_(choice)
{
    setWindowTitle(QString::fromLatin1(kSaveVic2Caption));
    auto* layout = new QVBoxLayout(this);
    parts_.addRadios(this, layout, vic2SaveRadios());
    parts_.addAddressRow(this, layout);
    parts_.addButtons(this, layout);

    show();
    if (QAbstractButton* checked = parts_.group->checkedButton())
        checked->setFocus();

    connect(parts_.group, &QButtonGroup::idClicked, this, [this](int id) {
        pickVic2Radio(choice_, id);
        show();
    });
    connect(parts_.includeAddress, &QCheckBox::toggled, this, [this](bool on) {
        tickVic2LoadAddress(choice_, on);
        show();
    });
    connect(parts_.address, &QLineEdit::textChanged, this, [this](const QString& text) {
        editVic2LoadAddress(choice_, text.toStdString());
        parts_.ok->setEnabled(choice_.okEnabled);
    });
}

// Shows the state the rules left.
void CSaveVic2Dlg::show() { parts_.show(choice_); }

QRadioButton* CSaveVic2Dlg::radio(int index) const { return qobject_cast<QRadioButton*>(parts_.group->button(index)); }

bool CSaveVic2Dlg::edit(Vic2SaveChoice& choice, QWidget* parent)
{
    CSaveVic2Dlg dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}
