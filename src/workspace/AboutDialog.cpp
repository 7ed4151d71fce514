#include "workspace/AboutDialog.h"

#include "workspace/UserInterface.h"
#include "workspace/Workspace.h"

AboutDialog::AboutDialog()
{
    const auto add = [this](int id, DialogControlKind kind, const std::string& text) {
        DialogControl& c = controls_.emplace_back();
        c.id = id;
        c.kind = kind;
        c.label = kind == DialogControlKind::Button ? text : std::string();
        c.text = text;
    };
    add(kDialogOk, DialogControlKind::Button, "OK");
    controls_.back().highlighted = true;
    add(aboutctl::Version, DialogControlKind::Label, kVersionText);
    add(aboutctl::About, DialogControlKind::Label, std::string(kPurposeText) + ' ' + kLicenceText);
}

std::string AboutDialog::endRecord(DialogEnd) const { return kVersionText; }

// The window's "About Pictavorn..." opens the box.
void Workspace::about()
{
    AboutDialog dialog;
    ui_.runDialog(dialog);
}
