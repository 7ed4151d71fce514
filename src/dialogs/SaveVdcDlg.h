#pragma once
// "Save VDC...": the layout of a VDC file, its header and its CBM load address. The widgets follow
// the dialog's rules (workspace/VdcSaveRules.h), which hold its state.

#include <QDialog>

#include "workspace/VdcSaveRules.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSaveVdcDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveVdcDlg(const VdcSaveChoice& choice, QWidget* parent = nullptr);

    const VdcSaveChoice& choice() const { return choice_; }
    QRadioButton* radio(int index) const;
    QCheckBox* includeHeader() const { return header_; }
    QCheckBox* includeAddress() const { return include_; }
    QLineEdit* address() const { return address_; }
    QPushButton* okButton() const { return ok_; }

    // Runs the dialog on a copy of choice and hands it back on OK.
    static bool edit(VdcSaveChoice& choice, QWidget* parent);

private:
    void show();

    VdcSaveChoice choice_;
    QButtonGroup* group_;
    QCheckBox* header_;
    QCheckBox* include_;
    QLineEdit* address_;
    QPushButton* ok_;
};
