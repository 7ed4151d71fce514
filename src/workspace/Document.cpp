#include "workspace/Document.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

#include "image/PictureFit.h"
#include "image/PictureSignature.h"
#include "output/TextScreenFiles.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Writer.h"
#include "workspace/Controls.h"
#include "workspace/FileNames.h"

namespace {

// More than a workspace of one screen and its glyphs holds, by far.
constexpr int64_t kMaxTextScreenBytes = int64_t(4) << 20;

// A cell's cluster number and flags: what measuring or copying the cells anew would lose.
struct MemberMark {
    uint16_t cluster;
    uint16_t flags;
};

std::vector<MemberMark> memberMarks(const CAnalysisData& analysis, int cells)
{
    std::vector<MemberMark> marks(size_t(std::max(cells, 0)));
    for (int i = cells - 1; i >= 0; --i)
        marks[size_t(i)] = {analysis.cell(i).cluster, analysis.cell(i).flags};
    return marks;
}

} // namespace

Document::Document() = default;

int Document::cacheIndex(VideoChip chip)
{
    switch (chip) {
    case VideoChip::TED: return 0;
    case VideoChip::VIC1: return 1;
    case VideoChip::VIC2: return 2;
    case VideoChip::VDC: return 3;
    }
    return 0;
}

PictureInfo Document::openPicture(const std::string& path, PictureDecoder* decoder, std::string* openError)
{
    screenFile_ = ScreenFile::None;
    PictureInfo info = sourceImage_.ProbePicture(pictureFile_, path.c_str(), decoder, openError);
    if (info.kind == PictureKind::NotOpened)
        return info;
    screenFile_ = probeScreenFile(path);
    if (screenFile_ == ScreenFile::Taken) {
        const Raster& shown = screenPicture_.raster();
        auto picture = std::unique_ptr<SystemPicture>(new (std::nothrow) SystemPicture);
        if (!picture) {
            screenFile_ = ScreenFile::Refused;
            return info;
        }
        *picture = {&screenPicture_, shown.width(), shown.height()};
        sourceImage_.picture = std::move(picture);
        info = {shown.width(), shown.height(), PictureKind::SystemPicture, 1};
    }
    return info;
}

Document::ScreenFile Document::probeTextScreen(const std::string& path, int64_t length)
{
    // A workspace is text: a '{' first, or the extension of its own.
    uint8_t start[64] = {};
    const int64_t head = std::min<int64_t>(length, int64_t(sizeof start));
    const bool read = pictureFile_.seek(0) && pictureFile_.read(start, head) == head;
    pictureFile_.seek(0);
    if (!read || (fileExtension(path) != "petmate" && !looksLikeJson(start, size_t(head))))
        return ScreenFile::None;
    if (length > kMaxTextScreenBytes) {
        screenRefusal_ = "The file is too large for a text screen's workspace.";
        return ScreenFile::Refused;
    }
    std::string text(static_cast<size_t>(length), '\0');
    const bool whole = pictureFile_.seek(0) && pictureFile_.read(text.data(), length) == length;
    pictureFile_.seek(0);
    TextScreen screen;
    const std::string why = whole ? readPetmate(text, screen) : std::string("it could not be read");
    if (!why.empty()) {
        screenRefusal_ = "The file is no text screen: " + why + ".";
        return ScreenFile::Refused;
    }
    if (screen.cols * 8 > CYuvImage::kMaxSide || screen.rows * 8 > CYuvImage::kMaxSide ||
        !renderTextScreen(screen, chips_[VideoChip::VIC2], screenImage_)) {
        screenRefusal_ = "The text screen cannot be shown.";
        return ScreenFile::Refused;
    }
    return showScreenImage(screenImage_.width, screenImage_.height);
}

Document::ScreenFile Document::showScreenImage(int width, int height)
{
    Raster& shown = screenPicture_.raster();
    if (!shown.create(width, height) ||
        screenImage_.RenderToBitmap(shown, screenImage_.width, screenImage_.height, item::DisplayAll) != 0)
        return ScreenFile::Refused;
    return ScreenFile::Taken;
}

