#pragma once
// The save dialogs as tables of controls. "Save Image As...": the kind of file, Commodore kinds
// offered only when the work image can be written in them. "Save VIC-II..." and "Save VDC...":
// OK, Cancel, the radios, the load-address box and edit, and VDC's header box over a copy of
// their choice; each action is handed to the dialog's rules (Vic2SaveRules.h, VdcSaveRules.h).

#include <string>
#include <vector>

#include "workspace/DialogModel.h"
#include "workspace/UserInterface.h"
#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"

inline constexpr const char* kSaveImageAsCaption = "Save Image As...";
// The kinds' radios, by LayoutFamily (0..3).
inline constexpr int kSaveKindRadios[] = {1143, 1144, 1145, 1146};
// The captions of the kinds, by LayoutFamily (0..3).
const std::vector<std::string>& saveKindCaptions();
// The LayoutFamily number of a caption; SaveKindNone when it names none.
int saveKindByCaption(const std::string& caption);

class SaveKindDialog final : public DialogModel {
public:
    // preselection: a LayoutFamily number, or SaveKindNone (a kind that is not allowed is not preselected).
    SaveKindDialog(bool vic2Allowed, bool vdcAllowed, int preselection);

    // The checked kind, or SaveKindNone.
    int kind() const { return selection_; }
    bool allowed(int kind) const;
    // Ticks a kind; false (nothing changes) when it is not allowed.
    bool pick(int kind);
    // What a kind that is not allowed needs, told by its radio's tooltip.
    void setNeeds(int kind, const std::string& needs);

    std::string caption() const override { return kSaveImageAsCaption; }
    const std::vector<DialogControl>& controls() const override;
    void typeText(int, const std::string&) override {}
    DialogEnd press(int id) override;
    std::string endRecord(DialogEnd end) const override;

private:
    bool vic2Allowed_;
    bool vdcAllowed_;
    int selection_ = SaveKindNone;
    std::string needs_[4];
    mutable std::vector<DialogControl> controls_;
};

template <class Choice>
class SaveDialogModel final : public DialogModel {
public:
    explicit SaveDialogModel(const Choice& start) : choice_(start) {}

    // The dialog's state; OK hands it back.
    const Choice& choice() const { return choice_; }
    Choice& choice() { return choice_; }

    std::string caption() const override;
    // Built from the choice at each call.
    const std::vector<DialogControl>& controls() const override;
    DialogNaming naming() const override { return {.anyCase = true}; }
    const char* layout() const override { return "save"; }
    // The radios as the rules list them, then the boxes.
    std::vector<int> placement() const override;
    // OK tells the layout chosen.
    std::string endRecord(DialogEnd end) const override;

    void typeText(int id, const std::string& text) override;
    void tick(int id, bool on) override;
    DialogEnd press(int id) override;

private:
    Choice choice_;
    mutable std::vector<DialogControl> controls_;
};

extern template class SaveDialogModel<Vic2SaveChoice>;
extern template class SaveDialogModel<VdcSaveChoice>;
using Vic2SaveDialog = SaveDialogModel<Vic2SaveChoice>;
using VdcSaveDialog = SaveDialogModel<VdcSaveChoice>;
