#pragma once
// "Save VDC...": the layout of a VDC file, its header and its CBM load address. The widgets follow
// the dialog's rules (workspace/VdcSaveRules.h), which hold its state.

#include <QDialog>

#include "dialogs/SaveDialogParts.h"
#include "workspace/VdcSaveRules.h"

class QRadioButton;

class CSaveVdcDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveVdcDlg(const VdcSaveChoice& choice, QWidget* parent = nullptr);

    const VdcSaveChoice& choice() const { return choice_; }
    QRadioButton* radio(int index) const;
    QCheckBox* includeHeader() const { return header_; }
    QCheckBox* includeAddress() const { return parts_.includeAddress; }
    QLineEdit* address() const { return parts_.address; }
    QPushButton* okButton() const { return parts_.ok; }

    // Runs the dialog on a copy of choice and hands it back on OK.
    static bool edit(VdcSaveChoice& choice, QWidget* parent);

private:
    void show();

    VdcSaveChoice choice_;
    SaveDialogParts parts_;
    QCheckBox* header_;
};
