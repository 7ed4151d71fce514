#pragma once
// A dialog whose rules live below the widgets: its controls as a table (what each shows, and
// whether it is enabled, highlighted and visible) and the person's actions on them. Every dialog
// is one: the window renders the table as widgets, "run" drives and prints it by label or id,
// tests drive it directly.

#include <string>
#include <vector>

#include "palette/ColorSpaces.h"

class Raster;

enum class DialogControlKind {
    Edit, ReadOnlyEdit, Combo, List, Swatch, Button, CheckBox, Radio, Slider, Label, Group, Picture
};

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
    bool digitsOnly = false;   // an edit that takes the digits 0-9 only
    int upDown = 0;      // the id of the edit's up-down control, 0 for none
    StepRange range{0, 0};   // an up-down's steps, a slider's positions
    Rgb colour{0, 0, 0}; // a swatch's fill
    const Raster* picture = nullptr;   // a picture's raster; nullptr for none
    std::string tooltip;   // what the control says when the pointer rests on it; "" for nothing
};

enum class DialogEnd { Open, Ok, Cancelled };

// How a script's names find a dialog's controls.
struct DialogNaming {
    bool anyCase = false;        // labels and items match in any case
    bool uniqueLabels = false;   // a label fitting more than one control is refused, not the first taken
};

class DialogModel {
public:
    virtual ~DialogModel() = default;

    virtual std::string caption() const = 0;
    // In ascending id order.
    virtual const std::vector<DialogControl>& controls() const = 0;
    const DialogControl* find(int id) const;
    // How a script's names find the controls: exact, the first fitting one by default.
    virtual DialogNaming naming() const { return {}; }
    // The arrangement a window gives the controls, by name; "" for none of its own.
    virtual const char* layout() const { return ""; }
    // The order a window places the controls in; empty for the order of their ids.
    virtual std::vector<int> placement() const { return {}; }
    // Whether the dialog asks questions of its own (a script's "answer" lines are for them).
    virtual bool asksQuestions() const { return false; }
    // What a front end without widgets tells as the dialog opens, and as it ends ("" for
    // nothing), one record each.
    virtual std::vector<std::string> openingRecords() const { return {}; }
    virtual std::string endRecord(DialogEnd end) const { return end == DialogEnd::Ok ? "OK" : "cancelled"; }
    // A front end that shows pictures asks for them before it shows the controls; one that
    // shows none never makes them.
    virtual void makePictures() {}

    // The person's actions. Each runs the control's handler once.
    virtual void typeText(int id, const std::string& text) = 0;   // the text changed
    virtual void leave(int) {}                                    // the focus left it
    virtual void step(int, int) {}                                // its up-down clicked
    virtual void slide(int, int) {}
    virtual void choose(int, int) {}   // a combo item, a list row (-1: none)
    virtual void tick(int, bool) {}
    virtual DialogEnd press(int id) = 0;          // a push button or radio; OK, Cancel end it

    // The person acts on control id (0: on none): the box that held the focus loses it first,
    // as a click elsewhere takes it.
    void moveFocus(int id);

private:
    int focus_ = 0;
};

inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;
