#pragma once
// Everything the main window owns except its widgets: the document (images, analysis data,
// cluster sets, palettes and caches, settings) and the window state (control values, views).
// Every command behind a button is an entry of the command table, every other control's
// behaviour a row of the control handlers; the cluster list, its marks on the work view and the
// cluster window are clusters(). The person is reached only through UserInterface.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/ClusterListView.h"
#include "workspace/Command.h"
#include "workspace/Controls.h"
#include "workspace/Document.h"
#include "workspace/FileNames.h"
#include "workspace/UserInterface.h"
#include "workspace/WindowState.h"

class PictureDecoder;

class Workspace {
public:
    Workspace(UserInterface& ui, PictureDecoder* decoder);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace();

    // Start-up (the window's initialisation steps) and shut-down.
    void initialise(const MonitorInfo& monitor);
    void close();
    // Before the window closes: true when it may, asking first when the work image has changed
    // since it was last saved (Save runs Save As; Discard closes; Cancel, the default, stays).
    bool confirmClose();
    // Save As wrote the work image.
    void workSaved();

    // Controls, as the person uses them.
    const ControlState& control(int id) const { return window_.control(id); }
    const std::string& text(int id) const { return control(id).text; }
    int selection(int id) const { return control(id).selection; }
    bool checked(int id) const { return control(id).checked; }
    // Each runs the control's handler of that event, when it has one (ControlHandlers.h).
    void typeText(int id, const std::string& text);   // text changed
    void leaveControl(int id);                        // focus lost
    void chooseItem(int id, int index);               // a list selection
    void setChecked(int id, bool checked);
    // A button pressed: its command with the parameters the window holds (read from the
    // controls, or asked in its dialogs); the result goes to the front end's presenter too.
    CommandResult press(int id);
    // The command of a button with parameters filled by the caller; nothing is presented.
    CommandResult run(int id, const CommandParams& params);
    // The button can be used with this front end (it is enabled).
    bool enabled(int id) const;
    // The button is enabled and its command has something to work on: else a press does nothing.
    bool available(int id) const;
    // The button's command takes long whatever the picture (Make, Fast, Color at its best), so
    // a front end shows its progress from the start.
    bool longWork(int id) const;
    void displayChanged(const MonitorInfo& monitor);
    void about();

    // The last change a command made to the work image, the clusters or the old font taken
    // back, or taken again: the window then shows the work as it was. Nothing to do when none.
    CommandResult undo();
    CommandResult redo();
    bool canUndo() const { return doc_.history().canUndo(); }
    bool canRedo() const { return doc_.history().canRedo(); }
    // The window's title: the picture's name (the file last imported or saved) with a mark
    // while the work image is not saved, then the program's name.
    std::string titleText() const;
    const std::string& pictureName() const { return pictureName_; }
    // The pictures imported lately, the newest first, at most kRecentFiles; a front end that
    // remembers them between runs puts them back with setRecentFiles.
    static constexpr size_t kRecentFiles = 8;
    const std::vector<std::string>& recentFiles() const { return recentFiles_; }
    void setRecentFiles(const std::vector<std::string>& files);
    // Where "Browse..." and "Open..." look while "File" is empty: the folder of the last run.
    const std::string& startFolder() const { return startFolder_; }
    void setStartFolder(const std::string& folder) { startFolder_ = folder; }
    // How the views are drawn: each picture pixel as zoom x zoom pixels of the screen, or, at
    // 0, the largest whole factor that fits the view. The pictures themselves stay as they are.
    static constexpr int kMaxZoom = 16;
    int viewZoom() const { return viewZoom_; }
    void setViewZoom(int zoom);
    // One whole step in (step 1) or out (-1) from the factor the views are drawn at now.
    void zoomBy(int step, int shownFactor) { setViewZoom(std::max(1, std::max(shownFactor, 1) + step)); }

    Document& document() { return doc_; }
    const Document& document() const { return doc_; }
    WindowState& window() { return window_; }
    const WindowState& window() const { return window_; }
    UserInterface& ui() { return ui_; }
    const UserInterface& ui() const { return ui_; }
    PictureDecoder* decoder() const { return decoder_; }

    // The cluster list, the selection marks and the cluster window.
    ClusterListView& clusters() { return clusters_; }

    // Operations the commands share.
    CommandResult copyWorkImage();   // Copy, also run by New and Exchange
    CommandResult ResetWorkImage(ClusterPolicy policy);
    int RealignWorkAnalysis(int newCellW = 0, int newCellH = 0);
    // The same, as a command's result: why it could not realign, for the command to return.
    CommandResult realignWork(int newCellW = 0, int newCellH = 0);
    void RenderSourceView();
    // "Scale" tells the view the next import gives, when the import settings fix its size.
    void showNextImportScale();
    void RenderWorkView(const CYuvImage* image = nullptr);
    // True when the work view and its clean copy exist.
    bool workViewShown() const;
    // A long command's progress; false when the person asked it to stop.
    bool progress(int done, int total) { return ui_.progress(done, total); }

    // Messages of the controls' handlers and of a command still at work (a command's own
    // failure is its result): the application title as caption unless one is given. A message
    // without an icon named reports something that could not be done, so it carries a warning.
    void message(const std::string& text, MessageIcon icon = MessageIcon::Warning,
                 const std::string& caption = kAppTitle);
    Answer ask(const std::string& text, const std::string& caption, Buttons buttons,
               Answer defaultAnswer, MessageIcon icon = MessageIcon::Question);
    void quickInfo(const std::string& text) { setControlText(ctl::QuickInfo, text); }

    // Program-side changes of controls (the front end is told; edits run their change handler).
    void setControlText(int id, const std::string& text);
    void setSelection(int id, int index);
    void setControlChecked(int id, bool checked);
    void setEnabled(int id, bool enabled);
    // The integer and decimal values of an edit, read as prefixes (no number reads as 0). An
    // integer past the range of int saturates; base 0 reads 0x for hexadecimal and 0 for octal.
    int controlInt(int id, int base = 10) const;
    double controlDouble(int id) const;
    float strength(int id) const;   // "Y", "U", "V" edits as 0..1

private:
    CommandResult perform(int id, const CommandParams* params);
    // After a command, an undo or a redo: what it changed, as the window shows it.
    void afterChange(int id, const CommandParams& params, const CommandResult& result);
    // The cluster list, marks, work view and edits of the work as the document now holds it.
    void showRestoredWork();
    void runChangeHandler(int id);
    void refreshAvailability();
    // The work image differs from the one last saved (or there is one and none was saved).
    bool workUnsaved() const;
    // View size of both views: dw x dh at scale s.
    void viewSize(int& dw, int& dh, float& s) const;
    // The same for a source image of width x height.
    void viewSizeOf(int width, int height, int& dw, int& dh, float& s) const;
    // RenderToBitmap of a view in a "Filter" type, the PAL screen at the target's pixel width.
    int renderImage(const CYuvImage& image, Raster& view, int w, int h, int type) const;

    UserInterface& ui_;
    PictureDecoder* decoder_;
    Document doc_;
    WindowState window_;
    ClusterListView clusters_{*this};
    bool initialised_ = false;
    int depth_ = 0;             // commands under way (a command may press another)
    std::string pictureName_;   // the file's name without its folder; "" before any
    std::vector<std::string> recentFiles_;
    std::string startFolder_;
    int viewZoom_ = 0;
    uint64_t savedWork_;   // fingerprint of the work image last saved; of none at first
};
