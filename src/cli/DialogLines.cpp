#include "cli/DialogLines.h"

#include <charconv>

#include "cli/ConsoleUi.h"

namespace {

using K = DialogControlKind;

bool readIndex(const std::string& text, int& index)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    return error == std::errc() && end == text.data() + text.size();
}

// Which verbs a control takes.
bool accepts(const DialogControl& c, const std::string& verb)
{
    if (verb == "print")
        return true;
    if (verb == "set" || verb == "type")
        return c.kind == K::Edit;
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
        hooks.queueAnswer(a);
        return DialogEnd::Open;
    }
    const std::string name = words.size() > 1 ? words[1] : std::string();
    const int id = dialog.controlByName(name);
    const DialogControl* c = id ? dialog.find(id) : nullptr;
    if (!c || !accepts(*c, verb)) {
        hooks.print("unknown control " + name);
        complaint = "unknown control \"" + name + "\" for " + verb + " in \"" + caption + "\"";
        return DialogEnd::Cancelled;
    }
    if (verb == "print") {
        const bool box = c->kind != K::Button && c->kind != K::Label && c->kind != K::Group;
        hooks.print(name + ": " + dialogControlValue(*c) + (box && !c->enabled ? " (disabled)" : ""));
        return DialogEnd::Open;
    }
    if (!c->enabled) {
        hooks.print(name + " is disabled");
        complaint = "\"" + name + "\" is disabled in \"" + caption + "\"";
        return DialogEnd::Cancelled;
    }
    const std::string value = words.size() > 2 ? words[2] : std::string();
    if (verb == "set" || verb == "type") {
        dialog.typeText(id, value);
        if (verb == "set")
            dialog.leave(id);
    } else if (verb == "slide") {
        int position = 0;
        if (!readIndex(value, position)) {
            complaint = "\"" + value + "\" is not a slider position";
            return DialogEnd::Cancelled;
        }
        dialog.slide(id, position);
    } else if (verb == "choose") {
        int index = -1;
        if (c->kind == K::List) {
            if (value != "none" && (!readIndex(value, index) || index < 0 || index >= int(c->rows.size()))) {
                hooks.print("no row " + value + " in " + name);
                complaint = "no row \"" + value + "\" in \"" + name + "\" of \"" + caption + "\"";
                return DialogEnd::Cancelled;
            }
        } else {
            for (size_t i = 0; i < c->items.size(); ++i)
                if (c->items[i] == value)
                    index = int(i);
            if (index < 0 && (!readIndex(value, index) || index < 0 || index >= int(c->items.size()))) {
                hooks.print("no item " + value + " in " + name);
                complaint = "no item \"" + value + "\" in \"" + name + "\" of \"" + caption + "\"";
                return DialogEnd::Cancelled;
            }
        }
        dialog.choose(id, index);
    } else if (verb == "tick") {
        dialog.tick(id, value == "on");
    } else {
        return dialog.press(id);
    }
    return DialogEnd::Open;
}