Document::ScreenFile Document::probeScreenFile(const std::string& path)
{
    // Length alone is no format: a picture that announces its own is read as one.
    const int64_t length = pictureFile_.length();
    screenRefusal_.clear();
    if (const ScreenFile text = probeTextScreen(path, length); text != ScreenFile::None)
        return text;
    if (!hasVic2FileSize(length))
        return ScreenFile::None;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const bool read = pictureFile_.seek(0) && pictureFile_.read(bytes.data(), length) == length;
    pictureFile_.seek(0);
    if (!read || hasPictureSignature(bytes.data(), bytes.size()))
        return ScreenFile::None;
    const Vic2FileProbe probe = probeVic2File(bytes, fileExtension(path));
    if (!probe.layoutFound)
        return ScreenFile::None;
    if (!probe.screen || !vic2ScreenToImage(*probe.screen, chips_[VideoChip::VIC2], screenImage_))
        return ScreenFile::Refused;
    // The picture as the screen shows it: a multicolour pixel is two wide.
    return showScreenImage(vic2::kColumns * 8, vic2::kRows * 8);
}

// Whether the import settings would give back the file's own pixels: its screen's cells at
// its pixels' size, uncropped, the colours unadjusted.
bool Document::screenAsItIs() const
{
    const ImportSettings& s = importSettings_;
    const ImportSettings plain;
    return s.cellWidth * vic2::kColumns == screenImage_.width && s.cellHeight * vic2::kRows == screenImage_.height &&
           (s.outCols == 0 || s.outCols == vic2::kColumns) && (s.outRows == 0 || s.outRows == vic2::kRows) &&
           s.cropLeft == 0 && s.cropRight == 0 && s.cropTop == 0 && s.cropBottom == 0 && s.forceGrey == 0 &&
           s.lumaScale == plain.lumaScale && s.lumaBias == plain.lumaBias && s.chromaScale == plain.chromaScale &&
           s.chromaBias == plain.chromaBias && s.hueBias == plain.hueBias && s.chromaClipMin == plain.chromaClipMin &&
           s.chromaClipLumaMin == plain.chromaClipLumaMin && s.lumaMin == plain.lumaMin && s.lumaMax == plain.lumaMax;
}

Vic2Import Document::importVic2Picture()
{
    switch (screenFile_) {
    case ScreenFile::None: return Vic2Import::NotOne;
    case ScreenFile::Refused: return Vic2Import::Refused;
    case ScreenFile::Taken: break;
    }
    // The import would reproduce them but for the rounding of its colour conversion.
    if (!screenAsItIs())
        return Vic2Import::NotOne;
    sourceImage_.picture.reset();
    sourceImage_.CopyFrom(screenImage_);
    sourceAnalysis_.Invalidate();
    if (!sourceImage_.valid || measureSource(importSettings_.cellWidth, importSettings_.cellHeight) != DocumentError::None)
        return Vic2Import::Refused;
    return Vic2Import::Done;
}

DocumentError Document::measureSource(int cellW, int cellH)
{
    switch (sourceAnalysis_.Reanalyse(sourceImage_, cellW, cellH)) {
    case 0: break;
    case 2: return DocumentError::BadCellSize;
    default: return DocumentError::AnalysisFailed;   // a grid out of bounds, or no memory for it
    }
    sourceAnalysis_.Finish(sourceImage_);
    return DocumentError::None;
}

DocumentError Document::takeSourcePicture(const CYuvImage& image, int cellW, int cellH)
{
    if (!image.valid)
        return DocumentError::NoSource;
    sourceImage_.CopyFrom(image);
    sourceAnalysis_.Invalidate();
    if (!sourceImage_.valid)
        return DocumentError::OutOfMemory;
    return cellW > 0 || cellH > 0 ? measureSource(cellW, cellH) : DocumentError::None;
}

ImportResult Document::importPicture(const PictureInfo& info)
{
    ImportSettings settings = importSettings_;
    if (screenFile_ == ScreenFile::Taken && info.kind == PictureKind::SystemPicture) {
        // Without an output size, one cell for each 8 x 8 of the shown pixels left by the crop.
        const auto cells = [](int side, int before, int after) {
            return std::max(side - std::max(before, 0) - std::max(after, 0), 8) / 8;
        };
        if (settings.outCols <= 0)
            settings.outCols = cells(info.width, settings.cropLeft, settings.cropRight);
        if (settings.outRows <= 0)
            settings.outRows = cells(info.height, settings.cropTop, settings.cropBottom);
    }
    const FitPlan plan = planFit(settings, info.width, info.height);
    const ImportResult result =
        sourceImage_.ImportPicture(pictureFile_, AnalysisStatistics(sourceAnalysis_), info, plan.settings);
    if (result != ImportResult::Ok)
        return result;
    sourceAnalysis_.Finish(sourceImage_);
    return plan.outCols > 0 ? padSource(plan) : result;
}

