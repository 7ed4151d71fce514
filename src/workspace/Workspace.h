#pragma once
// Everything the main window owns except its widgets: images, analysis data, cluster sets,
// settings, chip palettes and caches, the views as rasters and the values of the controls.
// Every command behind a button lives here; the person is reached only through UserInterface.

#include <map>
#include <string>
#include <vector>

#include "palette/ChipPalette.h"
#include "chips/SubsetCache.h"
#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/ImportSettings.h"
#include "image/PictureFile.h"
#include "image/Raster.h"
#include "image/YuvImage.h"
#include "output/SaveSettings.h"
#include "workspace/Controls.h"
#include "workspace/FileNames.h"
#include "workspace/UserInterface.h"

class PictureDecoder;


struct ControlState {
    std::string text;                  // edits
    std::vector<std::string> items;    // drop-down lists
    int selection = -1;                // drop-down lists
    bool checked = false;              // check boxes
    bool enabled = true;
    int rangeMin = 0, rangeMax = 0;    // spins
};

struct ClusterListRow {
    int cluster;
    int matches;
};

class Workspace {
public:
    Workspace(UserInterface& ui, PictureDecoder* decoder);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace();

    // Start-up (the window's initialisation steps) and shut-down.
    void initialise(const MonitorInfo& monitor);
    void close();

    // Controls, as the person uses them.
    const ControlState& control(int id) const;
    const std::string& text(int id) const { return control(id).text; }
    int selection(int id) const { return control(id).selection; }
    bool checked(int id) const { return control(id).checked; }
    void typeText(int id, const std::string& text);   // text changed: runs the change handler
    void leaveControl(int id);                        // focus lost: runs the focus handler
    void chooseItem(int id, int index);               // a list selection: runs its handler
    void setChecked(int id, bool checked);
    void press(int id);                               // a button
    void displayChanged(const MonitorInfo& monitor);
    void about();

    // Commands behind the buttons.
    void browse();
    void importPicture();
    void copyCommand() { copyWorkImage(); }
    bool copyWorkImage();   // false when a prompt was cancelled
    void newCommand();
    void exchangeCommand();
    void bigCommand();
    void errorInfoCommand();
    void saveAsCommand();
    void ditherCommand();
    void colorCommand();
    void advancedCommand();

    // Operations the commands share.
    void ResetWorkImage(bool reset, bool resize);
    int RealignWorkAnalysis(int newCellW = 0, int newCellH = 0);
    void RenderSourceView();
    void RenderWorkView(const CYuvImage* image = nullptr);
    void SaveCleanView();
    void RestoreCleanView();
    void MarkCells(int cols, int rows, int c0, int r0, int c1, int r1);
    // True once both passes of the analysis are done (colour-limited data included).
    static bool analysisComplete(const CAnalysisData& a) { return a.state >= 2; }
    // View size of both views: dw x dh at scale s.
    void viewSize(int& dw, int& dh, float& s) const;

    // Messages: the application title as caption unless one is given. A message without an
    // icon named reports a command that could not do its work, so it carries a warning.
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
    void clearClusterList();
    // The integer and decimal values of an edit, read as prefixes (no number reads as 0).
    int controlInt(int id) const;
    double controlDouble(int id) const;
    float strength(int id) const;   // "Y", "U", "V" edits as 0..1

    UserInterface& ui;
    PictureDecoder* decoder;

    // Images and views.
    CYuvImage sourceImage;
    CYuvImage workImage;
    PictureFile pictureFile;
    Raster sourceView;
    Raster workView;
    Raster workViewClean;
    double yourPixel = 1.0;
    ImportSettings importSettings;
    // Analysis and clustering.
    CAnalysisData sourceAnalysis;
    CAnalysisData workAnalysis;
    CClusterSet clusterSet;
    CClusterSet oldFont;
    bool clusterInfoVisible = false;
    uint8_t listUpdating = 0;
    std::vector<ClusterListRow> clusterListRows;
    // Chips and colour limiting.
    ChipPalettes chips;
    ChipPalette* currentChip = nullptr;
    SubsetCache* currentCache = nullptr;
    SubsetCache subsetCaches[4];   // TED, VIC-I, VIC-II, VDC
    SaveSettings saveSettings;

    // Index into subsetCaches of a chip (caches are kept in the order TED, VIC-I, VIC-II, VDC).
    static int cacheIndex(VideoChip chip);
    VideoChip currentChipId() const;

private:
    void runChangeHandler(int id);
    void hideClusterWindow();
    void selectChip(int position);
    void cellSizeChanged(int id);
    void outPixelChanged();
    void yourPixelLeft();
    void strengthLeft(int id);
    static double monitorRatio(const MonitorInfo& monitor);

    std::map<int, ControlState> controls_;
    bool initialised_ = false;
};
