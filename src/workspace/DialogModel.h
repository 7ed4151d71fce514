#pragma once
// A dialog whose rules live below the widgets: its controls as a table (what each shows, and
// whether it is enabled, highlighted and visible) and the person's actions on them. The
// window's dialog mirrors the table; "run" drives and prints it by label or id.

#include <string>
#include <vector>

#include "palette/ColorSpaces.h"

enum class DialogControlKind { Edit, ReadOnlyEdit, Combo, List, Swatch, Button, CheckBox, Radio, Slider, Label, Group };

struct DialogControl {
    int id = 0;
    DialogControlKind kind = DialogControlKind::Edit;
    std::string label;   // the caption beside it, or a button's text
    std::string group;   // the group box it sits in, "" for none
    std::string text;    // an edit's text; a label's or group's caption
    std::vector<std::string> items;                  // combo items
    std::vector<std::vector<std::string>> rows;      // list rows, their columns' texts
    int selection = -1;  // combo item, list row, slider position; -1 for none
    bool checked = false;
    bool enabled = true;
    bool highlighted = false;
    bool visible = true;
    int upDown = 0;      // the id of the edit's up-down control, 0 for none
    StepRange range{0, 0};
    Rgb colour{0, 0, 0}; // a swatch's fill
};

enum class DialogEnd { Open, Ok, Cancelled };

class DialogModel {
public:
    virtual ~DialogModel() = default;

    virtual std::string caption() const = 0;
    // In ascending id order.
    virtual const std::vector<DialogControl>& controls() const = 0;
    const DialogControl* find(int id) const;
    // The control a script names: its id, its label, or "GROUP LABEL" where labels repeat; 0
    // when none.
    int controlByName(const std::string& name) const;

    // The person's actions. Each runs the control's handler once.
    virtual void typeText(int id, const std::string& text) = 0;   // the text changed
    virtual void leave(int) {}                                    // the focus left it
    virtual void step(int, int) {}                                // its up-down clicked
    virtual void slide(int, int) {}
    virtual void choose(int id, int index) = 0;   // a combo item, a list row (-1: none)
    virtual void tick(int, bool) {}
    virtual DialogEnd press(int id) = 0;          // a push button or radio; OK, Cancel end it
};

inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;
