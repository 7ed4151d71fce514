#include "cli/DialogLines.h"

#include <algorithm>
#include <climits>

#include "cli/ConsoleUi.h"
#include "cli/Options.h"
#include "cli/ScriptWords.h"

namespace {

using K = DialogControlKind;

constexpr int kAmbiguous = -1;

// Which verbs a control takes.
bool accepts(const DialogControl& c, const std::string& verb)
{
    if (verb == "print")
        return true;
    if (verb == "set" || verb == "type")
        return c.kind == K::Edit || c.kind == K::ReadOnlyEdit;
    if (verb == "slide")
        return c.kind == K::Slider;
    if (verb == "choose")
        return c.kind == K::Combo || c.kind == K::List;
    if (verb == "press")
        return c.kind == K::Button || c.kind == K::Radio;
    if (verb == "tick")
        return c.kind == K::CheckBox;
    return false;
}

bool sameName(const std::string& a, const std::string& b, const DialogNaming& naming)
{
    return naming.anyCase ? sameIgnoringCase(a, b) : a == b;
}

// The control a script names for a verb: its id, its label, or "GROUP LABEL" where labels
// repeat, among the controls that take the verb. A label shared by a slider and its box means
// the box. 0 when none; kAmbiguous when the label fits several and the dialog wants one.
int controlFor(const DialogModel& dialog, const std::string& verb, const std::string& name)
{
    long long id = 0;
    if (parseInteger(name, id)) {
        const DialogControl* c = id > 0 && id <= INT_MAX ? dialog.find(int(id)) : nullptr;
        return c && accepts(*c, verb) ? c->id : 0;
    }
    const DialogNaming naming = dialog.naming();
    for (const bool sliders : {false, true}) {
        int found = 0, count = 0;
        for (const DialogControl& c : dialog.controls()) {
            if ((c.kind == K::Slider) != sliders || c.label.empty() || !accepts(c, verb))
                continue;
            if (!c.group.empty() && sameName(name, c.group + ' ' + c.label, naming))
                return c.id;
            if (sameName(name, c.label, naming) && !count++)
                found = c.id;
        }
        if (count)
            return count > 1 && naming.uniqueLabels ? kAmbiguous : found;
    }
    return 0;
}

// A name with its group, as the hint for a label that fits several controls.
std::string groupedExample(const DialogModel& dialog)
{
    for (const DialogControl& c : dialog.controls())
        if (!c.group.empty() && !c.label.empty())
            return c.group + ' ' + c.label;
    return std::string();
}

// A row or item index within count; false for any other text.
bool readIndex(const std::string& text, size_t count, int& index)
{
    long long n = 0;
    if (!parseInteger(text, n) || n < 0 || n >= (long long)count)
        return false;
    index = int(n);
    return true;
}

std::string joined(const std::vector<std::string>& cells)
{
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i)
        s += (i ? "|" : "") + cells[i];
    return s;
}

} // namespace

std::string dialogControlValue(const DialogControl& c)
{
    switch (c.kind) {
    case K::Button: return c.enabled ? "enabled" : "disabled";
    case K::CheckBox:
    case K::Radio: return c.checked ? "on" : "off";
    case K::Combo:
        return c.selection >= 0 && c.selection < int(c.items.size()) ? c.items[size_t(c.selection)] : std::string();
    case K::List:
    case K::Slider: return std::to_string(c.selection);
    default: return c.text;
    }
}

