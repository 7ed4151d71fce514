#pragma once
// How the workspace reaches the person: the one interface every front end implements
// (the window with real widgets, the command line with a console).

#include <string>

class DialogModel;
class Raster;
enum class DialogEnd;
struct CommandResult;

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel,
                     SaveDiscardCancel,   // before work is lost: save it, let it go, or stay
};
enum class Answer { Ok, Cancel, Yes, No,
                    Save, Discard,
};
enum class ViewId { Source, Work };

// A file-open or file-save dialog. filter is in Qt's form: "Name (*.a *.b);;Other (*)".
struct FileDialogRequest {
    bool save = false;
    std::string caption;
    std::string filter;
    int filterIndex = 0;            // 0-based entry of filter selected at first
    std::string defaultExtension;   // without the dot; empty for none
    std::string initialPath;
};

// The result of the "Save Image As..." dialog: a LayoutFamily (output/Layouts.h) by its number,
// or one of these.
constexpr int SaveKindNone = -1;
constexpr int kSaveKindCancelled = -2;

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    // The front end's presenter of a command's result (a button pressed): its words, if it
    // has any (CommandResult::speaks), as the front end shows a message.
    virtual void present(const CommandResult& result) = 0;
    // Asks a question; a front end that cannot ask takes defaultAnswer.
    virtual Answer ask(const std::string& text, const std::string& caption, Buttons buttons,
                       MessageIcon icon, Answer defaultAnswer) = 0;
    // The workspace changed what a control shows (text, items, selection, tick, enabled).
    virtual void controlChanged(int id) = 0;
    // A view has a new raster to show.
    virtual void showView(ViewId view, const Raster& raster) = 0;
    // False for a front end that shows no views: the workspace then renders none.
    virtual bool showsViews() const { return true; }
    // The cluster list's rows changed: their texts, their order or which are selected.
    virtual void clusterListChanged() = 0;
    virtual void setClusterWindowVisible(bool visible) = 0;
    // The cluster window's caption and report changed (it may be hidden).
    virtual void setClusterReport(const std::string& caption, const std::string& text) = 0;
    virtual void beep(int frequency, int milliseconds) = 0;
    virtual void trace(const std::string& line) = 0;
    // A long command has done so much of its total: a chance to repaint. False asks the
    // command to stop.
    virtual bool progress(int done, int total) = 0;

    // A file-open or file-save dialog: false when cancelled; path receives the name chosen.
    virtual bool chooseFile(const FileDialogRequest& request, std::string& path) = 0;
    // Every other dialog: runs the model modally until OK or Cancel ends it. The model holds
    // what the dialog hands back.
    virtual DialogEnd runDialog(DialogModel& dialog) = 0;
    // False for a front end that runs no dialogs: a command that is nothing but a dialog
    // ("Advanced...") is not available there.
    virtual bool runsDialogs() const { return true; }
    // The window's title (Workspace::titleText) may have changed.
    virtual void titleChanged() {}
    // The views are drawn at another zoom (Workspace::viewZoom); the pictures are the same.
    virtual void zoomChanged() {}
};

// The monitor as the platform reports it.
struct MonitorInfo {
    int mmWidth = 0;
    int mmHeight = 0;
    int pxWidth = 0;
    int pxHeight = 0;
};

inline const char* kAppTitle = "Pictavorn";
// The question before the window closes on work not saved.
inline const char* kCloseQuestion = "The work image has changes that are not saved. Save them before closing?";
inline const char* kVersionText = "Pictavorn Version 1.8";
// The About box's line on what the program is; the Qt version it runs on follows it.
inline const char* kPurposeText = "Turns pictures into graphics for Commodore 8-bit computers.";
inline const char* kLicenceText = "Free software under the MIT licence.";
