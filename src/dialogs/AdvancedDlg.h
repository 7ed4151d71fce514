#pragma once
// "Advanced..." (caption "Dialog"): the colour-filter panel and the crop panel side by side
// over a copy of the import settings, with OK and Cancel. The panels' rules hold the state
// (workspace/AdvancedDialog.h); OK reads both back into one record.

#include <functional>
#include <memory>

#include <QDialog>

#include "image/ImportSettings.h"

class AdvancedDialog;
class CColorFilterDlg;
class CCropResizeDlg;
class QPushButton;

class CAdvancedDlg : public QDialog {
    Q_OBJECT
public:
    using Beep = std::function<void(int frequency, int milliseconds)>;
    CAdvancedDlg(const ImportSettings& settings, Beep beep, QWidget* parent = nullptr);
    ~CAdvancedDlg() override;

    // Any control of the dialog by its id (OK 1, Cancel 2, the panels' boxes, sliders, combo).
    QWidget* control(int id) const;
    CColorFilterDlg* filterPanel() const { return filter_; }
    CCropResizeDlg* cropPanel() const { return crop_; }
    const AdvancedDialog& model() const { return *model_; }
    // The record OK handed back.
    const ImportSettings& result() const { return result_; }

    // Runs the dialog on a copy of settings and hands the record back on OK.
    static bool edit(ImportSettings& settings, Beep beep, QWidget* parent);

public slots:
    void accept() override;

private:
    std::unique_ptr<AdvancedDialog> model_;
    CColorFilterDlg* filter_ = nullptr;
    CCropResizeDlg* crop_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ImportSettings result_;
};
