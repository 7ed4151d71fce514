#include "cli/ConsoleUi.h"

#include <algorithm>
#include <ostream>

#include "cli/DialogLines.h"
#include "workspace/AdvancedDialog.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/Workspace.h"

const char* answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return "ok";
    case Answer::Cancel: return "cancel";
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::Save: return "save";
    case Answer::Discard: return "discard";
    }
    return "ok";
}

bool answerByName(const std::string& name, Answer& answer)
{
    for (Answer a : {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No, Answer::Save, Answer::Discard})
        if (name == answerName(a)) {
            answer = a;
            return true;
        }
    return false;
}

namespace {

bool fits(Answer a, Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel: return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    case Buttons::SaveDiscardCancel: return a == Answer::Save || a == Answer::Discard || a == Answer::Cancel;
    }
    return false;
}

const char* buttonsName(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return "OK";
    case Buttons::OkCancel: return "OK, Cancel";
    case Buttons::YesNo: return "Yes, No";
    case Buttons::YesNoCancel: return "Yes, No, Cancel";
    case Buttons::SaveDiscardCancel: return "Save, Discard, Cancel";
    }
    return "";
}

} // namespace

ConsoleUi::ConsoleUi(std::ostream& out, std::ostream& problems, bool quiet)
    : out_(out), problems_(problems), quiet_(quiet)
{
}

void ConsoleUi::clearQueues()
{
    answers_.clear();
    dropDialogAnswers();
}

void ConsoleUi::dropDialogAnswers()
{
    files_.clear();
    saveKinds_.clear();
    importEdits_.clear();
}

std::string ConsoleUi::consoleText(const std::string& text)
{
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            s += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            s += text[i];
        }
    }
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

void ConsoleUi::line(const std::string& caption, const std::string& text)
{
    if (!quiet_)
        out_ << '[' << caption << "] " << consoleText(text) << '\n';
}

void ConsoleUi::showMessage(const std::string& text, const std::string& caption, MessageIcon icon)
{
    messages_.push_back({text, caption, icon});
    const bool problem = icon == MessageIcon::Error || icon == MessageIcon::Warning;
    if (problem) {
        errorReported_ = true;
        if (!(quiet_ && silent_))
            problems_ << '[' << caption << "] " << consoleText(text) << '\n';
        return;
    }
    line(caption, text);
}

void ConsoleUi::present(const CommandResult& result)
{
    for (const std::string& text : result.words()) {
        showMessage(text, result.captionOr(kAppTitle), result.icon);
        messages_.back().result = true;
    }
}

Answer ConsoleUi::ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon,
                      Answer defaultAnswer)
{
    Answer a = defaultAnswer;
    if (!answers_.empty()) {
        const Answer queued = answers_.front();
        answers_.pop_front();
        if (fits(queued, buttons))
            a = queued;
        else
            complaints_.push_back(std::string("the answer ") + answerName(queued) + " fits no button of \"" +
                                  caption + "\" (" + buttonsName(buttons) + "); its default " +
                                  answerName(defaultAnswer) + " was taken");
    }
    line(caption, text);
    line("Answer", answerName(a));
    return a;
}

void ConsoleUi::controlChanged(int id)
{
    if (id == ctl::QuickInfo && workspace_)
        line("Quick Info", workspace_->text(ctl::QuickInfo));
}

void ConsoleUi::beep(int frequency, int milliseconds)
{
    line("Beep", std::to_string(frequency) + " Hz " + std::to_string(milliseconds) + " ms");
}

void ConsoleUi::trace(const std::string& text) { line("Trace", text); }

bool ConsoleUi::chooseFile(const FileDialogRequest& request, std::string& path)
{
    ++fileRequests_;
    const std::string caption = request.caption.empty() ? (request.save ? "Save As" : "Open") : request.caption;
    if (files_.empty()) {
        line(caption, "cancelled: no file dialog here");
        return false;
    }
    path = files_.front();
    files_.pop_front();
    line(caption, path);
    return !path.empty();
}

void ConsoleUi::dropOwnDialogLines()
{
    std::erase_if(dialogLines_, [](const DialogLine& d) { return d.source == 0; });
}

std::vector<std::pair<int, std::string>> ConsoleUi::waitingDialogLines() const
{
    std::vector<std::pair<int, std::string>> waiting;
    for (const DialogLine& d : dialogLines_)
        if (d.source != 0)
            waiting.emplace_back(d.source, d.caption);
    return waiting;
}

