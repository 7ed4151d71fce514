#pragma once
// The "About Pictavorn" box: the program's icon, its version line, a line on what it does, its
// licence and the Qt version it runs on, and OK.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return version_; }
    QLabel* aboutLabel() const { return about_; }
    QLabel* iconLabel() const { return icon_; }

private:
    QLabel* icon_;
    QLabel* version_;
    QLabel* about_;
};
