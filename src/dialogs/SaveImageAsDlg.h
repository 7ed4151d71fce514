#pragma once
// "Save Image As...": the kind of file to write. Commodore kinds are offered only when the work
// image can be written in them.

#include <QDialog>

class QButtonGroup;
class QRadioButton;

class CSaveImageAsDlg : public QDialog {
    Q_OBJECT
public:
    // preselection: a radio index 0..3, or -1 for none (a disabled kind is not preselected).
    CSaveImageAsDlg(bool vic2Allowed, bool vdcAllowed, int preselection, QWidget* parent = nullptr);

    // The chosen radio index 0..3, or -1 when none is ticked.
    int selection() const;
    QRadioButton* radio(int index) const;

    // Runs the dialog: the selection, or kSaveKindCancelled.
    static int choose(bool vic2Allowed, bool vdcAllowed, int preselection, QWidget* parent);

private:
    QButtonGroup* group_;
};
