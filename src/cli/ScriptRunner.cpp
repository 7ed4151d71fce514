#include "cli/ScriptRunner.h"

#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/ConsoleUi.h"
#include "cli/ImageExport.h"
#include "cli/Options.h"
#include "cli/ScriptWords.h"
#include "image/PictureFile.h"
#include "output/Layouts.h"
#include "workspace/FileNames.h"
#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"
#include "workspace/Workspace.h"

namespace {

// Far more lines than any script needs; a larger file is no script.
constexpr int64_t kMaxScriptBytes = int64_t(16) << 20;

// Characters of a "set" typed one at a time before the rest goes in at once.
constexpr size_t kTypedOneByOne = 64;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }


std::string joinWords(const std::vector<std::string>& words)
{
    std::string s;
    for (const std::string& w : words) {
        if (!s.empty())
            s += ' ';
        s += w.find_first_of(" \t#\"'\\") == std::string::npos && !w.empty() ? w : quoted(w);
    }
    return s;
}

using Command = ScriptRunner::Command;
using Verb = ScriptRunner::Verb;
using Image = ScriptRunner::Image;
using Words = std::vector<std::string>;

bool isButton(ControlKind k) { return k == ControlKind::Button || k == ControlKind::DefaultButton; }
bool anyKind(ControlKind) { return true; }

// The control a word names when the verb takes its kind; otherwise nullptr, with error set
// (refusal follows the control's name).
const ControlSpec* controlOf(const std::string& name, bool (*takes)(ControlKind), const char* refusal,
                             std::string& error)
{
    const ControlSpec* def = findControlByName(name);
    if (!def) {
        error = "unknown control " + quoted(name);
        return nullptr;
    }
    if (!takes(def->kind)) {
        error = quoted(def->name) + refusal;
        return nullptr;
    }
    return def;
}

// Each reads the words of its verb (their count is checked already) into c; false with error
// set when the line cannot run.

bool parseSet(const Workspace&, const Words& words, Command& c, std::string& error)
{
    const ControlSpec* def = controlOf(words[1], anyKind, "", error);
    if (!def)
        return false;
    if (def->kind == ControlKind::ReadOnlyEdit) {
        error = quoted(def->name) + " is read-only";
        return false;
    }
    if (!isTypedEdit(def->kind)) {
        error = quoted(def->name) + " is not an edit";
        return false;
    }
    if (!acceptsText(def->kind, words[2])) {
        error = quoted(def->name) + (def->kind == ControlKind::DigitsEdit ? " takes digits only" : " takes a whole number");
        return false;
    }
    c.verb = Verb::Set;
    c.control = def->id;
    c.text = words[2];
    return true;
}

bool parseChoose(const Workspace& ws, const Words& words, Command& c, std::string& error)
{
    const ControlSpec* def =
        controlOf(words[1], [](ControlKind k) { return k == ControlKind::DropList; }, " is not a list", error);
    if (!def)
        return false;
    // The item's text as shown, then in any case, then its index.
    const std::vector<std::string>& items = ws.control(def->id).items;
    int index = -1;
    for (size_t i = 0; i < items.size() && index < 0; ++i)
        if (items[i] == words[2])
            index = int(i);
    for (size_t i = 0; i < items.size() && index < 0; ++i)
        if (sameIgnoringCase(items[i], words[2]))
            index = int(i);
    long long n = 0;
    if (index < 0 && parseInteger(words[2], n) && n >= 0 && n < (long long)items.size())
        index = int(n);
    if (index < 0) {
        error = "no item " + quoted(words[2]) + " in " + quoted(def->name);
        return false;
    }
    c.verb = Verb::Choose;
    c.control = def->id;
    c.index = index;
    return true;
}

// on or off, as the verb's last word.
bool parseOnOff(const Words& words, bool& on, std::string& error)
{
    if (words[2] != "on" && words[2] != "off") {
        error = words[0] + " takes on or off, not " + quoted(words[2]);
        return false;
    }
    on = words[2] == "on";
    return true;
}