// The imported picture in the middle of the output's grid, the cells around it black.
ImportResult Document::padSource(const FitPlan& plan)
{
    const int cw = plan.settings.cellWidth, ch = plan.settings.cellHeight;
    CYuvImage padded;
    if (!padded.Allocate(plan.outCols * cw, plan.outRows * ch))
        return ImportResult::NoMemory;
    std::fill_n(padded.yPlane, size_t(padded.width) * size_t(padded.height), uint8_t(0));
    std::fill_n(padded.uPlane, size_t(padded.width) * size_t(padded.height), int8_t(0));
    std::fill_n(padded.vPlane, size_t(padded.width) * size_t(padded.height), int8_t(0));
    const int x0 = plan.padLeft * cw, y0 = plan.padTop * ch;
    for (int y = 0; y < sourceImage_.height; ++y) {
        const int from = sourceImage_.index(0, y), to = padded.index(x0, y0 + y);
        std::copy_n(sourceImage_.yPlane + from, sourceImage_.width, padded.yPlane + to);
        std::copy_n(sourceImage_.uPlane + from, sourceImage_.width, padded.uPlane + to);
        std::copy_n(sourceImage_.vPlane + from, sourceImage_.width, padded.vPlane + to);
    }
    padded.MarkValid();
    if (takeSourcePicture(padded, cw, ch) != DocumentError::None)
        return ImportResult::NoMemory;
    return ImportResult::Ok;
}

DocumentError Document::replaceSource(const CYuvImage& image, const CAnalysisData& analysis)
{
    sourceImage_.CopyFrom(image);
    sourceAnalysis_.CopyFrom(analysis);
    if (!sourceImage_.valid || sourceAnalysis_.state != analysis.state)
        return DocumentError::OutOfMemory;
    return DocumentError::None;
}

ClusterPolicy Document::copyPolicy() const
{
    if (workImage_.valid && workComplete() && workImage_.width == sourceImage_.width &&
        workImage_.height == sourceImage_.height && workAnalysis_.cellW == sourceAnalysis_.cellW &&
        workAnalysis_.cellH == sourceAnalysis_.cellH)
        return ClusterPolicy::Keep;
    return ClusterPolicy::Reset;
}

bool Document::cellCountsMatch() const
{
    return workComplete() && workAnalysis_.cols() == sourceAnalysis_.cols() &&
           workAnalysis_.rows() == sourceAnalysis_.rows();
}

DocumentError Document::copySourceToWork(ClusterPolicy policy)
{
    if (!sourceImage_.valid)
        return DocumentError::NoSource;
    // Cluster numbers and flags of the cells, kept across the copy when the clusters stay.
    std::vector<MemberMark> saved;
    if (policy != ClusterPolicy::Reset && clusterSet_.clusterCount > 0 && workAnalysis_.cellCount() > 0)
        saved = memberMarks(workAnalysis_, std::min(clusterSet_.cellCount, workAnalysis_.cellCount()));

    workImage_.Invalidate();
    workImage_.CopyFrom(sourceImage_);
    workAnalysis_.CopyFrom(sourceAnalysis_);
    // The first thing that went wrong is the one reported.
    DocumentError error = workComplete() ? DocumentError::None : DocumentError::AnalysisCopyFailed;
    if (!workImage_.valid)
        return error == DocumentError::None ? DocumentError::OutOfMemory : error;

    switch (policy) {
    case ClusterPolicy::Reset:
        if ((!workComplete() || clusterSet_.Bind(workAnalysis_, workImage_) != 0) && error == DocumentError::None)
            error = DocumentError::ClusterSetFailed;
        clusterSet_.fontImage.Invalidate();
        break;
    case ClusterPolicy::ResizeAndKeep: clusterSet_.Rebind(workAnalysis_); break;
    case ClusterPolicy::Keep: clusterSet_.ComputeCellEnergies(workAnalysis_); break;
    }
    // The copied cells carry the source's member marks (an exchanged work image has them),
    // which name no cluster of this set: a cell stays a member only when its saved
    // membership is written back.
    if (workAnalysis_.state != AnalysisEmpty) {
        const int n = std::min(int(saved.size()), workAnalysis_.cellCount());
        for (int i = workAnalysis_.cellCount() - 1; i >= 0; --i) {
            CellStats& cell = workAnalysis_.cell(i);
            if (i < n && saved[size_t(i)].cluster < clusterSet_.clusterCount) {
                cell.cluster = saved[size_t(i)].cluster;
                cell.flags = saved[size_t(i)].flags;
            } else {
                cell.flags &= clusterflag::KeptOnLeaving;
            }
        }
    }
    return error;
}

