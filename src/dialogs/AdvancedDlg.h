#pragma once
// "Advanced..." (caption "Dialog"): the colour-filter panel and the crop panel side by side,
// with OK and Cancel. The model holds the state (workspace/AdvancedDialog.h).

#include "dialogs/ModelDlg.h"

class AdvancedDialog;

class CAdvancedDlg : public CModelDlg {
    Q_OBJECT
public:
    explicit CAdvancedDlg(DialogModel& model, QWidget* parent = nullptr);

    // The borderless children that hold the panels' controls.
    QWidget* filterPanel() const { return filter_; }
    QWidget* cropPanel() const { return crop_; }

private:
    QWidget* arrangeFilter();
    QWidget* arrangeCrop();

    QWidget* filter_;
    QWidget* crop_;
};
