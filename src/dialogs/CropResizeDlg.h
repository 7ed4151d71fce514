#pragma once
// The crop and size panel of "Advanced...": a borderless child with the four crop edges, the
// output size in pixels or cells and its ratio. The widgets follow the panel's rules
// (workspace/CropResizePanel.h), which hold its state.

#include <QWidget>

class CropResizePanel;
class PanelControls;

class CCropResizeDlg : public QWidget {
    Q_OBJECT
public:
    CCropResizeDlg(CropResizePanel& panel, QWidget* parent);

    QWidget* control(int id) const;
    void show(int id);
    void showAll();

private:
    CropResizePanel& panel_;
    PanelControls* controls_;
};
