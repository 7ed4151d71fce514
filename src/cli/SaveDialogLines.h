#pragma once
// The lines a script queues for "Save VIC-II..." and "Save VDC..." (dialog CAPTION LINE), run
// on the dialog's state after it has started.

#include <functional>
#include <string>
#include <vector>

#include "cli/DialogLines.h"

struct Vic2SaveChoice;
struct VdcSaveChoice;

// Runs one line (its words: "press" "Koala Image"). print receives each record without its
// "[CAPTION] " tag; a refused line sets complaint and cancels the dialog.
DialogEnd runSaveDialogLine(Vic2SaveChoice& choice, const std::vector<std::string>& words,
                            const std::function<void(const std::string&)>& print, std::string& complaint);
DialogEnd runSaveDialogLine(VdcSaveChoice& choice, const std::vector<std::string>& words,
                            const std::function<void(const std::string&)>& print, std::string& complaint);