DialogEnd ConsoleUi::runDialog(DialogModel& dialog)
{
    if (std::find(openedDialogs_.begin(), openedDialogs_.end(), dialog.caption()) == openedDialogs_.end())
        openedDialogs_.push_back(dialog.caption());
    // The queued edits are typed by the dialog they are for.
    if (auto* kinds = dynamic_cast<SaveKindDialog*>(&dialog))
        return runSaveKind(*kinds);
    if (auto* advanced = dynamic_cast<AdvancedDialog*>(&dialog))
        return runAdvanced(*advanced);
    // The save dialogs say nothing as they open: the script's lines for them run at once.
    if (dynamic_cast<Vic2SaveDialog*>(&dialog) || dynamic_cast<VdcSaveDialog*>(&dialog))
        return ended(dialog, runLines(dialog));
    for (const std::string& record : dialog.openingRecords())
        line(dialog.caption(), record);
    return ended(dialog, runLines(dialog));
}

DialogEnd ConsoleUi::ended(const DialogModel& dialog, DialogEnd end)
{
    const std::string record = dialog.endRecord(end);
    if (!record.empty())
        line(dialog.caption(), record);
    return end;
}

DialogEnd ConsoleUi::runSaveKind(SaveKindDialog& dialog)
{
    ++saveKindRequests_;
    if (!saveKinds_.empty()) {
        const int kind = saveKinds_.front();
        saveKinds_.pop_front();
        const auto& captions = saveKindCaptions();
        if (kind < 0 || kind >= int(captions.size()))
            return ended(dialog, DialogEnd::Cancelled);
        if (!dialog.pick(kind)) {
            complaints_.push_back("\"" + captions[size_t(kind)] +
                                  "\" is not available for this work image (chip, colours, cell size or grid)");
            line(dialog.caption(), captions[size_t(kind)] + " is disabled; cancelled");
            return DialogEnd::Cancelled;
        }
    }
    return ended(dialog, runLines(dialog));
}

DialogEnd ConsoleUi::runAdvanced(AdvancedDialog& dialog)
{
    std::vector<ImportSettingsEdit> edits;
    edits.swap(importEdits_);
    const auto edited = [&edits](ImportSettings settings) {
        for (const ImportSettingsEdit& edit : edits)
            edit(settings);
        return settings;
    };
    // The advanced verb and convert name the settings themselves: the dialog stays closed.
    if (!edits.empty() && !hasDialogLines(dialog.caption())) {
        dialog.acceptAs(edited(dialog.result()));
        return DialogEnd::Ok;
    }
    const DialogEnd end = runLines(dialog);
    if (end == DialogEnd::Ok)
        dialog.acceptAs(edited(dialog.result()));
    return ended(dialog, end);
}

bool ConsoleUi::hasDialogLines(const std::string& caption) const
{
    for (const DialogLine& d : dialogLines_)
        if (d.caption == caption)
            return true;
    return false;
}

DialogEnd ConsoleUi::runLines(DialogModel& dialog)
{
    const std::string caption = dialog.caption();
    DialogLineHooks hooks{[this, &caption](const std::string& text) { out_ << '[' << caption << "] " << text << '\n'; },
                          nullptr};
    if (dialog.asksQuestions())
        hooks.queueAnswer = [this](Answer a) { queueAnswer(a); };
    std::vector<DialogLine> mine;
    std::erase_if(dialogLines_, [&mine, &caption](DialogLine& d) {
        if (d.caption != caption)
            return false;
        mine.push_back(std::move(d));
        return true;
    });
    DialogEnd end = DialogEnd::Open;
    for (size_t i = 0; i < mine.size() && end == DialogEnd::Open; ++i) {
        std::string complaint;
        end = runDialogLine(dialog, mine[i].words, hooks, complaint);
        if (!complaint.empty())
            complaints_.push_back(complaint);
    }
    if (end == DialogEnd::Open) {
        const DialogControl* ok = dialog.find(kDialogOk);
        if (ok && !ok->enabled) {
            hooks.print("OK is disabled");
            complaints_.push_back("\"OK\" is disabled in \"" + caption + "\"");
            end = DialogEnd::Cancelled;
        } else {
            end = dialog.press(kDialogOk);
        }
    }
    return end;
}
