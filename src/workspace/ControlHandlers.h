#pragma once
// What the window's controls other than buttons do: one row per control, so that a control's
// behaviour is written in one place.

#include <vector>

class Workspace;

struct ControlHandler {
    using Handler = void (*)(Workspace& ws, int id);
    int id;
    Handler onChange;   // its text changed, typed or set by the program
    Handler onLeave;    // the person left it
    Handler onChoose;   // an item was chosen (the selection is already the new one)
};

const std::vector<ControlHandler>& controlHandlers();
// The row of a control; nullptr when it has none.
const ControlHandler* findControlHandler(int id);
