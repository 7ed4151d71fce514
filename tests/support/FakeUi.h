#pragma once
// A user interface for workspace tests: records what the workspace says and answers its
// questions and dialogs from queues (a question with no queued answer takes its default).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "image/ImportSettings.h"
#include "image/Raster.h"
#include "workspace/AboutDialog.h"
#include "workspace/AdvancedDialog.h"
#include "workspace/BigViewModel.h"
#include "workspace/Command.h"
#include "workspace/PaletteEditModel.h"
#include "workspace/SaveDialogModel.h"
#include "workspace/UserInterface.h"

struct FakeUi : UserInterface {
    struct Message {
        std::string text, caption;
        MessageIcon icon;
    };
    struct Question {
        std::string text, caption;
        Buttons buttons;
        Answer answer;
    };

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::deque<Answer> answers;
    std::vector<int> changed;
    std::vector<ViewId> viewsShown;
    Raster lastSourceView, lastWorkView;
    int clusterListChanges = 0;
    bool clusterWindowVisible = false;
    std::string clusterCaption, clusterText;   // the cluster window's last report
    int beeps = 0;
    std::vector<std::string> traces;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::string> fileAnswers;   // an empty string cancels
    std::deque<int> saveKinds;             // answers of "Save Image As..."
    struct SaveKindRequest {
        bool vic2Allowed, vdcAllowed;
        int preselection;
    };
    std::vector<SaveKindRequest> saveKindRequests;
    // "Save VIC-II...": each opening is kept as it started; the queued edit runs on it and
    // says OK (true) or Cancel. Without one the dialog is cancelled.
    std::vector<Vic2SaveChoice> vic2Starts;
    std::deque<std::function<bool(Vic2SaveChoice&)>> vic2Edits;
    std::vector<VdcSaveChoice> vdcStarts;   // "Save VDC...", the same way
    std::deque<std::function<bool(VdcSaveChoice&)>> vdcEdits;
    // What "Edit..." does with the palette editor, in order; without one it is cancelled.
    std::deque<std::function<bool(PaletteEditModel&)>> paletteActions;
    int paletteEdits = 0;
    int bigViews = 0;
    int abouts = 0;

    void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) override
    {
        messages.push_back({text, caption, icon});
    }
    // As the window presents a result: its words in a message box.
    void present(const CommandResult& result) override
    {
        for (const std::string& text : result.words())
            showMessage(text, result.captionOr(kAppTitle), result.icon);
    }
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon,
               Answer defaultAnswer) override
    {
        Answer a = defaultAnswer;
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
        }
        questions.push_back({text, caption, buttons, a});
        return a;
    }
    void controlChanged(int id) override { changed.push_back(id); }
    void showView(ViewId view, const Raster& raster) override
    {
        viewsShown.push_back(view);
        (view == ViewId::Source ? lastSourceView : lastWorkView) = raster;
    }
    bool views = true;   // false: a front end without views
    bool showsViews() const override { return views; }
    void clusterListChanged() override { ++clusterListChanges; }
    void setClusterWindowVisible(bool visible) override { clusterWindowVisible = visible; }
    void setClusterReport(const std::string& caption, const std::string& text) override
    {
        clusterCaption = caption;
        clusterText = text;
    }
    void beep(int, int) override { ++beeps; }
    void trace(const std::string& line) override { traces.push_back(line); }
    // Progress reports (counted, not kept: a command's allocations are measured through this);
    // the one numbered stopAt (from 1) asks the command to stop.
    int progressReports = 0;
    int lastDone = 0, lastTotal = 0;
    int stopAt = 0;
    bool progress(int done, int total) override
    {
        lastDone = done;
        lastTotal = total;
        return ++progressReports != stopAt;
    }
    bool chooseFile(const FileDialogRequest& request, std::string& path) override
    {
        fileRequests.push_back(request);
        if (fileAnswers.empty())
            return false;
        path = fileAnswers.front();
        fileAnswers.pop_front();
        return !path.empty();
    }
    // Every dialog is answered by the queue of its kind.
    DialogEnd runDialog(DialogModel& dialog) override
    {
        const auto end = [](bool ok) { return ok ? DialogEnd::Ok : DialogEnd::Cancelled; };
        if (auto* d = dynamic_cast<SaveKindDialog*>(&dialog)) {
            const int k = chooseSaveKind(d->allowed(int(LayoutFamily::Vic2)), d->allowed(int(LayoutFamily::Vdc)), d->kind());
            return end(k >= 0 && d->pick(k));
        }
        if (auto* d = dynamic_cast<Vic2SaveDialog*>(&dialog))
            return end(editVic2Save(d->choice()));
        if (auto* d = dynamic_cast<VdcSaveDialog*>(&dialog))
            return end(editVdcSave(d->choice()));
        if (auto* d = dynamic_cast<PaletteEditModel*>(&dialog))
            return end(editPalette(*d));
        if (auto* d = dynamic_cast<AdvancedDialog*>(&dialog)) {
            ImportSettings settings = d->result();
            const bool ok = editImportSettings(settings);
            d->acceptAs(settings);
            return end(ok);
        }
        if (dynamic_cast<BigViewDialog*>(&dialog))
            ++bigViews;
        else if (dynamic_cast<AboutDialog*>(&dialog))
            ++abouts;
        return DialogEnd::Ok;
    }
    virtual int chooseSaveKind(bool vic2Allowed, bool vdcAllowed, int preselection)
    {
        saveKindRequests.push_back({vic2Allowed, vdcAllowed, preselection});
        if (saveKinds.empty())
            return kSaveKindCancelled;
        const int k = saveKinds.front();
        saveKinds.pop_front();
        return k;
    }
    virtual bool editVic2Save(Vic2SaveChoice& choice)
    {
        vic2Starts.push_back(choice);
        if (vic2Edits.empty())
            return false;
        auto edit = std::move(vic2Edits.front());
        vic2Edits.pop_front();
        return edit(choice);
    }
    virtual bool editVdcSave(VdcSaveChoice& choice)
    {
        vdcStarts.push_back(choice);
        if (vdcEdits.empty())
            return false;
        auto edit = std::move(vdcEdits.front());
        vdcEdits.pop_front();
        return edit(choice);
    }
    virtual bool editPalette(PaletteEditModel& model)
    {
        ++paletteEdits;
        if (paletteActions.empty())
            return false;
        auto act = std::move(paletteActions.front());
        paletteActions.pop_front();
        return act(model);
    }
    virtual bool editImportSettings(ImportSettings&) { return false; }

    // The text of the last message, or "" when none.
    std::string lastMessage() const { return messages.empty() ? std::string() : messages.back().text; }
};
