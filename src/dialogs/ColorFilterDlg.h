#pragma once
// The colour-filter panel of "Advanced...": a borderless child with the luma, chroma and hue
// boxes and sliders. The widgets follow the panel's rules (workspace/ColorFilterPanel.h),
// which hold its state.

#include <QWidget>

class ColorFilterPanel;
class PanelControls;

class CColorFilterDlg : public QWidget {
    Q_OBJECT
public:
    CColorFilterDlg(ColorFilterPanel& panel, QWidget* parent);

    // A box or slider by its id; nullptr for none of the panel's.
    QWidget* control(int id) const;
    // Shows what the rules hold for a control.
    void show(int id);
    void showAll();

private:
    ColorFilterPanel& panel_;
    PanelControls* controls_;
};
