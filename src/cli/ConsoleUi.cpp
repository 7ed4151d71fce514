#include "cli/ConsoleUi.h"

#include <ostream>

#include "cli/DialogLines.h"
#include "output/Layouts.h"
#include "workspace/AdvancedDialog.h"
#include "workspace/BigViewModel.h"
#include "workspace/PaletteEditModel.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"
#include "workspace/Workspace.h"

const std::vector<std::string>& saveKindCaptions()
{
    static const std::vector<std::string> captions = {"24-Bit Color (BMP / PPM)", "8-Bit Gray scale (BMP / PGM)",
                                                      "VIC-II Image", "VDC Image"};
    return captions;
}

int saveKindByCaption(const std::string& caption)
{
    const auto& captions = saveKindCaptions();
    for (size_t i = 0; i < captions.size(); ++i)
        if (captions[i] == caption)
            return int(i);
    return SaveKindNone;
}

const char* answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return "ok";
    case Answer::Cancel: return "cancel";
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    }
    return "ok";
}

bool answerByName(const std::string& name, Answer& answer)
{
    for (Answer a : {Answer::Ok, Answer::Cancel, Answer::Yes, Answer::No})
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
    }
    return "";
}

const char* kSaveImageAs = "Save Image As...";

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
    vic2Edits_.clear();
    vdcEdits_.clear();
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

int ConsoleUi::chooseSaveKind(bool vic2Allowed, bool vdcAllowed, int preselection)
{
    ++saveKindRequests_;
    int kind = preselection;   // what OK takes when nothing was asked for
    if (!saveKinds_.empty()) {
        kind = saveKinds_.front();
        saveKinds_.pop_front();
    }
    const auto& captions = saveKindCaptions();
    if (kind < 0 || kind >= int(captions.size())) {
        line(kSaveImageAs, "cancelled");
        return kSaveKindCancelled;
    }
    if ((kind == int(LayoutFamily::Vic2) && !vic2Allowed) || (kind == int(LayoutFamily::Vdc) && !vdcAllowed)) {
        complaints_.push_back("\"" + captions[size_t(kind)] +
                              "\" is not available for this work image (chip, colours, cell size or grid)");
        line(kSaveImageAs, captions[size_t(kind)] + " is disabled; cancelled");
        return kSaveKindCancelled;
    }
    line(kSaveImageAs, captions[size_t(kind)]);
    return kind;
}

void ConsoleUi::showBigView(const CYuvImage& image, float yourPixel, float outPixel)
{
    const BigViewModel m = makeBigViewModel(image.valid ? image.width : 0, image.valid ? image.height : 0,
                                            yourPixel, outPixel);
    if (!m.usable) {
        line("Big View", "blank: no picture, or a pixel value not above 0");
        return;
    }
    line("Big View", "Base Size " + m.baseSizeText());
    line("Big View", "Pixel Aspect " + m.aspectText());
    for (int i = 0; i < BigViewModel::kEntryCount; ++i)
        line("Big View", "Scale " + m.labelText(i) + ": Display Size " + m.displaySizeText(i) +
                             (i == BigViewModel::kDefaultEntry ? " (chosen)" : ""));
}

bool ConsoleUi::editImportSettings(ImportSettings& settings)
{
    // The advanced verb and convert name the settings themselves: the dialog stays closed.
    if (!importEdits_.empty() && !hasDialogLines(kAdvancedCaption)) {
        for (const ImportSettingsEdit& edit : importEdits_)
            edit(settings);
        importEdits_.clear();
        return true;
    }
    PanelSink sink;
    sink.beep = [this](int frequency, int milliseconds) { beep(frequency, milliseconds); };
    AdvancedDialog dialog(settings, sink);
    if (runDialog(dialog, false) != DialogEnd::Ok) {
        importEdits_.clear();
        line(kAdvancedCaption, "cancelled");
        return false;
    }
    settings = dialog.ok();
    for (const ImportSettingsEdit& edit : importEdits_)
        edit(settings);
    importEdits_.clear();
    line(kAdvancedCaption, "OK");
    return true;
}

bool ConsoleUi::hasDialogLines(const char* caption) const
{
    for (const DialogLine& d : dialogLines_)
        if (d.caption == caption)
            return true;
    return false;
}

template <class Choice, class Edit>
bool ConsoleUi::runSaveDialog(Choice& choice, std::vector<Edit>& queued, std::string (*label)(int))
{
    SaveDialogModel<Choice> dialog(choice);
    std::vector<Edit> edits;
    edits.swap(queued);
    for (const Edit& edit : edits)
        if (!edit(choice)) {
            line(dialog.caption(), "cancelled");
            return false;
        }
    if (runDialog(dialog, false) != DialogEnd::Ok) {
        line(dialog.caption(), "cancelled");
        return false;
    }
    line(dialog.caption(), label(choice.selection));
    return true;
}

bool ConsoleUi::editVic2Save(Vic2SaveChoice& choice) { return runSaveDialog(choice, vic2Edits_, vic2RadioLabel); }

bool ConsoleUi::editVdcSave(VdcSaveChoice& choice) { return runSaveDialog(choice, vdcEdits_, vdcRadioLabel); }

DialogEnd ConsoleUi::runDialog(DialogModel& dialog, bool asksQuestions)
{
    const std::string caption = dialog.caption();
    DialogLineHooks hooks{[this, &caption](const std::string& text) { out_ << '[' << caption << "] " << text << '\n'; },
                          nullptr};
    if (asksQuestions)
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

bool ConsoleUi::editPalette(PaletteEditModel& model)
{
    const bool ok = runDialog(model, true) == DialogEnd::Ok;
    line(model.caption(), ok ? "OK" : "cancelled");
    return ok;
}

void ConsoleUi::showAbout() { line("About Pictavorn", kVersionText); }
