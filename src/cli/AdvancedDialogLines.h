#pragma once
// The lines a script queues for "Advanced..." (dialog "Dialog" LINE), run on the dialog's
// panels once they have opened.

#include <string>
#include <vector>

#include "cli/DialogLines.h"

class AdvancedDialog;

// The dialog as the lines use it: which box holds the focus, so that acting on another
// control first takes the focus from it, as a click would.
class AdvancedDialogScript {
public:
    explicit AdvancedDialogScript(AdvancedDialog& dialog) : dialog_(dialog) {}

    DialogEnd run(const std::vector<std::string>& words, const DialogPrint& print, std::string& complaint);

private:
    void focusOn(int id);

    AdvancedDialog& dialog_;
    int focus_ = 0;
};
