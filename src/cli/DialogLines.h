#pragma once
// What every dialog's script lines share (dialog CAPTION LINE): how a line leaves the dialog,
// and the printer of its records.

#include <functional>
#include <string>
#include <vector>

enum class DialogEnd { Open, Ok, Cancelled };

// Receives each record of a line without its "[CAPTION] " tag.
using DialogPrint = std::function<void(const std::string&)>;
// Runs one line (its words: "press" "OK"); a refused line sets complaint and cancels.
using DialogLineRunner =
    std::function<DialogEnd(const std::vector<std::string>& words, const DialogPrint& print, std::string& complaint)>;
