#pragma once
// The document: what a run works on and keeps — the picture file, source and work images with
// their analysis data, the cluster set and the old font, the chip palettes with one subset
// cache per chip, and the settings of the next import and of Save As. The window's own state
// (control values, views) lives apart, in WindowState.
//
// The document keeps its own rules: the changes that tie images, analysis data, clusters,
// palettes and caches together are operations that return a DocumentError, and it needs no
// interface to the person. Questions are asked, and errors put into words, by the caller.

#include <optional>
#include <string>
#include <vector>

#include "palette/ChipPalette.h"
#include "chips/SubsetCache.h"
#include "chips/TextScreen.h"
#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/ImportSettings.h"
#include "image/PictureFile.h"
#include "image/PictureImport.h"
#include "image/RasterPicture.h"
#include "image/YuvImage.h"
#include "output/SaveSettings.h"
#include "workspace/WorkHistory.h"

class PictureDecoder;
struct FitPlan;

// How hard Make and Fast work on the final characters: as the window's own steps do, or with
// passes of exact rebuilding and matching after them (slower, closer to the picture).
// Standard: Make as its cycles leave it; High: after them Lloyd's passes to convergence and a
// round that moves poor characters to the cells served worst; Best: more such rounds.
enum class FontQuality { Standard, Best, High };

// Why an operation of the document did not (wholly) happen.
enum class DocumentError {
    None,
    NoSource,             // no source image to take from
    NoWork,               // no work image to work on
    AnalysisCopyFailed,   // the work analysis did not come over complete from the source's
    OutOfMemory,
    ClusterSetFailed,     // the cluster set could not be bound to the new work cells
    BadCellSize,          // the cell size asked for does not divide the image
    CannotAlign,          // the work image's size gives no whole cells in the source's proportion
    AnalysisFailed,       // measuring the cells failed (a grid out of bounds, or no memory)
};

// What a copy of the source into the work image does with the clusters.
enum class ClusterPolicy {
    Reset,           // every cluster deleted, the set bound to the new cells
    ResizeAndKeep,   // the clusters kept over the new cells (the same number of cells)
    Keep,            // the clusters kept: the cells are as they were
};

// A VIC-II picture file taken as the source, or why not.
enum class Vic2Import { NotOne, Refused, Done };

// A chip's palette written apart from the document (as a palette file is read): its own copy
// of the colours and no table, until Document::setChipColours takes the colours.
struct PaletteDraft {
    explicit PaletteDraft(const ChipPalette& chip);
    PaletteDraft(const PaletteDraft&) = delete;
    PaletteDraft& operator=(const PaletteDraft&) = delete;

    std::vector<ChipColor> colours;
    ChipPalette palette;   // the chip's count and subset, its colours those above
};

class Document {
public:
    Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const CYuvImage& sourceImage() const { return sourceImage_; }
    const CYuvImage& workImage() const { return workImage_; }
    const CAnalysisData& sourceAnalysis() const { return sourceAnalysis_; }
    const CAnalysisData& workAnalysis() const { return workAnalysis_; }
    const CClusterSet& clusterSet() const { return clusterSet_; }
    const CClusterSet& oldFont() const { return oldFont_; }
    // The fixed character set "Old" loaded with "Fixed", and the text screen Match All made of it.
    const std::optional<GlyphSet>& fixedGlyphs() const { return fixedGlyphs_; }
    void setFixedGlyphs(const GlyphSet& glyphs) { fixedGlyphs_ = glyphs; }
    const std::optional<TextScreen>& textScreen() const { return textScreen_; }
    void setTextScreen(const TextScreen& screen) { textScreen_ = screen; }
    const PictureFile& pictureFile() const { return pictureFile_; }
    const ImportSettings& importSettings() const { return importSettings_; }
    const SaveSettings& saveSettings() const { return saveSettings_; }
    void setImportSettings(const ImportSettings& settings) { importSettings_ = settings; }
    // Save As writes its choices as it goes; they hold no rule of the document.
    SaveSettings& editSaveSettings() { return saveSettings_; }

    // The four program-wide chip palettes, and the chip Color, Dither and Save As work with.
    const ChipPalettes& chips() const { return chips_; }
    VideoChip currentChipId() const { return currentChip_; }
    const ChipPalette& currentChip() const { return chips_[currentChip_]; }
    void selectChip(VideoChip chip) { currentChip_ = chip; }
    // The chip's colours as first loaded; its table is built on its first use.
    void loadChipColours(VideoChip chip) { chips_.loadColours(chip); }
    // Each chip keeps its own cache of colour subsets.
    const SubsetCache& subsetCache(VideoChip chip) const { return subsetCaches_[cacheIndex(chip)]; }
    const SubsetCache& currentCache() const { return subsetCache(currentChip_); }

    FontQuality fontQuality() const { return fontQuality_; }
    void setFontQuality(FontQuality quality) { fontQuality_ = quality; }

    // True once both passes of the analysis are done (colour-limited data included).
    static bool analysisComplete(const CAnalysisData& a) { return a.state >= AnalysisComplete; }
    bool workComplete() const { return analysisComplete(workAnalysis_); }
    bool sourceComplete() const { return analysisComplete(sourceAnalysis_); }

