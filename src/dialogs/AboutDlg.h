#pragma once
// The "About Pictavorn" box: the program's icon beside its version line, a line on what it does,
// its licence and the Qt version it runs on, and OK.

#include "dialogs/ModelDlg.h"

class QLabel;

class CAboutDlg : public CModelDlg {
    Q_OBJECT
public:
    explicit CAboutDlg(DialogModel& model, QWidget* parent = nullptr);

    QLabel* versionLabel() const;
    QLabel* aboutLabel() const;
    QLabel* iconLabel() const { return icon_; }

protected:
    // The line on the program ends with the Qt version it runs on.
    QString textOf(const DialogControl& c) const override;

private:
    QLabel* icon_;
};
