#pragma once
// The records "controls" prints for a dialog a script drives, the same for every dialog.

#include <string>

struct ControlRecord {
    int id = 0;
    bool enabled = true;
    bool isDefault = false;   // the dialog's default push button
    bool visible = true;
    std::string text;         // as print shows it, a button's label
};

// "[Control] ID EHV TEXT". H is 1 for the control a press of Enter would activate: the default
// button, as long as it is enabled.
std::string controlLine(const ControlRecord& control);