bool parseTick(const Workspace&, const Words& words, Command& c, std::string& error)
{
    const ControlSpec* def =
        controlOf(words[1], [](ControlKind k) { return k == ControlKind::CheckBox; }, " is not a check box", error);
    if (!def || !parseOnOff(words, c.on, error))
        return false;
    c.verb = Verb::Tick;
    c.control = def->id;
    return true;
}

// A whole number within an int.
bool parseCoordinate(const std::string& word, int& value)
{
    long long n = 0;
    if (!parseInteger(word, n) || n < -1000000000 || n > 1000000000)
        return false;
    value = int(n);
    return true;
}

bool parseClick(const Workspace&, const Words& words, Command& c, std::string& error)
{
    if (words[1] != "work") {
        error = "click takes work, not " + quoted(words[1]);
        return false;
    }
    if (!parseCoordinate(words[2], c.x) || !parseCoordinate(words[3], c.y)) {
        error = "click work takes two whole numbers, not " + quoted(words[2]) + " " + quoted(words[3]);
        return false;
    }
    c.verb = Verb::Click;
    return true;
}

bool parseSelectCluster(const Workspace&, const Words& words, Command& c, std::string& error)
{
    if (!parseCoordinate(words[1], c.x) || c.x < 0) {
        error = "select-cluster takes a cluster number, not " + quoted(words[1]);
        return false;
    }
    if (!parseOnOff(words, c.on, error))
        return false;
    c.verb = Verb::SelectCluster;
    return true;
}

bool parsePress(const Workspace&, const Words& words, Command& c, std::string& error)
{
    const ControlSpec* def = controlOf(words[1], isButton, " is not a button", error);
    if (!def)
        return false;
    c.verb = Verb::Press;
    c.control = def->id;
    return true;
}

bool parseAnswer(const Workspace&, const Words& words, Command& c, std::string& error)
{
    if (!answerByName(words[1], c.answer)) {
        error = "answer takes yes, no, ok or cancel, not " + quoted(words[1]);
        return false;
    }
    c.verb = Verb::Answer;
    return true;
}

// The cluster window, as print names it.
const char* const kClusterWindowName = "Cluster Analysis";

bool parsePrint(const Workspace&, const Words& words, Command& c, std::string& error)
{
    if (sameIgnoringCase(words[1], kClusterWindowName)) {
        c.verb = Verb::PrintClusterWindow;
        return true;
    }
    const ControlSpec* def = controlOf(
        words[1], [](ControlKind k) { return !isButton(k); }, " is a button: it has nothing to print", error);
    if (!def)
        return false;
    c.verb = Verb::Print;
    c.control = def->id;
    return true;
}

// export-view and dump: an image (dump also knows the font) and a file.
bool parseImageFile(const Workspace&, const Words& words, Command& c, std::string& error)
{
    const std::string& verb = words[0];
    const bool view = verb == "export-view";
    if (words[1] == "source")
        c.image = Image::Source;
    else if (words[1] == "work")
        c.image = Image::Work;
    else if (words[1] == "font" && !view)
        c.image = Image::Font;
    else {
        error = verb + (view ? " takes source or work, not " : " takes source, work or font, not ") + quoted(words[1]);
        return false;
    }
    if (view && !isPictureName(words[2])) {
        error = "export-view: name the picture .png, .ppm or .bmp";
        return false;
    }
    if (words[2].empty()) {
        error = verb + " needs a file name";
        return false;
    }
    c.verb = view ? Verb::ExportView : Verb::Dump;
    c.text = words[2];
    return true;
}