    // Import into the source image. openPicture opens and probes the file (it stays open for
    // the reading); any picture is then read with the import settings and its cells measured.
    // A file that announces no picture format but is a VIC-II picture file by its size and
    // load address (or name) opens as the picture it shows, 320 x 200; without an output
    // size it keeps the screen's cells, one for each 8 x 8 of those pixels. importVic2Picture
    // takes such a file's own pixels as they are when the settings would only reproduce them,
    // and refuses one whose colours cannot be a picture. closePicture frees the file. A text
    // screen's workspace (.petmate, or JSON) opens as the screen it shows in the VIC-II's
    // colours; screenRefusal says why one was refused.
    PictureInfo openPicture(const std::string& path, PictureDecoder* decoder, std::string* openError);
    Vic2Import importVic2Picture();
    const std::string& screenRefusal() const { return screenRefusal_; }
    ImportResult importPicture(const PictureInfo& info);
    void closePicture() { pictureFile_.close(); }
    // A picture already in memory becomes the source, its cells measured at cellW x cellH (with
    // no cell size given, the source has no analysis until an import or Exchange).
    DocumentError takeSourcePicture(const CYuvImage& image, int cellW = 0, int cellH = 0);
    // The source becomes a copy of image and analysis (Exchange).
    DocumentError replaceSource(const CYuvImage& image, const CAnalysisData& analysis);

    // Copy: the work image and its analysis restart from the source's. Keep when the work
    // image and its cells already match the source's; otherwise the caller chooses Reset or,
    // when cellCountsMatch(), ResizeAndKeep. Cells of clusters kept keep their membership.
    ClusterPolicy copyPolicy() const;
    bool cellCountsMatch() const;
    DocumentError copySourceToWork(ClusterPolicy policy);
    // Without a work image, the source's pixels become it (no analysis, no clusters).
    DocumentError fillEmptyWorkFromSource();
    // The work image's pixels replaced; realignWork must follow, as after any in-place change.
    DocumentError replaceWorkImage(const CYuvImage& image);
    // After the work pixels changed: the work cells measured anew, with the cell size given or
    // (0, 0) the one that fits the image. When the grid stays, every cell keeps its cluster
    // and flags; when it changes (gridChanged says so), every cluster is deleted.
    DocumentError realignWork(int cellW = 0, int cellH = 0, bool* gridChanged = nullptr);

    // Every cluster deleted; the work cells lose their membership.
    void deleteAllClusters();
    // The old font emptied; no work cell stands for one of its characters any more.
    void clearOldFont();

    // A chip's colours set (as many as it has): its nearest-colour table follows them and its
    // cached subsets go. restoreChipColours puts back the colours its subsets were made with
    // (a cancelled edit): only the table follows.
    DocumentError setChipColours(VideoChip chip, const std::vector<ChipColor>& colours);
    DocumentError restoreChipColours(VideoChip chip, const std::vector<ChipColor>& colours);

    // Parts edited in place, each by those named. The work pixels: Dither, Color and Build
    // Image (realignWork follows where the cells must be measured anew). The work cells: their colour
    // lists (Color) and their membership (the cluster commands). The cluster set and the old
    // font: the cluster commands. The current chip: the palette editor writes its colours as
    // the person works (setChipColours or restoreChipColours follows), the engines its subset
    // scratch; its subset cache: the colour limit.
    CYuvImage& editWorkImage() { return workImage_; }
    CAnalysisData& editWorkAnalysis() { return workAnalysis_; }
    CClusterSet& editClusterSet() { return clusterSet_; }
    CClusterSet& editOldFont() { return oldFont_; }
    ChipPalette& editCurrentChip() { return chips_[currentChip_]; }
    SubsetCache& editCurrentCache() { return subsetCaches_[cacheIndex(currentChip_)]; }

    // The steps of the work that can be taken back. beginChange keeps what the work image, its
    // analysis, the clusters and the old font (and the source, withSource) hold before a
    // change; endChange makes that the newest step, named step, when anything of it changed
    // (true then) and forgets the steps taken back. undo and redo swap the document with the
    // newest step of their stack; false when there is none.
    void beginChange(bool withSource);
    bool endChange(const std::string& step);
    bool undo();
    bool redo();
    const WorkHistory& history() const { return history_; }
    void setHistoryLimits(int steps, size_t budget) { history_.setLimits(steps, budget); }

private:
    DocumentError measureSource(int cellW, int cellH);
    ImportResult padSource(const FitPlan& plan);
    // The VIC-II picture file open, if it is one.
    enum class ScreenFile { None, Refused, Taken };
    ScreenFile probeScreenFile(const std::string& path);
    // A text screen's workspace, when the file is one.
    ScreenFile probeTextScreen(const std::string& path, int64_t length);
    // The screen image shown as the picture's raster of width x height.
    ScreenFile showScreenImage(int width, int height);
    bool screenAsItIs() const;
    // Caches are kept in the order TED, VIC-I, VIC-II, VDC.
    static int cacheIndex(VideoChip chip);
    void saveState(WorkState& state, bool withSource) const;
    void restoreState(const WorkState& state);
    bool sameState(const WorkState& state) const;
    // The newest step of from taken, the document as it is now put on to in its place.
    bool swapWithStep(bool fromUndo);

    // Member order is construction order; destruction runs the other way.
    ImportSettings importSettings_;
    PictureFile pictureFile_;
    CYuvImage sourceImage_;
    CYuvImage workImage_;
    // A VIC-II picture file open: its own pixels, and the picture they show.
    ScreenFile screenFile_ = ScreenFile::None;
    CYuvImage screenImage_;
    RasterPicture screenPicture_;
    std::string screenRefusal_;
    SaveSettings saveSettings_;
    CAnalysisData sourceAnalysis_;
    CAnalysisData workAnalysis_;
    CClusterSet clusterSet_;
    CClusterSet oldFont_;
    std::optional<GlyphSet> fixedGlyphs_;
    std::optional<TextScreen> textScreen_;
    ChipPalettes chips_;
    SubsetCache subsetCaches_[kChipCount];
    VideoChip currentChip_ = VideoChip::TED;
    FontQuality fontQuality_ = FontQuality::Standard;
    WorkHistory history_;
    bool changing_ = false;   // between beginChange and endChange
};
