#pragma once
// Every command behind a button is one entry of the command table: the control it belongs to,
// whether it can be used now, and what it does. The window, "run" and "convert" all call the
// same entry, through Workspace::press.

#include <string>
#include <vector>

class Workspace;

enum class CommandStatus {
    Done,        // it did its work
    Stopped,     // it could not do its work; message says why (already told to the person)
    Cancelled,   // the person said no, or asked it to stop
    Failed,      // an error of the system (a file, memory); message says which
};

struct CommandResult {
    CommandStatus status = CommandStatus::Done;
    // What the command told the person (a failure, or the report it produced); "" for none.
    std::string message;

    bool done() const { return status == CommandStatus::Done; }

    static CommandResult ok(std::string text = {}) { return {CommandStatus::Done, std::move(text)}; }
    static CommandResult stopped(std::string text = {}) { return {CommandStatus::Stopped, std::move(text)}; }
    static CommandResult cancelled() { return {CommandStatus::Cancelled, {}}; }
    static CommandResult failed(std::string text) { return {CommandStatus::Failed, std::move(text)}; }
};

struct Command {
    int id;                                   // the control id of its button
    bool (*available)(const Workspace& ws);   // usable now
    CommandResult (*run)(Workspace& ws);
};

// The command of a button; nullptr for a button whose command is not built yet.
const Command* findCommand(int id);
const std::vector<Command>& commandTable();

// Availability rules shared by table rows.
bool alwaysAvailable(const Workspace& ws);
