#pragma once
// "Save VIC-II...": the layout of a VIC-II file and its CBM load address. The widgets follow
// the dialog's rules (workspace/Vic2SaveRules.h), which hold its state.

#include <QDialog>

#include "dialogs/SaveDialogParts.h"
#include "workspace/Vic2SaveRules.h"

class QRadioButton;

class CSaveVic2Dlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveVic2Dlg(const Vic2SaveChoice& choice, QWidget* parent = nullptr);

    const Vic2SaveChoice& choice() const { return choice_; }
    QRadioButton* radio(int index) const;
    QCheckBox* includeAddress() const { return parts_.includeAddress; }
    QLineEdit* address() const { return parts_.address; }
    QPushButton* okButton() const { return parts_.ok; }

    // Runs the dialog on a copy of choice and hands it back on OK.
    static bool edit(Vic2SaveChoice& choice, QWidget* parent);

private:
    void show();

    Vic2SaveChoice choice_;
    SaveDialogParts parts_;
};
