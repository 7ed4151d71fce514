#pragma once
// "Save VIC-II..." and "Save VDC...": the layout radios one below the other, VDC's header box,
// the CBM load-address box with its edit beside it, and OK / Cancel. The model holds the state
// (workspace/SaveDialogModel.h).

#include "dialogs/ModelDlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSaveDlg : public CModelDlg {
    Q_OBJECT
public:
    explicit CSaveDlg(DialogModel& model, QWidget* parent = nullptr);

    // The radio of a layout, in the order shown.
    QRadioButton* radio(int index) const;
    QCheckBox* includeHeader() const;   // nullptr in "Save VIC-II..."
    QCheckBox* includeAddress() const;
    QLineEdit* address() const;
    QPushButton* okButton() const;
};