bool parseSaveAs(const Workspace&, const Words& words, Command& c, std::string& error)
{
    c.index = saveKindByCaption(words[1]);
    if (c.index == SaveKindNone) {
        error = "unknown kind " + quoted(words[1]) + " (\"24-Bit Color (BMP / PPM)\", \"8-Bit Gray scale (BMP / "
                "PGM)\", \"VIC-II Image\" or \"VDC Image\")";
        return false;
    }
    if (words[2].empty()) {
        error = "saveas needs a file name";
        return false;
    }
    c.verb = Verb::SaveAs;
    c.text = words[2];
    return true;
}

bool parseAdvanced(const Workspace&, const Words& words, Command& c, std::string& error)
{
    c.option = findImportOption(words[1]);
    if (!c.option) {
        error = "unknown setting " + quoted(words[1]) + " of \"Advanced...\"";
        return false;
    }
    ImportSettings scratch;
    std::string why;
    if (!c.option->apply(scratch, words[2], why)) {
        error = std::string(c.option->name) + ": " + why;
        return false;
    }
    c.verb = Verb::Advanced;
    c.text = words[2];
    return true;
}

bool parseAbout(const Workspace&, const Words&, Command& c, std::string&)
{
    c.verb = Verb::About;
    return true;
}

bool parseClose(const Workspace&, const Words&, Command& c, std::string&)
{
    c.verb = Verb::Close;
    return true;
}

bool parsePalette(const Workspace&, const Words&, Command& c, std::string&)
{
    c.verb = Verb::Palette;
    return true;
}

bool parseSettings(const Workspace&, const Words&, Command& c, std::string&)
{
    c.verb = Verb::Settings;
    return true;
}

bool parseUndo(const Workspace&, const Words& words, Command& c, std::string&)
{
    c.verb = words[0] == "undo" ? Verb::Undo : Verb::Redo;
    return true;
}

bool parseTitle(const Workspace&, const Words&, Command& c, std::string&)
{
    c.verb = Verb::Title;
    return true;
}

bool parseRecent(const Workspace&, const Words&, Command& c, std::string&)
{
    c.verb = Verb::Recent;
    return true;
}

// "zoom in|out|fit|N": in and out step from the factor drawn now, N sets it (1 to 16).
bool parseZoom(const Workspace&, const Words& words, Command& c, std::string& error)
{
    long long n = 0;
    if (words[1] == "in" || words[1] == "out")
        c.x = words[1] == "in" ? 1 : -1;
    else if (words[1] == "fit")
        c.y = 0;
    else if (parseInteger(words[1], n) && n >= 1 && n <= Workspace::kMaxZoom)
        c.y = int(n);
    else {
        error = "zoom takes in, out, fit or a whole factor 1 to 16, not " + quoted(words[1]);
        return false;
    }
    c.verb = Verb::Zoom;
    return true;
}

// "file PATH": the answer of the next file dialog opened inside a dialog.
bool parseFile(const Workspace&, const Words& words, Command& c, std::string&)
{
    c.verb = Verb::File;
    c.text = words[1];
    return true;
}

// "dialog CAPTION LINE": the line's own verb and count of words are checked here; its
// controls when the dialog opens.
bool parseDialog(const Words& words, Command& c, std::string& error)
{
    struct LineVerb {
        const char* verb;
        size_t arity;
    };
    static constexpr LineVerb kLineVerbs[] = {{"set", 2},    {"type", 2},  {"slide", 2},    {"choose", 2}, {"press", 1},
                                              {"tick", 2},   {"answer", 1}, {"print", 1}, {"controls", 0}};
    if (words.size() < 3) {
        error = "too few words: dialog CAPTION LINE";
        return false;
    }
    const Words line(words.begin() + 2, words.end());
    for (const LineVerb& v : kLineVerbs) {
        if (line[0] != v.verb)
            continue;
        if (line.size() - 1 != v.arity) {
            error = std::string("the dialog line ") + v.verb + " takes " + std::to_string(v.arity) + " words";
            return false;
        }
        if (line[0] == "tick" && line[2] != "on" && line[2] != "off") {
            error = quoted(line[2]) + " is not on or off";
            return false;
        }
        c.verb = Verb::Dialog;
        c.text = words[1];
        c.dialogLine = line;
        return true;
    }
    error = "unknown dialog verb " + quoted(line[0]);
    return false;
}

