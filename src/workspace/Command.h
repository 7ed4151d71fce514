#pragma once
// Every command behind a button is one entry of the command table: the control it belongs to,
// whether it can be used now, its parameters and what it does. The window, "run" and "convert"
// all call the same entry: the window and "run" through Workspace::press, which reads the
// parameters from the window state (the controls, or the command's dialogs), "convert" through
// Workspace::run with parameters it fills itself.
//
// The result is the only way a command tells how it went. A command shows no message for its
// own failure: it returns it, and each front end has one presenter that turns the result into
// a message box (the window), a "[Caption] text" line and the exit status ("run") or a line on
// standard error ("convert"). What a command says while it still works (the statistics of a
// stage before the next one, a note that a search ended early) is information, shown through
// the interface as it happens; what it ends with (the reason it stopped, or the report that is
// its product, as Error Info's) is its result.
//
// A stop or a failure makes "run" exit with 1 and ends "convert" with 1, both with the result's
// words. A press that finds nothing to do is no failure of a script, as nothing happens in the
// window; "convert" ends with 1 there too, as the file it was asked for cannot follow.

#include <string>
#include <variant>
#include <vector>

#include "chips/CellPlacement.h"
#include "chips/LineColours.h"
#include "image/ImportSettings.h"
#include "output/SaveSettings.h"
#include "workspace/UserInterface.h"

class Workspace;
enum class FontQuality;   // Document.h

enum class CommandStatus {
    Done,           // it did its work; message: the report it produced, if any
    NotAvailable,   // it did nothing and says nothing: no work to do, or a stop the window keeps silent
    Stopped,        // it could not do its work; message says why
    Cancelled,      // the person said no, or asked it to stop
    Failed,         // an error of the system (a file, memory); message says which
};

struct CommandResult {
    CommandStatus status = CommandStatus::Done;
    // Why it stopped or failed, or the report of a command done; "" for none.
    std::string message;
    // The message box's caption ("" for the application's title) and icon.
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    // Done, with something the person should know that Quick Info has shown already (a file
    // written that will not show the work image as it is).
    std::string note;
    // Failures after the first (the message), told after it in the same way.
    std::vector<std::string> further;

    bool done() const { return status == CommandStatus::Done; }
    // Stopped or failed: the exit status of a command line is 1.
    bool failedToRun() const { return status == CommandStatus::Stopped || status == CommandStatus::Failed; }
    // It has words for the person: the report of a command done, or why it stopped or failed
    // (a note is Quick Info's; a cancelled command or one with nothing to do says nothing).
    bool speaks() const { return !message.empty() && (done() || failedToRun()); }
    // What the person is told, in order: the message, then the further failures.
    std::vector<std::string> words() const
    {
        std::vector<std::string> all;
        if (speaks())
            all.push_back(message);
        if (failedToRun())
            all.insert(all.end(), further.begin(), further.end());
        return all;
    }
    // Another reason to stop: the result, unless it has stopped already.
    void alsoStopped(const std::string& text)
    {
        if (done())
            *this = stopped(text);
        else
            further.push_back(text);
    }
    const std::string& captionOr(const std::string& title) const { return caption.empty() ? title : caption; }

    static CommandResult ok() { return {}; }
    // Done, with the report it produced, shown in a box of its own caption.
    static CommandResult report(std::string text, std::string caption)
    {
        return {CommandStatus::Done, std::move(text), std::move(caption), MessageIcon::None, {}, {}};
    }
    static CommandResult noted(std::string note) { return {CommandStatus::Done, {}, {}, MessageIcon::None, std::move(note), {}}; }
    static CommandResult nothing() { return {CommandStatus::NotAvailable, {}, {}, MessageIcon::None, {}, {}}; }
    static CommandResult stopped(std::string text, MessageIcon icon = MessageIcon::Warning, std::string caption = {})
    {
        return {CommandStatus::Stopped, std::move(text), std::move(caption), icon, {}, {}};
    }
    static CommandResult cancelled() { return {CommandStatus::Cancelled, {}, {}, MessageIcon::None, {}, {}}; }
    static CommandResult failed(std::string text, MessageIcon icon = MessageIcon::Warning, std::string caption = {})
    {
        return {CommandStatus::Failed, std::move(text), std::move(caption), icon, {}, {}};
    }
};

// The colour strengths of "Y", "U", "V", each 0..1.
struct Strengths {
    float y = 0.8f, u = 0.7f, v = 0.75f;
    // From per cent, as the edits hold them (clamped to 0..100 as leaving an edit does).
    static Strengths ofPercent(int y, int u, int v)
    {
        auto one = [](int p) { return float((p < 0 ? 0 : p > 100 ? 100 : p) * 0.01); };
        return {one(y), one(u), one(v)};
    }
};

// The parameters of the commands that have inputs; a command without any takes NoParams.
struct NoParams {};
struct ImportParams {
    std::string path;          // "File"
    ImportSettings settings;   // the cell size, the pixel aspect and "Advanced..."'s settings
};
struct ColorParams {
    int perCell = 2;          // "/Cell"
    Strengths strengths;
    int background = 0;       // the "Background" item
    bool best = false;        // "Best"
    DitherMode dither = DitherMode::Diffusion;   // "Dithering"
    LineMode lineMode = LineMode::Standard;       // "Mode"
    FliBug fliBug = FliBug::Blank;                // "FLI bug"
    bool screenPair = false;  // with two colours: one pair for every cell, the screen's
    bool palScreen = false;   // Best judged as a PAL screen shows the result
    int threads = 0;          // of "Best": 0 for one per core
};
struct DitherParams {
    Strengths strengths;
};
// Make and Fast.
struct MakeParams {
    int maxClusters = 0;   // "Max"
    int newLimit = -1;     // "New": new characters beside an old font; negative for no limit
    bool andDither = true;
    FontQuality fontQuality{};   // Standard
    Strengths strengths;
};
struct SplitParams {
    int newLimit = -1;
};
struct ViewFontParams {
    Strengths strengths;   // of a dithered font
};
struct ApplyParams {
    int waveletType = 0;   // the "Type" item
};
struct ErrorInfoParams {
    int perCell = 2;   // "/Cell", for the quality of the file
};
struct SaveAsParams {
    std::string path;
    SaveType saveType = SaveType::ColourBmp;
    int loadAddress = -1;    // -1 for none
    bool includeHeader = true;
    int perCell = 2;         // "/Cell"
    bool program = false;    // a runnable program of the layout
    int border = -1;         // the program's border colour; -1: the picture's background
};

using CommandParams = std::variant<NoParams, ImportParams, ColorParams, DitherParams, MakeParams, SplitParams,
                                   ViewFontParams, ApplyParams, ErrorInfoParams, SaveAsParams>;

struct Command {
    int id;                                   // the control id of its button
    bool (*enabled)(const Workspace& ws);     // the button can be used with this front end
    bool (*available)(const Workspace& ws);   // it has something to work on: else a press does nothing
    // The window's way to the parameters: read from the controls, or asked in the command's
    // dialogs. Done when params holds them, else what the press ends with.
    CommandResult (*fromWindow)(Workspace& ws, CommandParams& params);
    CommandResult (*run)(Workspace& ws, const CommandParams& params);
    // What Cancel leaves while it runs; nullptr for a command that reports no progress.
    const char* cancelNote;
};

// The command of a button; nullptr for a button whose command is not built yet.
const Command* findCommand(int id);
const std::vector<Command>& commandTable();

// Availability rules shared by table rows.
bool alwaysAvailable(const Workspace& ws);