DocumentError Document::fillEmptyWorkFromSource()
{
    if (!workImage_.valid)
        workImage_.CopyFrom(sourceImage_);
    if (workImage_.valid)
        return DocumentError::None;
    return sourceImage_.valid ? DocumentError::OutOfMemory : DocumentError::NoSource;
}

DocumentError Document::replaceWorkImage(const CYuvImage& image)
{
    workImage_.CopyFrom(image);
    return workImage_.valid ? DocumentError::None : DocumentError::OutOfMemory;
}

DocumentError Document::realignWork(int newCellW, int newCellH, bool* gridChanged)
{
    if (gridChanged)
        *gridChanged = false;
    const int width = workImage_.width;
    const int height = workImage_.height;
    bool changed = width != workAnalysis_.cols() * workAnalysis_.cellW || height != workAnalysis_.rows() * workAnalysis_.cellH;
    int w = workAnalysis_.cellW;
    int h = workAnalysis_.cellH;
    if (newCellW > 0 && newCellH > 0) {
        if (height % newCellH != 0 || width % newCellW != 0)
            return DocumentError::BadCellSize;
        if (newCellW != w || newCellH != h)
            changed = true;
        w = newCellW;
        h = newCellH;
    } else if (changed) {
        if (sourceImage_.width <= 0 || sourceImage_.height <= 0)
            return DocumentError::CannotAlign;
        w = sourceAnalysis_.cellW * width / sourceImage_.width;
        h = sourceAnalysis_.cellH * height / sourceImage_.height;
        if (workAnalysis_.cols() * w != width || workAnalysis_.rows() * h != height)
            return DocumentError::CannotAlign;
    }
    // Measuring the cells anew clears their member marks; the clusters stay when the grid does.
    std::vector<MemberMark> marks;
    if (!changed)
        marks = memberMarks(workAnalysis_, workAnalysis_.cellCount());
    if (w <= 0 || h <= 0 || workAnalysis_.Reanalyse(workImage_, w, h) != 0 || workAnalysis_.cellW != w ||
        workAnalysis_.cellH != h) {
        workAnalysis_.Invalidate();
        return DocumentError::AnalysisFailed;
    }
    workAnalysis_.Finish(workImage_);
    if (changed) {
        clusterSet_.Bind(workAnalysis_, workImage_);
    } else {
        for (int i = std::min(int(marks.size()), workAnalysis_.cellCount()) - 1; i >= 0; --i) {
            workAnalysis_.cell(i).cluster = marks[size_t(i)].cluster;
            workAnalysis_.cell(i).flags = marks[size_t(i)].flags;
        }
        clusterSet_.ComputeCellEnergies(workAnalysis_);
    }
    if (gridChanged)
        *gridChanged = changed;
    return DocumentError::None;
}

void Document::deleteAllClusters()
{
    if (!workComplete())
        return;
    if (workImage_.valid)
        clusterSet_.Bind(workAnalysis_, workImage_);
    for (int i = workAnalysis_.cellCount() - 1; i >= 0; --i)
        workAnalysis_.cell(i).flags &= clusterflag::KeptOnLeaving;
}

