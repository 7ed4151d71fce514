#pragma once
// "Save VIC-II..." and "Save VDC..." as tables of controls over their choice: OK, Cancel, the
// radios, the load-address box and edit, and VDC's header box. Each action is handed to the
// dialog's rules (Vic2SaveRules.h, VdcSaveRules.h).

#include <string>
#include <vector>

#include "workspace/DialogModel.h"
#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"

template <class Choice>
class SaveDialogModel final : public DialogModel {
public:
    explicit SaveDialogModel(Choice& choice) : choice_(choice) {}

    std::string caption() const override;
    // Built from the choice at each call.
    const std::vector<DialogControl>& controls() const override;
    DialogNaming naming() const override { return {.anyCase = true}; }

    void typeText(int id, const std::string& text) override;
    void tick(int id, bool on) override;
    DialogEnd press(int id) override;

private:
    Choice& choice_;
    mutable std::vector<DialogControl> controls_;
};

extern template class SaveDialogModel<Vic2SaveChoice>;
extern template class SaveDialogModel<VdcSaveChoice>;
using Vic2SaveDialog = SaveDialogModel<Vic2SaveChoice>;
using VdcSaveDialog = SaveDialogModel<VdcSaveChoice>;
