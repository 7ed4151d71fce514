#pragma once
// The document: what a run works on and keeps — the picture file, source and work images with
// their analysis data, the cluster set and the old font, the chip palettes with one subset
// cache per chip, and the settings of the next import and of Save As. The window's own state
// (control values, views) lives apart, in WindowState.

#include "palette/ChipPalette.h"
#include "chips/SubsetCache.h"
#include "cluster/AnalysisData.h"
#include "cluster/ClusterSet.h"
#include "image/ImportSettings.h"
#include "image/PictureFile.h"
#include "image/YuvImage.h"
#include "output/SaveSettings.h"

// How hard Make and Fast work on the final characters: as the window's own steps do, or with
// passes of exact rebuilding and matching after them (slower, closer to the picture).
enum class FontQuality { Standard, Best };

class Document {
public:
    Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    CYuvImage& sourceImage() { return sourceImage_; }
    const CYuvImage& sourceImage() const { return sourceImage_; }
    CYuvImage& workImage() { return workImage_; }
    const CYuvImage& workImage() const { return workImage_; }
    CAnalysisData& sourceAnalysis() { return sourceAnalysis_; }
    const CAnalysisData& sourceAnalysis() const { return sourceAnalysis_; }
    CAnalysisData& workAnalysis() { return workAnalysis_; }
    const CAnalysisData& workAnalysis() const { return workAnalysis_; }
    CClusterSet& clusterSet() { return clusterSet_; }
    const CClusterSet& clusterSet() const { return clusterSet_; }
    CClusterSet& oldFont() { return oldFont_; }
    const CClusterSet& oldFont() const { return oldFont_; }
    PictureFile& pictureFile() { return pictureFile_; }
    const PictureFile& pictureFile() const { return pictureFile_; }

    ImportSettings& importSettings() { return importSettings_; }
    const ImportSettings& importSettings() const { return importSettings_; }
    SaveSettings& saveSettings() { return saveSettings_; }
    const SaveSettings& saveSettings() const { return saveSettings_; }

    // The four program-wide chip palettes, and the chip Color, Dither and Save As work with.
    ChipPalettes& chips() { return chips_; }
    const ChipPalettes& chips() const { return chips_; }
    VideoChip currentChipId() const { return currentChip_; }
    ChipPalette& currentChip() { return chips_[currentChip_]; }
    const ChipPalette& currentChip() const { return chips_[currentChip_]; }
    void selectChip(VideoChip chip) { currentChip_ = chip; }
    // Each chip keeps its own cache of colour subsets.
    SubsetCache& subsetCache(VideoChip chip) { return subsetCaches_[cacheIndex(chip)]; }
    const SubsetCache& subsetCache(VideoChip chip) const { return subsetCaches_[cacheIndex(chip)]; }
    SubsetCache& currentCache() { return subsetCache(currentChip_); }
    const SubsetCache& currentCache() const { return subsetCache(currentChip_); }

    FontQuality fontQuality() const { return fontQuality_; }
    void setFontQuality(FontQuality quality) { fontQuality_ = quality; }

    // True once both passes of the analysis are done (colour-limited data included).
    static bool analysisComplete(const CAnalysisData& a) { return a.state >= AnalysisComplete; }
    bool workComplete() const { return analysisComplete(workAnalysis_); }
    bool sourceComplete() const { return analysisComplete(sourceAnalysis_); }

private:
    // Caches are kept in the order TED, VIC-I, VIC-II, VDC.
    static int cacheIndex(VideoChip chip);

    // Member order is construction order; destruction runs the other way.
    ImportSettings importSettings_;
    PictureFile pictureFile_;
    CYuvImage sourceImage_;
    CYuvImage workImage_;
    SaveSettings saveSettings_;
    CAnalysisData sourceAnalysis_;
    CAnalysisData workAnalysis_;
    CClusterSet clusterSet_;
    CClusterSet oldFont_;
    ChipPalettes chips_;
    SubsetCache subsetCaches_[kChipCount];
    VideoChip currentChip_ = VideoChip::TED;
    FontQuality fontQuality_ = FontQuality::Standard;
};
