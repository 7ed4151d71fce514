#pragma once
// A script's queued lines (dialog CAPTION LINE): the one runner for every dialog, whose
// controls are a table (workspace/DialogModel.h): set, type, slide, choose, press, tick,
// answer, print, controls.

#include <functional>
#include <string>
#include <vector>

#include "workspace/DialogModel.h"
#include "workspace/UserInterface.h"

struct DialogLineHooks {
    std::function<void(const std::string&)> print;   // one record, without its "[CAPTION] " tag
    // "answer": for the next question asked; none for a dialog that asks no questions, which
    // drops it.
    std::function<void(Answer)> queueAnswer;
};

// Runs one line (its words: "set" "Y" "200"). A line on a disabled or unknown control, or one
// the control refuses, prints so, sets complaint and cancels the dialog. Acting on a control
// first takes the focus from the box that had it; set leaves the box afterwards.
DialogEnd runDialogLine(DialogModel& dialog, const std::vector<std::string>& words, const DialogLineHooks& hooks,
                        std::string& complaint);

// What print and controls show of a control: an edit's text, a combo's item, a list's row,
// a slider's position, on/off, a button's enabled/disabled.
std::string dialogControlValue(const DialogControl& c);
