#pragma once
// The "About Pictavorn" box as a table of controls: the program's version line, a line on what
// it does and its licence, and OK. A window adds the program's icon and what it runs on.

#include <string>
#include <vector>

#include "workspace/DialogModel.h"

inline constexpr const char* kAboutCaption = "About Pictavorn";
namespace aboutctl {
enum Id : int { Version = 1002, About = 1003 };
}

class AboutDialog final : public DialogModel {
public:
    AboutDialog();

    std::string caption() const override { return kAboutCaption; }
    const std::vector<DialogControl>& controls() const override { return controls_; }
    const char* layout() const override { return "about"; }
    // A console tells the version line, however the box ends.
    std::string endRecord(DialogEnd) const override;
    void typeText(int, const std::string&) override {}
    DialogEnd press(int id) override { return id == kDialogOk ? DialogEnd::Ok : DialogEnd::Cancelled; }

private:
    std::vector<DialogControl> controls_;
};
