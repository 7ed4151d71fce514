#pragma once
// The one renderer of dialog models: a widget for every control of the model's table, each
// person's action handed to the model and the widgets mirroring the table after it, OK and
// Cancel ending the dialog as the model says. A dialog's own look is a layout over these
// widgets (a subclass that places them); without one they stand in a column.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "workspace/DialogModel.h"

class CUpDown;
class QButtonGroup;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTreeWidget;

class CModelDlg : public QDialog {
    Q_OBJECT
public:
    // OK and Cancel in a button box at the foot, or placed by the layout like any button.
    enum class ButtonRow { Box, Free };

    // The widgets of every control, not yet placed; arrangeColumn() or a layout places them.
    explicit CModelDlg(DialogModel& model, ButtonRow buttons = ButtonRow::Box, QWidget* parent = nullptr);
    ~CModelDlg() override;

    // The dialog of a model in the layout it names, not yet shown.
    static std::unique_ptr<CModelDlg> make(DialogModel& model, QWidget* parent);
    // Runs it modally; what the model said when it ended.
    static DialogEnd run(DialogModel& model, QWidget* parent);

    DialogModel& model() const { return model_; }
    // The widget of a control id; nullptr for none.
    QWidget* control(int id) const;
    template <class T> T* controlAs(int id) const { return qobject_cast<T*>(control(id)); }
    // The up-down beside an edit that has one; nullptr for none.
    CUpDown* upDownOf(int id) const;
    QDialogButtonBox* buttonBox() const { return buttonBox_; }

public slots:
    // Enter on the default button and the close box go through the model's OK and Cancel.
    void accept() override;
    void reject() override;

protected:
    // The controls in the model's placement, one below the other: those of a group in its
    // group box, an edit or combo with its label to the left, the button box at the foot.
    void arrangeColumn();
    // A label showing a control's label, naming the control for the keyboard.
    QLabel* labelFor(int id);
    // A control with its label to the left (and its up-down to the right) at row of grid.
    void addLabelled(QGridLayout* grid, int row, int column, int id, QWidget* label = nullptr,
                     Qt::Alignment labelAlignment = Qt::AlignRight);
    // Shows the model's controls and gives the focus to the checked radio; a layout calls it
    // once its widgets are placed.
    void start();
    // What a label or group box shows of its control's text.
    virtual QString textOf(const DialogControl& c) const;
    // After every action, once the widgets show the table again.
    virtual void afterAction() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeControl(const DialogControl& c);
    QWidget* makeEdit(const DialogControl& c);
    QWidget* makeList(const DialogControl& c);
    // Runs a person's action on the model, then shows the table and ends the dialog when asked.
    void act(const std::function<DialogEnd()>& action);
    // Mirrors the model's controls, the program's writes starting no handler.
    void refresh();
    void showControl(const DialogControl& c, QWidget* w);
    void showList(const DialogControl& c, QTreeWidget* list);
    void ended(DialogEnd end);

    DialogModel& model_;
    std::map<int, QWidget*> widgets_;
    std::map<int, CUpDown*> upDowns_;
    QDialogButtonBox* buttonBox_ = nullptr;
    QButtonGroup* radios_ = nullptr;
    std::map<int, std::vector<std::vector<std::string>>> shownRows_;
    bool showing_ = false;
    bool closing_ = false;
};
