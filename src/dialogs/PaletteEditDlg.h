#pragma once
// "Edit VIC-II Palette (16 colors)": the layout of the palette editor. Every rule lives in
// PaletteEditModel; the colour list, swatch and weights on the left, the colour spaces' groups
// in two columns on the right.

#include "dialogs/ModelDlg.h"

class QGridLayout;

class CPaletteEditDlg : public CModelDlg {
    Q_OBJECT
public:
    explicit CPaletteEditDlg(DialogModel& model, QWidget* parent = nullptr);

private:
    // An edit with its label and, where it has one, its up-down, as a row of layout.
    void addEdit(QGridLayout* layout, int id);
};
