#pragma once
// "Save VIC-II...": the layout of a VIC-II file and its CBM load address. The widgets follow
// the dialog's rules (workspace/Vic2SaveRules.h), which hold its state.

#include <QDialog>

#include "workspace/Vic2SaveRules.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSaveVic2Dlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveVic2Dlg(const Vic2SaveChoice& choice, QWidget* parent = nullptr);

    const Vic2SaveChoice& choice() const { return choice_; }
    QRadioButton* radio(int index) const;
    QCheckBox* includeAddress() const { return include_; }
    QLineEdit* address() const { return address_; }
    QPushButton* okButton() const { return ok_; }

    // Runs the dialog on a copy of choice and hands it back on OK.
    static bool edit(Vic2SaveChoice& choice, QWidget* parent);

private:
    void show();

    Vic2SaveChoice choice_;
    QButtonGroup* group_;
    QCheckBox* include_;
    QLineEdit* address_;
    QPushButton* ok_;
};
