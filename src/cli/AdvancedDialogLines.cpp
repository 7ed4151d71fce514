#include "cli/AdvancedDialogLines.h"

#include <iterator>

#include "cli/Options.h"
#include "cli/ScriptWords.h"
#include "workspace/AdvancedDialog.h"

namespace {

using K = AdvancedControlKind;

bool isEdit(K k) { return k == K::Edit || k == K::DigitsEdit || k == K::ReadOnlyEdit; }

// Whether a verb acts on a control of this kind.
bool takes(const std::string& verb, K k)
{
    if (verb == "set" || verb == "type")
        return isEdit(k);
    if (verb == "slide")
        return k == K::Slider;
    if (verb == "choose")
        return k == K::Combo;
    if (verb == "press")
        return k == K::Button;
    return verb == "print";
}

// The control a name means for a verb: its id, its label, or its group and label ("Luminance
// Scale"). A label shared by a slider and its box means the box, except for slide. 0 when
// none; -1 when the label alone fits more than one control.
int controlByName(const std::string& verb, const std::string& name)
{
    long long id = 0;
    if (parseInteger(name, id)) {
        const AdvancedControl* c = advancedControl(int(id));
        return c && takes(verb, c->kind) ? c->id : 0;
    }
    int found = 0, count = 0;
    for (const bool sliders : {false, true}) {
        for (const AdvancedControl& c : advancedControls()) {
            if ((c.kind == K::Slider) != sliders || !takes(verb, c.kind))
                continue;
            const std::string qualified = std::string(c.group) + ' ' + c.label;
            if (sameIgnoringCase(name, qualified))
                return c.id;
            if (sameIgnoringCase(name, c.label)) {
                found = c.id;
                ++count;
            }
        }
        if (count)
            break;
    }
    return count > 1 ? -1 : found;
}

// A combo item by its text (any case) or its index; -1 when none.
int unitsItem(const std::string& word)
{
    for (int i = 0; i < int(std::size(kSizeUnitsItems)); ++i)
        if (sameIgnoringCase(word, kSizeUnitsItems[i]))
            return i;
    long long n = 0;
    if (parseInteger(word, n) && n >= 0 && n < (long long)std::size(kSizeUnitsItems))
        return int(n);
    return -1;
}

} // namespace

void AdvancedDialogScript::focusOn(int id)
{
    if (focus_ == id)
        return;
    const int left = focus_;
    focus_ = id;
    if (left)
        dialog_.boxLeft(left);
}

DialogEnd AdvancedDialogScript::run(const std::vector<std::string>& words, const DialogPrint& print,
                                    std::string& complaint)
{
    const std::string& verb = words[0];
    const auto refuse = [&](const std::string& record, const std::string& why) {
        print(record);
        complaint = why;
        return DialogEnd::Cancelled;
    };
    if (verb == "controls") {
        print(std::string("[Caption] ") + kAdvancedCaption);
        for (const AdvancedControl& c : advancedControls()) {
            // The anchor lies under the colour-filter panel.
            const char visible = c.id == advctl::Anchor ? '0' : '1';
            print("[Control] " + std::to_string(c.id) + " 10" + visible + ' ' + dialog_.shown(c.id));
        }
        return DialogEnd::Open;
    }
    if (verb == "answer")   // the dialog asks no questions
        return DialogEnd::Open;
    const std::string& name = words.size() > 1 ? words[1] : std::string();
    const int id = controlByName(verb, name);
    const std::string where = std::string(" in \"") + kAdvancedCaption + "\"";
    if (id < 0)
        return refuse("unknown control " + name, "\"" + name + "\" names more than one control" + where +
                                                     ": add its group (\"Luminance Scale\") or use its id");
    if (id == 0)
        return refuse("unknown control " + name, "unknown control \"" + name + "\" for " + verb + where);
    const AdvancedControl& c = *advancedControl(id);
    const std::string value = words.size() > 2 ? words[2] : std::string();
    if (verb == "print") {
        print(name + ": " + dialog_.shown(id));
        return DialogEnd::Open;
    }
    if (verb == "press") {
        focusOn(id);
        return id == advctl::Ok ? DialogEnd::Ok : DialogEnd::Cancelled;
    }
    if (verb == "slide") {
        long long p = 0;
        if (!parseInteger(value, p))
            return refuse(name + " takes a whole position", "slide \"" + name + "\" takes a whole position, not \"" +
                                                                value + "\"" + where);
        focusOn(id);
        dialog_.filter().sliderMoved(id, p < 0 ? 0 : p > 1000 ? 1000 : int(p));
        return DialogEnd::Open;
    }
    if (verb == "choose") {
        const int item = unitsItem(value);
        if (item < 0)
            return refuse("no item " + value, "no item \"" + value + "\" in \"" + name + "\"" + where);
        focusOn(id);
        dialog_.crop().unitsChosen(SizeUnits(item));
        return DialogEnd::Open;
    }
    // set and type.
    if (c.kind == K::ReadOnlyEdit)
        return refuse(name + " is read-only", "\"" + name + "\" is read-only" + where);
    if (c.kind == K::DigitsEdit && value.find_first_not_of("0123456789") != std::string::npos)
        return refuse(name + " takes digits only", "\"" + name + "\" takes digits only, not \"" + value + "\"" + where);
    focusOn(id);
    dialog_.boxChanged(id, value);
    if (verb == "set")
        focusOn(0);
    return DialogEnd::Open;
}
