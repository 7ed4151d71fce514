#pragma once
// "pictavorn run": the window's commands, one per line, in the words of its controls.

#include <iosfwd>
#include <string>
#include <vector>

#include "workspace/Command.h"
#include "workspace/UserInterface.h"

class ConsoleUi;
class PictureDecoder;
class Workspace;
struct ImportOption;

// There is no screen on a console: the monitor reports no size, so "Your Pixel" starts at 1.
inline constexpr MonitorInfo kConsoleMonitor{0, 0, 0, 0};

class ScriptRunner {
public:
    ScriptRunner(Workspace& workspace, ConsoleUi& ui, std::ostream& out, std::ostream& err);

    // Reads and checks the whole script before anything runs: verbs, controls, items, values.
    // False (with the message and the line on err) when it cannot run.
    bool load(const std::string& script, const std::string& scriptName);
    // Runs what load read; 0 when done, 1 when a command reported an error.
    int run();

    // A command of the script as load reads it (the verb table fills it in).
    enum class Verb {
        Set, Choose, Tick, Press, Answer, Print, PrintClusterWindow, ExportView, Dump, SaveAs, Advanced, About, Palette, Settings,
        Click, SelectCluster, Dialog, File, Close,
        Undo, Redo, Title, Recent, Zoom,
    };
    enum class Image { Source, Work, Font };
    struct Command {
        int line = 0;
        Verb verb = Verb::Press;
        int control = 0;
        int index = 0;      // choose: item; saveas: kind
        bool on = false;    // tick, select-cluster
        int x = 0, y = 0;   // click: the point; select-cluster: x is the row's item data
        Answer answer = Answer::Ok;
        Image image = Image::Work;
        std::string text;   // set: value; export-view, dump, saveas: path; advanced: value
        const ImportOption* option = nullptr;
        std::string words;  // the command as written, for messages
        std::vector<std::string> dialogLine;   // dialog: the line queued for the dialog text names
    };

private:
    bool parse(const std::vector<std::string>& words, Command& command, std::string& error) const;
    bool execute(const Command& command);   // false when it failed
    // The status of a command's result: false, said on err, when it stopped or failed.
    bool presented(const Command& command, const CommandResult& result);
    void printControl(int id);
    void printPalette();    // the current chip's colours: [Palette] CHIP I Y U V
    // saveas of a Commodore kind: the layout the name's extension belongs to is pressed first
    // in its dialog, as a person picking it would.
    void preselectNamedLayout(int kind, const std::string& path);
    // Each queued dialog line whose dialog never opened, told with its script line.
    void reportWaitingDialogLines();
    void printSettings();   // the import settings in field order: [Settings] NAME VALUE
    void complain(const Command& command, const std::string& text);

    Workspace& ws_;
    ConsoleUi& ui_;
    std::ostream& out_;
    std::ostream& err_;
    std::string name_;
    bool closed_ = false;   // "close" ended the window: the lines after it do not run
    std::vector<Command> commands_;
};

// Runs a script's text in a fresh workspace: the exit status of "pictavorn run" (0, 1 or 2).
int runScript(const std::string& script, const std::string& scriptName, std::ostream& out, std::ostream& err,
              PictureDecoder* decoder);
// Reads the script from a file, or from standard input for "-".
int runScriptFile(const std::string& path, std::ostream& out, std::ostream& err, PictureDecoder* decoder);