DialogEnd runDialogLine(DialogModel& dialog, const std::vector<std::string>& words, const DialogLineHooks& hooks,
                        std::string& complaint)
{
    const std::string& verb = words[0];
    const std::string caption = dialog.caption();
    const std::string where = " in \"" + caption + "\"";
    const auto refuse = [&](const std::string& record, const std::string& why) {
        hooks.print(record);
        complaint = why;
        return DialogEnd::Cancelled;
    };
    if (verb == "controls") {
        hooks.print("[Caption] " + caption);
        for (const DialogControl& c : dialog.controls()) {
            const std::string flags = std::string(1, c.enabled ? '1' : '0') + (c.highlighted ? '1' : '0') +
                                      (c.visible ? '1' : '0');
            hooks.print("[Control] " + std::to_string(c.id) + ' ' + flags + ' ' +
                        (c.kind == K::Button ? c.label : dialogControlValue(c)));
            for (size_t i = 0; i < c.rows.size(); ++i)
                hooks.print("[Row] " + std::to_string(c.id) + ' ' + std::to_string(i) + ' ' + joined(c.rows[i]));
        }
        return DialogEnd::Open;
    }
    if (verb == "answer") {
        Answer a = Answer::Ok;
        answerByName(words.size() > 1 ? words[1] : std::string(), a);
        if (hooks.queueAnswer)
            hooks.queueAnswer(a);
        return DialogEnd::Open;
    }
    const std::string name = words.size() > 1 ? words[1] : std::string();
    const int id = controlFor(dialog, verb, name);
    if (id == kAmbiguous)
        return refuse("unknown control " + name, "\"" + name + "\" names more than one control" + where +
                                                     ": add its group (\"" + groupedExample(dialog) +
                                                     "\") or use its id");
    if (!id)
        return refuse("unknown control " + name, "unknown control \"" + name + "\" for " + verb + where);
    // A copy: an action may rebuild the table.
    const DialogControl c = *dialog.find(id);
    if (verb == "print") {
        const bool box = c.kind != K::Button && c.kind != K::Label && c.kind != K::Group;
        hooks.print(name + ": " + dialogControlValue(c) + (box && !c.enabled ? " (disabled)" : ""));
        return DialogEnd::Open;
    }
    if (!c.enabled)   // the complaint tells what the control needs, as its tooltip does
        return refuse(name + " is disabled",
                      "\"" + name + "\" is disabled" + where + (c.tooltip.empty() ? "" : ": " + c.tooltip));
    const std::string value = words.size() > 2 ? words[2] : std::string();
    if (verb == "set" || verb == "type") {
        if (c.kind == K::ReadOnlyEdit)
            return refuse(name + " is read-only", "\"" + name + "\" is read-only" + where);
        if (c.digitsOnly && value.find_first_not_of("0123456789") != std::string::npos)
            return refuse(name + " takes digits only",
                          "\"" + name + "\" takes digits only, not \"" + value + "\"" + where);
        dialog.moveFocus(id);
        dialog.typeText(id, value);
        if (verb == "set")
            dialog.moveFocus(0);
    } else if (verb == "slide") {
        long long position = 0;
        if (!parseInteger(value, position))
            return refuse(name + " takes a whole position",
                          "slide \"" + name + "\" takes a whole position, not \"" + value + "\"" + where);
        dialog.moveFocus(id);
        dialog.slide(id, int(std::clamp<long long>(position, c.range.low, c.range.high)));
    } else if (verb == "choose") {
        int index = -1;
        if (c.kind == K::List) {
            if (value != "none" && !readIndex(value, c.rows.size(), index))
                return refuse("no row " + value + " in " + name,
                              "no row \"" + value + "\" in \"" + name + "\" of \"" + caption + "\"");
        } else {
            const auto item = std::find_if(c.items.begin(), c.items.end(), [&](const std::string& text) {
                return sameName(value, text, dialog.naming());
            });
            if (item != c.items.end())
                index = int(item - c.items.begin());
            else if (!readIndex(value, c.items.size(), index))
                return refuse("no item " + value,
                              "no item \"" + value + "\" in \"" + name + "\" of \"" + caption + "\"");
        }
        dialog.moveFocus(id);
        dialog.choose(id, index);
    } else if (verb == "tick") {
        dialog.moveFocus(id);
        dialog.tick(id, value == "on");
    } else {
        dialog.moveFocus(id);
        return dialog.press(id);
    }
    return DialogEnd::Open;
}
