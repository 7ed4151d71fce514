#pragma once
// The modeless "Cluster Analysis Data" window: one text that describes the cluster last shown.
// It has no commands; it is shown without taking the focus.

#include <QDialog>

class QLabel;

class CClusterInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CClusterInfoDlg(QWidget* parent = nullptr);

    // The caption and the report ("\r\n" line ends are accepted).
    void setReport(const QString& caption, const QString& text);
    QString reportText() const;

private:
    QLabel* text_;
};
