/*
 * Applies one script line to the choices held in a Vic2SaveChoice, prints what the line shows, and
 * tells the caller whether the dialog stays open or how it ended. The verbs controls and answer
 * are served first; for the others the named control is resolved to an id, matched against the
 * verb, then printed, refused if disabled, or acted on. Nothing is remembered here between lines:
 * what lasts is in the choice passed in.
 */
#include "cli/Vic2DialogLines.h"

#include <cstdlib>

#include "workspace/Vic2SaveRules.h"

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

// The control a script names by its label or its id; 0 when none.
int controlId(const std::string& name)
{
    if (const int radio = vic2RadioByLabel(name); radio >= 0)
        return vic2SaveRadios()[size_t(radio)].control;
    if (name == "Include CBM load address")
        return kIncludeLoadAddressControl;
    if (name == "Address")
        return kLoadAddressControl;
    if (name == "OK")
        return kOk;
    if (name == "Cancel")
        return kCancel;
    char* end = nullptr;
    const long id = std::strtol(name.c_str(), &end, 10);
    // The number must fill the whole name, so 12x gives 0, as does an empty name.
    if (name.empty() || *end)
        return 0;
    // A number counts only if the dialog has that control; the radios are tried next.
    if (id == kOk || id == kCancel || id == kIncludeLoadAddressControl || id == kLoadAddressControl)
        return int(id);
    for (const Vic2SaveRadio& r : vic2SaveRadios())
        if (r.control == id)
            return int(id);
    return 0;
}

// Index of a radio in vic2SaveRadios(), which also indexes enabled and is compared with selection
// in Vic2SaveChoice; -1 for a control that is no radio.
int radioOfControl(int id)
{
    for (int i = 0; i < kVic2SaveRadios; ++i)
        if (vic2SaveRadios()[size_t(i)].control == id)
            return i;
    return -1;
}

// Cancel and the load address box have no flag of their own: they give radio -1 and count as
// enabled.
bool enabled(const Vic2SaveChoice& c, int id)
{
    if (id == kOk)
        return c.okEnabled;
    if (id == kLoadAddressControl)
        return c.addressEnabled;
    const int radio = radioOfControl(id);
    return radio < 0 || c.enabled[size_t(radio)];
}

// What print shows of a control: a radio's or the box's on/off, the edit's text, a button's
// enabled/disabled.
std::string value(const Vic2SaveChoice& c, int id)
{
    if (id == kOk || id == kCancel)
        return enabled(c, id) ? "enabled" : "disabled";
    if (id == kLoadAddressControl)
        return c.addressText;
    if (id == kIncludeLoadAddressControl)
        return c.includeAddress ? "on" : "off";
    return radioOfControl(id) == c.selection ? "on" : "off";
}

} // namespace

// words must hold at least the verb. Both refusals set complaint and end the dialog as Cancelled;
// pressing Cancel returns the same value but leaves complaint alone, so complaint tells the two
// apart.
DialogEnd runVic2DialogLine(Vic2SaveChoice& c, const std::vector<std::string>& words,
                            const std::function<void(const std::string&)>& print, std::string& complaint)
{
    const std::string& verb = words[0];
    if (verb == "controls") {
        print("[Caption] " + std::string(kSaveVic2Caption));
        std::vector<int> ids = {kOk, kCancel};
        for (int id = 1147; id <= kLoadAddressControl; ++id)
            if (radioOfControl(id) >= 0 || id == kIncludeLoadAddressControl || id == kLoadAddressControl)
                ids.push_back(id);
        for (int id : ids) {
            const std::string text = id == kOk ? "OK" : id == kCancel ? "Cancel" : value(c, id);
            // An enabled OK button gives "[Control] 1 101 OK": the id, the enabled digit joined to
            // a fixed 01, then the text.
            print("[Control] " + std::to_string(id) + ' ' + (enabled(c, id) ? '1' : '0') + "01 " + text);
        }
        return DialogEnd::Open;
    }
    if (verb == "answer")   // the dialog asks no questions
        return DialogEnd::Open;
    const std::string& name = words.size() > 1 ? words[1] : std::string();
    const int id = controlId(name);
    // Pairs each verb with the controls it can act on. A verb that is not listed here is reported
    // as an unknown control too.
    const bool known = id != 0 && (verb == "print" || (verb == "press" && (id <= kCancel || radioOfControl(id) >= 0)) ||
                                   (verb == "tick" && id == kIncludeLoadAddressControl) ||
                                   ((verb == "set" || verb == "type") && id == kLoadAddressControl));
    if (!known) {
        print("unknown control " + name);
        complaint = "unknown control \"" + name + "\" for " + verb + " in \"" + kSaveVic2Caption + "\"";
        return DialogEnd::Cancelled;
    }
    // Handled before the enabled test, so a disabled control can still be read. OK and Cancel get
    // no suffix because their value already says enabled or disabled.
    if (verb == "print") {
        const bool box = id > kCancel;
        print(name + ": " + value(c, id) + (box && !enabled(c, id) ? " (disabled)" : ""));
        return DialogEnd::Open;
    }
    if (!enabled(c, id)) {
        print(name + " is disabled");
        complaint = "\"" + name + "\" is disabled in \"" + kSaveVic2Caption + "\"";
        return DialogEnd::Cancelled;
    }
    if (verb == "press") {
        if (id == kOk)
            return DialogEnd::Ok;
        if (id == kCancel)
            return DialogEnd::Cancelled;
        pickVic2Radio(c, radioOfControl(id));
    } else if (verb == "tick") {
        // Anything but "on", a missing word included, unticks the box.
        tickVic2LoadAddress(c, words.size() > 2 && words[2] == "on");
    } else {
        editVic2LoadAddress(c, words.size() > 2 ? words[2] : std::string());
    }
    return DialogEnd::Open;
}
