#pragma once
// The workspace's user interface on a console: messages and Quick Info become lines of text,
// questions and dialogs take answers queued by the script (or their defaults).

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "cli/DialogLines.h"
#include "image/ImportSettings.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/UserInterface.h"

class AdvancedDialog;
class Workspace;

// "yes", "no", "ok", "cancel".
const char* answerName(Answer answer);
bool answerByName(const std::string& name, Answer& answer);

class ConsoleUi : public UserInterface {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
        bool result = false;   // a command's result: its caller takes the status from it
    };

    // What the person would see goes to out, except messages with an error or warning icon,
    // which go to problems (which may be out itself). Quiet prints only those.
    ConsoleUi(std::ostream& out, std::ostream& problems, bool quiet = false);
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Whether quiet keeps back the problems too (a caller that reports them its own way).
    void setSilent(bool silent) { silent_ = silent; }
    // Without views (convert), the workspace renders none.
    void setShowsViews(bool shows) { showsViews_ = shows; }

    // The workspace whose controls Quick Info is read from.
    void attach(const Workspace* workspace) { workspace_ = workspace; }

    void queueAnswer(Answer answer) { answers_.push_back(answer); }
    void queueFile(const std::string& path) { files_.push_back(path); }
    void queueSaveKind(int kind) { saveKinds_.push_back(kind); }
    // What "Advanced..." does to the copy of the import settings it is handed, in place of the
    // person's edits in the dialog. They act on what the dialog's OK hands back when a script
    // queued lines for it; alone, the dialog is not opened.
    using ImportSettingsEdit = std::function<void(ImportSettings&)>;
    void queueImportSettingsEdit(ImportSettingsEdit edit) { importEdits_.push_back(std::move(edit)); }
    // A script's line for the next dialog with this caption (its words: "press" "Koala Image").
    // source: the script's line number, for telling a line that no dialog took; 0 for a line
    // the runner queues itself, which goes before the script's own lines for that dialog and
    // is dropped with dropOwnDialogLines.
    void queueDialogLine(const std::string& caption, std::vector<std::string> words, int source = 1)
    {
        if (source == 0)
            dialogLines_.insert(dialogLines_.begin(), {caption, std::move(words), 0});
        else
            dialogLines_.push_back({caption, std::move(words), source});
    }
    void dropOwnDialogLines();
    // The script's lines still waiting for their dialog: its line number and the caption.
    std::vector<std::pair<int, std::string>> waitingDialogLines() const;
    // The captions of the dialogs opened so far.
    const std::vector<std::string>& openedDialogs() const { return openedDialogs_; }
    void clearQueues();
    // Drops file names and save kinds that the last command left unused.
    void dropDialogAnswers();

    // True once a message with an error or warning icon was shown.
    bool errorReported() const { return errorReported_; }
    // Every message shown, in order.
    const std::vector<Message>& messages() const { return messages_; }
    // How often the file and "Save Image As..." dialogs were asked for.
    int fileRequests() const { return fileRequests_; }
    int saveKindRequests() const { return saveKindRequests_; }
    // Things a script asked for that could not be done (an answer that fits no button, a
    // disabled save kind); the caller reports them with the script's line and clears them.
    std::vector<std::string>& complaints() { return complaints_; }

    // Prints a text of the workspace on the console: "\r\n" becomes a line break, trailing
    // line breaks are dropped.
    static std::string consoleText(const std::string& text);

    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
    // "[Caption] text", as a message of the same words would be shown.
    void present(const CommandResult& result) override;
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon icon,
               Answer defaultAnswer) override;
    void controlChanged(int id) override;
    void showView(ViewId, const Raster&) override {}
    bool showsViews() const override { return showsViews_; }
    void clusterListChanged() override {}
    void setClusterWindowVisible(bool) override {}
    // The report is printed from the window state when a script asks for it.
    void setClusterReport(const std::string&, const std::string&) override {}
    void beep(int frequency, int milliseconds) override;
    void trace(const std::string& line) override;
    bool progress(int, int) override { return true; }
    bool chooseFile(const FileDialogRequest& request, std::string& path) override;
    // Prints what the dialog tells as it opens, runs the script's lines queued for its caption
    // in order until one closes it (used up, the dialog closes with OK), then prints how it
    // ended. Its "answer" lines are queued for the questions it asks, else dropped. The kind
    // chooser, the save dialogs and "Advanced..." take their queued edits first.
    DialogEnd runDialog(DialogModel& dialog) override;

private:
    struct DialogLine {
        std::string caption;
        std::vector<std::string> words;
        int source = 1;
    };
    void line(const std::string& caption, const std::string& text);
    bool hasDialogLines(const std::string& caption) const;
    // The script's lines for the dialog's caption, then OK while it is still open.
    DialogEnd runLines(DialogModel& dialog);
    // Prints the end record of a dialog that ended so.
    DialogEnd ended(const DialogModel& dialog, DialogEnd end);
    DialogEnd runSaveKind(SaveKindDialog& dialog);
    DialogEnd runAdvanced(AdvancedDialog& dialog);

    std::ostream& out_;
    std::ostream& problems_;
    bool quiet_;
    bool silent_ = false;
    bool showsViews_ = true;
    const Workspace* workspace_ = nullptr;
    std::deque<Answer> answers_;
    std::deque<std::string> files_;
    std::deque<int> saveKinds_;
    std::vector<ImportSettingsEdit> importEdits_;
    std::vector<DialogLine> dialogLines_;   // kept until their dialog opens
    std::vector<Message> messages_;
    std::vector<std::string> complaints_;
    std::vector<std::string> openedDialogs_;
    bool errorReported_ = false;
    int fileRequests_ = 0;
    int saveKindRequests_ = 0;
};
