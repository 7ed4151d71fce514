#pragma once
// The "About Pictavorn" box: the program's icon, its version line and OK.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return version_; }
    QLabel* iconLabel() const { return icon_; }

private:
    QLabel* icon_;
    QLabel* version_;
};