struct VerbRule {
    const char* verb;
    size_t arity;        // words after the verb
    const char* usage;   // shown when the count is wrong
    bool (*parse)(const Workspace& ws, const Words& words, Command& c, std::string& error);
};

// One row per verb; a new verb is a row here, its parse function and its case in execute.
constexpr VerbRule kVerbs[] = {
    {"set", 2, "set CONTROL VALUE", parseSet},
    {"choose", 2, "choose CONTROL ITEM", parseChoose},
    {"tick", 2, "tick CONTROL on|off", parseTick},
    {"press", 1, "press CONTROL", parsePress},
    {"answer", 1, "answer yes|no|ok|cancel", parseAnswer},
    {"print", 1, "print CONTROL", parsePrint},
    {"export-view", 2, "export-view source|work FILE", parseImageFile},
    {"dump", 2, "dump source|work|font FILE", parseImageFile},
    {"saveas", 2, "saveas KIND PATH", parseSaveAs},
    {"advanced", 2, "advanced NAME VALUE", parseAdvanced},
    {"about", 0, "about", parseAbout},
    {"close", 0, "close", parseClose},
    {"palette", 0, "palette", parsePalette},
    {"settings", 0, "settings", parseSettings},
    {"click", 3, "click work X Y", parseClick},
    {"select-cluster", 2, "select-cluster K on|off", parseSelectCluster},
    {"file", 1, "file PATH", parseFile},
    {"undo", 0, "undo", parseUndo},
    {"redo", 0, "redo", parseUndo},
    {"title", 0, "title", parseTitle},
    {"recent", 0, "recent", parseRecent},
    {"zoom", 1, "zoom in|out|fit|N", parseZoom},
};

} // namespace

ScriptRunner::ScriptRunner(Workspace& workspace, ConsoleUi& ui, std::ostream& out, std::ostream& err)
    : ws_(workspace), ui_(ui), out_(out), err_(err)
{
}

bool ScriptRunner::parse(const std::vector<std::string>& words, Command& c, std::string& error) const
{
    if (words[0] == "dialog")
        return parseDialog(words, c, error);
    for (const VerbRule& rule : kVerbs) {
        if (words[0] != rule.verb)
            continue;
        const size_t args = words.size() - 1;
        if (args != rule.arity) {
            error = std::string(args < rule.arity ? "too few" : "too many") + " words: " + rule.usage;
            return false;
        }
        return rule.parse(ws_, words, c, error);
    }
    error = "unknown verb " + quoted(words[0]);
    return false;
}

bool ScriptRunner::load(const std::string& script, const std::string& scriptName)
{
    name_ = scriptName;
    commands_.clear();
    // Editors may open a UTF-8 file with a byte order mark: it is no part of the first verb.
    const bool marked = script.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream lines(marked ? script.substr(3) : script);
    std::string text;
    int number = 0;
    bool ok = true;
    while (std::getline(lines, text)) {
        ++number;
        std::vector<std::string> words;
        std::string error;
        Command c;
        c.line = number;
        if (!splitScriptLine(text, words, error) || (!words.empty() && !parse(words, c, error))) {
            // Every line is checked, so that one run shows all the mistakes.
            err_ << "pictavorn: " << name_ << ':' << number << ": " << error << '\n';
            ok = false;
            continue;
        }
        if (words.empty())
            continue;
        c.words = joinWords(words);
        commands_.push_back(std::move(c));
    }
    if (!ok)
        commands_.clear();
    return ok;
}

bool ScriptRunner::presented(const Command& c, const CommandResult& result)
{
    if (!result.failedToRun())
        return true;
    for (const std::string& text : result.words())
        complain(c, "[" + result.captionOr(kAppTitle) + "] " + ConsoleUi::consoleText(text));
    return false;
}

