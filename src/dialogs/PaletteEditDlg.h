#pragma once
// "Edit VIC-II Palette (16 colors)": the widgets of the palette editor. Every rule lives in
// PaletteEditModel; the dialog forwards the person's actions to it and shows its controls.

#include <map>

#include <QDialog>

#include "workspace/PaletteEditModel.h"

class QGridLayout;

class CPaletteEditDlg : public QDialog {
    Q_OBJECT
public:
    CPaletteEditDlg(PaletteEditModel& model, QWidget* parent = nullptr);

    // The widget of a control id (an edit, combo, list, button, swatch, label or group box).
    QWidget* control(int id) const;
    template <class T> T* controlAs(int id) const { return qobject_cast<T*>(control(id)); }

    // Runs the dialog on the model; true when it ended with OK.
    static bool edit(PaletteEditModel& model, QWidget* parent);

protected:
    void reject() override;
    // A click on the empty part of the colour list deselects.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeControl(const DialogControl& c);
    void addEdit(QGridLayout* layout, int id);
    // Mirrors the model's controls, the program's writes starting no handler.
    void show();
    void showList(const DialogControl& c);
    void ended(DialogEnd end);

    PaletteEditModel& model_;
    std::map<int, QWidget*> widgets_;
    std::vector<std::vector<std::string>> shownRows_;
    bool showing_ = false;
};