void Document::clearOldFont()
{
    oldFont_.fontImage.Invalidate();
    oldFont_.clusterCount = 0;
    oldFont_.energyCount = 0;
    if (!workComplete())
        return;
    for (int i = workAnalysis_.cellCount() - 1; i >= 0; --i)
        if (workAnalysis_.cell(i).flags & clusterflag::OldCharacter)
            workAnalysis_.cell(i).flags &= clusterflag::KeptOnLeaving;
}

PaletteDraft::PaletteDraft(const ChipPalette& chip) : colours(chip.colours, chip.colours + chip.count), palette(chip)
{
    palette.colours = colours.data();
    palette.table = nullptr;
    palette.ownsTable = 0;
    palette.built = 0;
}

DocumentError Document::setChipColours(VideoChip chip, const std::vector<ChipColor>& colours)
{
    subsetCaches_[cacheIndex(chip)].clear();
    return restoreChipColours(chip, colours);
}

DocumentError Document::restoreChipColours(VideoChip chip, const std::vector<ChipColor>& colours)
{
    ChipPalette& palette = chips_[chip];
    std::copy_n(colours.begin(), std::min<size_t>(colours.size(), palette.count), palette.colours);
    return buildNearestTable(palette, nullptr) ? DocumentError::None : DocumentError::OutOfMemory;
}