void ScriptRunner::complain(const Command& c, const std::string& text)
{
    err_ << "pictavorn: " << name_ << ':' << c.line << ": " << c.words << ": " << text << '\n';
}

void ScriptRunner::printControl(int id)
{
    const ControlSpec* def = findControl(id);
    const ControlState& state = ws_.control(id);
    switch (def->kind) {
    case ControlKind::Edit:
    case ControlKind::DigitsEdit:
    case ControlKind::IntegerEdit:
    case ControlKind::ReadOnlyEdit: out_ << ConsoleUi::consoleText(state.text) << '\n'; break;
    case ControlKind::DropList:
        out_ << (state.selection >= 0 && state.selection < int(state.items.size()) ? state.items[size_t(state.selection)]
                                                                                   : std::string())
             << '\n';
        break;
    case ControlKind::CheckBox: out_ << (state.checked ? "on" : "off") << '\n'; break;
    case ControlKind::Spin: out_ << ws_.text(def->buddy) << '\n'; break;
    case ControlKind::ListView:
        for (const ClusterListRow& row : ws_.window().clusterListRows())
            out_ << row.cluster << '\t' << row.matches << '\n';
        break;
    case ControlKind::Picture: {
        const Raster& view = id == ctl::SourcePicture ? ws_.window().sourceView() : ws_.window().workView();
        if (view.empty())
            out_ << '\n';
        else
            out_ << view.width() << " x " << view.height() << '\n';
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: break;
    }
}

bool ScriptRunner::execute(const Command& c)
{
    switch (c.verb) {
    case Verb::Set:
        // As a person types over the selected old text: one character after another, each
        // change running the edit's handler (the cell-size edits rescale at every step). Past
        // the first characters a number no longer changes from one to the next (it saturates),
        // so the rest goes in at once: the text is typed in time linear in its length.
        for (size_t n = 1; n < c.text.size() && n <= kTypedOneByOne; ++n)
            ws_.typeText(c.control, c.text.substr(0, n));
        ws_.typeText(c.control, c.text);
        ws_.leaveControl(c.control);
        return true;
    case Verb::Choose: ws_.chooseItem(c.control, c.index); return true;
    case Verb::Tick: ws_.setChecked(c.control, c.on); return true;
    case Verb::Press: return presented(c, ws_.press(c.control));
    case Verb::Answer: ui_.queueAnswer(c.answer); return true;
    case Verb::Print: printControl(c.control); return true;
    case Verb::PrintClusterWindow:
        if (ws_.window().clusterWindowVisible())
            out_ << ws_.window().clusterWindowCaption() << '\n'
                 << ConsoleUi::consoleText(ws_.window().clusterWindowText()) << '\n';
        return true;
    case Verb::Click: {
        const Raster& view = ws_.window().workView();
        ws_.clusters().clickWorkPicture(c.x, c.y, view.width(), view.height());
        return true;
    }
    case Verb::SelectCluster:
        if (!ws_.window().clusterListRow(c.x)) {
            complain(c, "the cluster list has no row " + std::to_string(c.x));
            return false;
        }
        ws_.clusters().clusterRowSelected(c.x, c.on);
        return true;
    case Verb::ExportView: {
        const Raster& view = c.image == Image::Source ? ws_.window().sourceView() : ws_.window().workView();
        if (view.empty()) {
            complain(c, std::string("the ") + (c.image == Image::Source ? "source" : "work") + " view is empty");
            return false;
        }
        if (auto error = writeRasterPicture(view, c.text)) {
            complain(c, *error);
            return false;
        }
        return true;
    }
    case Verb::Dump: {
        const Document& doc = ws_.document();
        const CYuvImage& image = c.image == Image::Source ? doc.sourceImage()
                                 : c.image == Image::Work ? doc.workImage()
                                                          : doc.clusterSet().fontImage;
        if (!image.valid) {
            complain(c, std::string("the ") + (c.image == Image::Source ? "source image" : c.image == Image::Work ? "work image" : "font image") + " is empty");
            return false;
        }
        if (auto error = writeYuvDump(image, c.text)) {
            complain(c, *error);
            return false;
        }
        return true;
    }
    case Verb::SaveAs: {
        ui_.dropDialogAnswers();
        ui_.queueSaveKind(c.index);
        ui_.queueFile(c.text);
        preselectNamedLayout(c.index, c.text);
        const CommandResult result = ws_.press(ctl::SaveAs);
        ui_.dropDialogAnswers();
        ui_.dropOwnDialogLines();
        if (result.done())
            return true;
        // A reason told to the person is the result's; a refused choice is reported by run().
        if (result.failedToRun())
            return presented(c, result);
        if (result.status == CommandStatus::NotAvailable)
            complain(c, "nothing saved: there is no analysed work image (press \"Copy\" first)");
        else if (ui_.complaints().empty())
            complain(c, "nothing saved");
        return false;
    }
    case Verb::Dialog:
        ui_.queueDialogLine(c.text, c.dialogLine, c.line);
        return true;
    case Verb::File:
        ui_.queueFile(c.text);
        return true;
    case Verb::Advanced: {
        // The settings reach the workspace as the dialog's OK would hand them back.
        ui_.queueImportSettingsEdit([option = c.option, value = c.text](ImportSettings& settings) {
            std::string unused;
            option->apply(settings, value, unused);
        });
        const CommandResult result = ws_.press(ctl::Advanced);
        ui_.dropDialogAnswers();
        return presented(c, result) && result.done();
    }
    case Verb::About: ws_.about(); return true;
    case Verb::Close:
        // As Escape in the window: the question when work would be lost, then the end.
        closed_ = ws_.confirmClose();
        if (closed_)
            ws_.close();
        return true;
    case Verb::Palette: printPalette(); return true;
    case Verb::Settings: printSettings(); return true;
    case Verb::Undo: return presented(c, ws_.undo());
    case Verb::Redo: return presented(c, ws_.redo());
    case Verb::Title: out_ << "[Title] " << ws_.titleText() << '\n'; return true;
    case Verb::Recent:
        for (const std::string& file : ws_.recentFiles())
            out_ << "[Recent] " << file << '\n';
        return true;
    case Verb::Zoom:
        // A console draws no views: a view at "fit" counts as drawn whole.
        if (c.x != 0)
            ws_.zoomBy(c.x, ws_.viewZoom());
        else
            ws_.setViewZoom(c.y);
        out_ << "[Zoom] " << (ws_.viewZoom() == 0 ? std::string("fit") : std::to_string(ws_.viewZoom()) + "x") << '\n';
        return true;
    }
    return true;
}

void ScriptRunner::preselectNamedLayout(int kind, const std::string& path)
{
    if (kind != int(LayoutFamily::Vic2) && kind != int(LayoutFamily::Vdc))
        return;
    const LayoutFamily family = LayoutFamily(kind);
    const LayoutDescriptor* named = layoutByExtension(family, fileExtension(path));
    if (!named || !named->radioCaption)
        return;
    // The radio as the person sees it, by the first line of its caption; the script's own
    // lines for the dialog come after it.
    const std::string caption = named->radioCaption;
    ui_.queueDialogLine(family == LayoutFamily::Vic2 ? kSaveVic2Caption : kSaveVdcCaption,
                        {"press", caption.substr(0, caption.find('\r'))}, 0);
}

void ScriptRunner::reportWaitingDialogLines()
{
    for (const auto& [line, caption] : ui_.waitingDialogLines()) {
        std::string text = "never used: no dialog " + quoted(caption) + " opened";
        for (const std::string& opened : ui_.openedDialogs())
            if (opened != caption && sameIgnoringCase(opened, caption))
                text += " (" + quoted(opened) + " did)";
        for (const Command& c : commands_)
            if (c.line == line)
                complain(c, text);
    }
}

void ScriptRunner::printPalette()
{
    const Document& doc = ws_.document();
    const ChipPalette& chip = doc.currentChip();
    for (int i = 0; i < chip.count; ++i)
        out_ << "[Palette] " << chipName(doc.currentChipId()) << ' ' << i << ' ' << int(chip.colours[i].y) << ' '
             << int(chip.colours[i].u) << ' ' << int(chip.colours[i].v) << '\n';
}

void ScriptRunner::printSettings()
{
    const ImportSettings& s = ws_.document().importSettings();
    auto decimal = [this](const char* name, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        out_ << "[Settings] " << name << ' ' << text << '\n';
    };
    auto whole = [this](const char* name, int value) { out_ << "[Settings] " << name << ' ' << value << '\n'; };
    // In the record's field order.
    decimal("outPixel", s.outPixel);
    whole("cellWidth", s.cellWidth);
    whole("cellHeight", s.cellHeight);
    whole("cropLeft", s.cropLeft);
    whole("cropRight", s.cropRight);
    whole("cropTop", s.cropTop);
    whole("cropBottom", s.cropBottom);
    whole("outCols", s.outCols);
    whole("outRows", s.outRows);
    decimal("lumaScale", s.lumaScale);
    decimal("lumaBias", s.lumaBias);
    decimal("chromaScale", s.chromaScale);
    decimal("chromaBias", s.chromaBias);
    decimal("hueBias", s.hueBias);
    whole("forceGrey", s.forceGrey);
    whole("chromaClipMin", s.chromaClipMin);
    whole("chromaClipLumaMin", s.chromaClipLumaMin);
    whole("lumaMin", s.lumaMin);
    whole("lumaMax", s.lumaMax);
    whole("fit", int(s.fit));
}

int ScriptRunner::run()
{
    int status = 0;
    for (const Command& c : commands_) {
        const size_t before = ui_.messages().size();
        if (!execute(c))
            status = 1;
        for (size_t i = before; i < ui_.messages().size(); ++i) {
            // A command's result gave its status already; the handlers of the controls say
            // what they refused by the icon of their message.
            const ConsoleUi::Message& m = ui_.messages()[i];
            if (!m.result && (m.icon == MessageIcon::Error || m.icon == MessageIcon::Warning)) {
                complain(c, "[" + m.caption + "] " + ConsoleUi::consoleText(m.text));
                status = 1;
            }
        }
        for (const std::string& text : ui_.complaints()) {
            complain(c, text);
            status = 1;
        }
        ui_.complaints().clear();
        out_.flush();
        if (closed_)
            break;
    }
    // A line for a dialog that never opened did nothing the script asked for.
    if (!ui_.waitingDialogLines().empty()) {
        reportWaitingDialogLines();
        status = 1;
    }
    return status;
}

int runScript(const std::string& script, const std::string& scriptName, std::ostream& out, std::ostream& err,
              PictureDecoder* decoder)
{
    ConsoleUi ui(out, out, true);   // quiet while the window starts and the script is checked
    Workspace ws(ui, decoder);
    ui.attach(&ws);
    ws.initialise(kConsoleMonitor);
    ScriptRunner runner(ws, ui, out, err);
    if (!runner.load(script, scriptName))
        return 2;
    ui.setQuiet(false);
    const int status = runner.run();
    ws.close();
    return status;
}

int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err, PictureDecoder* decoder)
{
    std::string script;
    if (path == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        if (std::cin.bad()) {
            err << "pictavorn: cannot read the script from standard input\n";
            return 2;
        }
        script = all.str();
        return runScript(script, "stdin", out, err, decoder);
    }
    std::string error;
    if (readWholeFile(path, kMaxScriptBytes, script, error) != WholeRead::Read) {
        err << "pictavorn: cannot read the script " << path << ": " << error << '\n';
        return 2;
    }
    return runScript(script, path, out, err, decoder);
}
