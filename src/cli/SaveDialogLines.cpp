/*
 * Runs one queued script line against the state of a save dialog, without a window. Both public
 * overloads enter the same template, runLine, and a small traits struct supplies what differs
 * between the VIC-II and the VDC dialog: caption, radios, rule functions and header box. A line's
 * control name is first turned into a control id, then checked against the verb and the control's
 * enabled state, and only then passed to the rule functions that change the choice. The returned
 * DialogEnd tells the caller whether the dialog stays open, and a cancel caused by a refused line
 * also fills the complaint.
 */
#include "cli/SaveDialogLines.h"

#include <cstdlib>
#include <span>

#include "cli/DialogRecords.h"
#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"

namespace {

// The two buttons must keep the lowest ids: runLine takes id <= kCancel to mean a button once 0,
// the unknown control, is ruled out.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// What the lines need of each dialog: its caption, radios and rules, its header box (VDC) and
// the button Enter presses.
struct Vic2Dialog {
    static constexpr const char* caption = kSaveVic2Caption;
    // 0 stands for a dialog without a header box. It is also the id of an unknown control, so the
    // templates test headerControl before they compare an id with it.
    static constexpr int headerControl = 0;
    static constexpr int defaultButton = kOk;
    static std::span<const Vic2SaveRadio> radios() { return vic2SaveRadios(); }
    static void pick(Vic2SaveChoice& c, int radio) { pickVic2Radio(c, radio); }
    static void tick(Vic2SaveChoice& c, bool on) { tickVic2LoadAddress(c, on); }
    static void edit(Vic2SaveChoice& c, const std::string& text) { editVic2LoadAddress(c, text); }
    // The three header functions exist because the shared templates name them for both dialogs;
    // with headerControl 0 they are not reached.
    static bool headerEnabled(const Vic2SaveChoice&) { return false; }
    static bool header(const Vic2SaveChoice&) { return false; }
    static void tickHeader(Vic2SaveChoice&, bool) {}
};

struct VdcDialog {
    static constexpr const char* caption = kSaveVdcCaption;
    static constexpr int headerControl = kIncludeHeaderControl;
    static constexpr int defaultButton = kOk;
    static std::span<const Vic2SaveRadio> radios() { return vdcSaveRadios(); }
    static void pick(VdcSaveChoice& c, int radio) { pickVdcRadio(c, radio); }
    static void tick(VdcSaveChoice& c, bool on) { tickVdcLoadAddress(c, on); }
    static void edit(VdcSaveChoice& c, const std::string& text) { editVdcLoadAddress(c, text); }
    static bool headerEnabled(const VdcSaveChoice& c) { return c.headerEnabled; }
    static bool header(const VdcSaveChoice& c) { return c.includeHeader; }
    static void tickHeader(VdcSaveChoice& c, bool on) { tickVdcHeader(c, on); }
};

// The control a script names by its label or its id; 0 when none.
template <class D>
int controlId(const std::string& name)
{
    // Radio labels are tried before the fixed names, and a number comes last.
    if (const int radio = saveRadioByLabel(D::radios(), name); radio >= 0)
        return D::radios()[size_t(radio)].control;
    if (D::headerControl && name == kIncludeHeaderCaption)
        return D::headerControl;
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
    // The whole name must be a number: "12x" stops at the x and gives 0. An empty name also leaves
    // end at the terminator, hence the separate test.
    if (name.empty() || *end)
        return 0;
    if (id == kOk || id == kCancel || id == kIncludeLoadAddressControl || id == kLoadAddressControl ||
        (D::headerControl && id == D::headerControl))
        return int(id);
    // A number counts only when this dialog has such a control, so an id of the other dialog's
    // radios is unknown here.
    for (const Vic2SaveRadio& r : D::radios())
        if (r.control == id)
            return int(id);
    return 0;
}

// Turns a control id into the position in radios(), which is what c.selection and c.enabled are
// indexed by; -1 for a control that is no radio.
template <class D>
int radioOfControl(int id)
{
    for (int i = 0; i < int(D::radios().size()); ++i)
        if (D::radios()[size_t(i)].control == id)
            return i;
    return -1;
}

template <class D, class Choice>
bool enabled(const Choice& c, int id)
{
    if (id == kOk)
        return c.okEnabled;
    if (id == kLoadAddressControl)
        return c.addressEnabled;
    if (D::headerControl && id == D::headerControl)
        return D::headerEnabled(c);
    const int radio = radioOfControl<D>(id);
    // Cancel and the load address box are not radios, so they get -1 here and count as enabled.
    return radio < 0 || c.enabled[size_t(radio)];
}

// What print shows of a control: a radio's or the box's on/off, the edit's text, a button's
// enabled/disabled.
template <class D, class Choice>
std::string value(const Choice& c, int id)
{
    if (id == kOk || id == kCancel)
        return enabled<D>(c, id) ? "enabled" : "disabled";
    if (id == kLoadAddressControl)
        return c.addressText;
    if (id == kIncludeLoadAddressControl)
        return c.includeAddress ? "on" : "off";
    if (D::headerControl && id == D::headerControl)
        return D::header(c) ? "on" : "off";
    return radioOfControl<D>(id) == c.selection ? "on" : "off";
}

// D has to be named by the caller, while Choice follows from the argument. words must hold at
// least the verb.
template <class D, class Choice>
DialogEnd runLine(Choice& c, const std::vector<std::string>& words,
                  const std::function<void(const std::string&)>& print, std::string& complaint)
{
    const std::string& verb = words[0];
    if (verb == "controls") {
        print("[Caption] " + std::string(D::caption));
        std::vector<int> ids = {kOk, kCancel};
        // Walking the ids upwards lists the controls in id order after the two buttons.
        for (int id = 1147; id <= kIncludeHeaderControl; ++id)
            if (radioOfControl<D>(id) >= 0 || id == kIncludeLoadAddressControl || id == kLoadAddressControl ||
                (D::headerControl && id == D::headerControl))
                ids.push_back(id);
        for (int id : ids) {
            // Buttons show their caption here, as controlLine is given the enabled flag
            // separately.
            const std::string text = id == kOk ? "OK" : id == kCancel ? "Cancel" : value<D>(c, id);
            print(controlLine({id, enabled<D>(c, id), id == D::defaultButton, true, text}));
        }
        return DialogEnd::Open;
    }
    if (verb == "answer")   // the dialog asks no questions
        return DialogEnd::Open;
    const std::string& name = words.size() > 1 ? words[1] : std::string();
    const int id = controlId<D>(name);
    const bool box = id == kIncludeLoadAddressControl || (D::headerControl && id == D::headerControl);
    // Each verb fits certain controls: a box is ticked, not pressed, and only the address edit
    // takes text. Other verbs, such as slide, end as an unknown control even when the name exists.
    const bool known = id != 0 && (verb == "print" || (verb == "press" && (id <= kCancel || radioOfControl<D>(id) >= 0)) ||
                                   (verb == "tick" && box) ||
                                   ((verb == "set" || verb == "type") && id == kLoadAddressControl));
    if (!known) {
        print("unknown control " + name);
        complaint = "unknown control \"" + name + "\" for " + verb + " in \"" + D::caption + "\"";
        return DialogEnd::Cancelled;
    }
    // Printing comes before the enabled test so that a disabled control can still be read. Buttons
    // get no "(disabled)" suffix because their value already says it.
    if (verb == "print") {
        const bool shown = id > kCancel;
        print(name + ": " + value<D>(c, id) + (shown && !enabled<D>(c, id) ? " (disabled)" : ""));
        return DialogEnd::Open;
    }
    if (!enabled<D>(c, id)) {
        print(name + " is disabled");
        complaint = "\"" + name + "\" is disabled in \"" + D::caption + "\"";
        return DialogEnd::Cancelled;
    }
    if (verb == "press") {
        // Both buttons end the dialog here. Cancel leaves complaint alone, which sets it apart
        // from a refused line.
        if (id == kOk)
            return DialogEnd::Ok;
        if (id == kCancel)
            return DialogEnd::Cancelled;
        D::pick(c, radioOfControl<D>(id));
    } else if (verb == "tick") {
        const bool on = words.size() > 2 && words[2] == "on";
        if (id == kIncludeLoadAddressControl)
            D::tick(c, on);
        else
            D::tickHeader(c, on);
    } else {
        // The new text replaces the whole address, for set and type alike; there is no typing
        // character by character here.
        D::edit(c, words.size() > 2 ? words[2] : std::string());
    }
    return DialogEnd::Open;
}

} // namespace

DialogEnd runSaveDialogLine(Vic2SaveChoice& c, const std::vector<std::string>& words,
                            const std::function<void(const std::string&)>& print, std::string& complaint)
{
    return runLine<Vic2Dialog>(c, words, print, complaint);
}

DialogEnd runSaveDialogLine(VdcSaveChoice& c, const std::vector<std::string>& words,
                            const std::function<void(const std::string&)>& print, std::string& complaint)
{
    return runLine<VdcDialog>(c, words, print, complaint);
}