bool Document::recolourWork(const std::vector<ChipColor>& before)
{
    const CAnalysisData& a = workAnalysis_;
    if (!workImage_.valid || a.state != AnalysisColourLimited || a.cellW <= 0 || a.cellH <= 0)
        return false;
    const ChipPalette& now = currentChip();
    const int count = std::min<int>(int(before.size()), now.count);
    bool changed = false;
    for (int r = 0; r < a.rows(); ++r)
        for (int c = 0; c < a.cols(); ++c) {
            const CellStats& cell = a.cell(c, r);
            for (int y = r * a.cellH; y < std::min((r + 1) * a.cellH, workImage_.height); ++y)
                for (int x = c * a.cellW; x < std::min((c + 1) * a.cellW, workImage_.width); ++x) {
                    const int i = workImage_.index(x, y);
                    for (const uint8_t k : cell.colours) {
                        if (k >= count)
                            continue;
                        const ChipColor& was = before[k];
                        if (workImage_.yPlane[i] != was.y || workImage_.uPlane[i] != was.u ||
                            workImage_.vPlane[i] != was.v)
                            continue;
                        const ChipColor& is = now.colours[k];
                        changed = changed || is.y != was.y || is.u != was.u || is.v != was.v;
                        workImage_.yPlane[i] = is.y;
                        workImage_.uPlane[i] = is.u;
                        workImage_.vPlane[i] = is.v;
                        break;
                    }
                }
        }
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Steps of the work

namespace {

bool sameImage(const CYuvImage& a, const CYuvImage& b)
{
    if (a.valid != b.valid)
        return false;
    if (!a.valid)
        return true;
    if (a.width != b.width || a.height != b.height)
        return false;
    const size_t n = size_t(a.width) * size_t(a.height);
    return std::memcmp(a.yPlane, b.yPlane, n) == 0 && std::memcmp(a.uPlane, b.uPlane, n) == 0 &&
           std::memcmp(a.vPlane, b.vPlane, n) == 0;
}

bool sameAnalysis(const CAnalysisData& a, const CAnalysisData& b)
{
    if (a.state != b.state)
        return false;
    if (a.state == AnalysisEmpty)
        return true;
    return a.cellCount() == b.cellCount() && a.cellW == b.cellW && a.cellH == b.cellH && a.cols() == b.cols() &&
           std::memcmp(a.whole.cells, b.whole.cells, sizeof(CellStats) * size_t(a.cellCount())) == 0;
}

bool sameClusters(const CClusterSet& a, const CClusterSet& b)
{
    if (a.clusterCount != b.clusterCount || a.maxClusters != b.maxClusters || !sameImage(a.fontImage, b.fontImage))
        return false;
    for (int k = 0; k < a.clusterCount; ++k) {
        const Cluster& x = a.clusters[k];
        const Cluster& y = b.clusters[k];
        if (x.memberCount != y.memberCount || x.flags != y.flags)
            return false;
        if (x.memberCount > 0 && std::memcmp(x.members, y.members, sizeof(MemberEntry) * size_t(x.memberCount)) != 0)
            return false;
    }
    return true;
}

// A whole copy: the font as it is, whatever grid the analysis it points at has now.
void copyClusters(CClusterSet& to, const CClusterSet& from)
{
    to.CopyFrom(from);
    to.fontImage.CopyFrom(from.fontImage);
    to.totalPixels = from.totalPixels;
    to.pixelsPerCell = from.pixelsPerCell;
    to.cellCount = from.cellCount;
    to.sqrtPixels = from.sqrtPixels;
}

bool samePalette(const ChipPalette& palette, const std::vector<ChipColor>& colours)
{
    return int(colours.size()) == palette.count && sameColours(palette.colours, colours.data(), palette.count);
}

bool samePalettes(const ChipPalettes& chips, const std::vector<ChipColor> (&palettes)[kChipCount])
{
    for (int chip = 0; chip < kChipCount; ++chip)
        if (!samePalette(chips[VideoChip(chip)], palettes[chip]))
            return false;
    return true;
}

} // namespace

void Document::saveState(WorkState& state, bool withSource) const
{
    state.withSource = withSource;
    state.work.CopyFrom(workImage_);
    state.workAnalysis.CopyFrom(workAnalysis_);
    copyClusters(state.clusters, clusterSet_);
    copyClusters(state.oldFont, oldFont_);
    for (int chip = 0; chip < kChipCount; ++chip) {
        const ChipPalette& palette = chips_[VideoChip(chip)];
        state.palettes[chip].assign(palette.colours, palette.colours + palette.count);
    }
    if (withSource) {
        state.source.CopyFrom(sourceImage_);
        state.sourceAnalysis.CopyFrom(sourceAnalysis_);
    }
}

void Document::restoreState(const WorkState& state)
{
    workImage_.CopyFrom(state.work);
    workAnalysis_.CopyFrom(state.workAnalysis);
    // The clusters point at the document's own analysis, as they did when kept.
    copyClusters(clusterSet_, state.clusters);
    copyClusters(oldFont_, state.oldFont);
    for (int chip = 0; chip < kChipCount; ++chip)
        if (!samePalette(chips_[VideoChip(chip)], state.palettes[chip]))
            setChipColours(VideoChip(chip), state.palettes[chip]);
    if (state.withSource) {
        sourceImage_.CopyFrom(state.source);
        sourceAnalysis_.CopyFrom(state.sourceAnalysis);
    }
}

bool Document::sameState(const WorkState& state) const
{
    return sameImage(workImage_, state.work) && sameAnalysis(workAnalysis_, state.workAnalysis) &&
           sameClusters(clusterSet_, state.clusters) && sameClusters(oldFont_, state.oldFont) &&
           samePalettes(chips_, state.palettes) &&
           (!state.withSource || (sameImage(sourceImage_, state.source) &&
                                  sameAnalysis(sourceAnalysis_, state.sourceAnalysis)));
}

void Document::beginChange(bool withSource)
{
    // A document that keeps no steps copies nothing.
    changing_ = history_.stepLimit() > 0;
    if (!changing_)
        return;
    try {
        saveState(history_.scratch(), withSource);
    } catch (const std::bad_alloc&) {
        // No memory for the copy: this change cannot be taken back.
        changing_ = false;
    }
}

bool Document::endChange(const std::string& step)
{
    if (!changing_)
        return false;
    changing_ = false;
    WorkState& before = history_.scratch();
    if (sameState(before))
        return false;
    before.step = step;
    history_.pushScratch();
    return true;
}

bool Document::swapWithStep(bool fromUndo)
{
    std::unique_ptr<WorkState> step = fromUndo ? history_.takeUndo() : history_.takeRedo();
    if (!step)
        return false;
    auto now = std::make_unique<WorkState>();
    try {
        saveState(*now, step->withSource);
    } catch (const std::bad_alloc&) {
        // Nothing is lost: the step stays where it was.
        if (fromUndo)
            history_.pushUndo(std::move(step));
        else
            history_.pushRedo(std::move(step));
        return false;
    }
    now->step = step->step;
    restoreState(*step);
    if (fromUndo)
        history_.pushRedo(std::move(now));
    else
        history_.pushUndo(std::move(now));
    return true;
}

bool Document::undo() { return swapWithStep(true); }
bool Document::redo() { return swapWithStep(false); }
