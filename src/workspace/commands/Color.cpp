// "Color": every cell of the work image limited to "/Cell" colours of the current chip.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "chips/BestColour.h"
#include "chips/ColourLimit.h"
#include "image/DisplayBlur.h"
#include "output/Vic2Writer.h"
#include "transform/BlurredPsnr.h"
#include "transform/ErrorInfo.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"
#include "workspace/commands/MakeCycles.h"

namespace {

// The colour limit's way to the window.
class ColourHost final : public ColourLimitHost {
public:
    explicit ColourHost(Workspace& workspace) : ws(workspace) {}

    void passOneDone(const CYuvImage& workingCopy, const std::string& statistics) override
    {
        if (quiet) {
            lastStatistics = statistics;
            return;
        }
        // The statistics of pass one, while pass two is still to come.
        ws.RenderWorkView(&workingCopy);
        ws.message(statistics, MessageIcon::None, "Pass 2 color");
    }
    bool quiet = false;           // trial runs of "auto" keep their statistics to themselves
    std::string lastStatistics;
    // The runs of "auto" share one progress from start to end: this is run stage of stages.
    int stage = 0;
    int stages = 1;
    bool progress(int done, int total) override { return ws.progress(stage * total + done, stages * total); }

private:
    Workspace& ws;
};

// What the person is told when the colour limit cannot run; nullptr for nothing.
const char* failureText(ColourLimitResult result)
{
    switch (result) {
    case ColourLimitResult::GridMismatch: return "Analysis data does not match work image.";
    case ColourLimitResult::TedNotSupported: return "Sorry, TED not supported for Color Limit.";
    case ColourLimitResult::BadMaxColours: return "Bad max colors / cell! (should be 2, 3, or 4).";
    case ColourLimitResult::OutOfMemory: return "Out of memory?";
    case ColourLimitResult::OutOfIndexMemory: return "Out of memory for color indexing";
    default: return nullptr;
    }
}

// What Color did, in Quick Info: the chip, the colours of a cell, the background, the cells.
void reportColor(Workspace& ws, const ColorParams& params)
{
    const std::vector<std::string>& backgrounds = ws.control(ctl::Background).items;
    std::string text = std::string("Color: ") + chipName(ws.document().currentChipId()) + ", " +
                       std::to_string(params.perCell) + " colors per cell";
    if (params.background > item::BackgroundNone && params.background < int(backgrounds.size()))
        text += ", background " + backgrounds[size_t(params.background)];
    text += ", " + std::to_string(ws.document().workAnalysis().cellCount()) + " cells";
    ws.quickInfo(text);
}

CommandResult resultOf(ColourLimitResult result)
{
    switch (result) {
    case ColourLimitResult::Done: return CommandResult::ok();
    case ColourLimitResult::Cancelled: return CommandResult::cancelled();
    case ColourLimitResult::OutOfMemory:
    case ColourLimitResult::OutOfIndexMemory: return CommandResult::failed(failureText(result));
    default: break;
    }
    if (const char* text = failureText(result))
        return CommandResult::stopped(text);
    return CommandResult::nothing();
}

// The job of the work image on the current chip; its colours per cell and background are the
// caller's.
ColourLimitJob workJob(Document& doc)
{
    ColourLimitJob job;
    job.image = &doc.editWorkImage();
    job.analysis = &doc.editWorkAnalysis();
    job.chip = &doc.editCurrentChip();
    job.chipIsTed = doc.currentChipId() == VideoChip::TED;
    job.cache = &doc.editCurrentCache();
    return job;
}

// The chip colours by the pixels they cover in the analysis' cells, most first.
void coloursByUse(const CAnalysisData& analysis, int order[16])
{
    long pixels[16] = {};
    for (int r = 0; r < analysis.rows(); ++r)
        for (int c = 0; c < analysis.cols(); ++c)
            for (int i = 0; i < 16; ++i)
                pixels[i] += analysis.cell(c, r).colourCounts[i];
    for (int i = 0; i < 16; ++i)
        order[i] = i;
    std::stable_sort(order, order + 16, [&](int a, int b) { return pixels[a] > pixels[b]; });
}

// What one run of a search for the screen's colours gives every cell.
struct ScreenColours {
    int background = kNoBackground;
    int pair[2] = {kNoBackground, kNoBackground};
};

// The plain limit, then a run of each candidate the plan makes from its cells: the one the
// measure (its image against the image as it was) finds best stays; the plain limit is one of
// them when it gives a picture the file can show (FLI, a background searched for each line). The image and analysis are
// left as that run made them; statistics are its pass one's, the report the command ends with.
template <class Plan, class Measure>
ColourLimitResult limitWithBestCandidate(ColourLimitJob job, ColourHost& host, const CAnalysisData& analysisBefore,
                                         std::string& statistics, int candidates, Plan plan, Measure measure)
{
    CYuvImage imageBefore, bestImage;
    CAnalysisData bestAnalysis;
    imageBefore.CopyFrom(*job.image);
    host.quiet = true;
    host.stages = 1 + candidates;
    ColourLimitResult result = colourLimit(job, host);
    if (result != ColourLimitResult::Done)
        return result;
    const std::vector<ScreenColours> tried = plan(*job.analysis);
    double bestScore = -INFINITY;
    std::string bestStatistics;
    const bool plainCounts = job.lineMode == LineMode::Fli && job.maxColours == 4;
    if (plainCounts) {
        bestScore = measure(imageBefore, *job.image);
        bestImage.CopyFrom(*job.image);
        bestAnalysis.CopyFrom(*job.analysis);
        bestStatistics = host.lastStatistics;
    }
    for (size_t i = 0; i < tried.size(); ++i) {
        job.image->CopyFrom(imageBefore);
        job.analysis->CopyFrom(analysisBefore);
        job.background = tried[i].background;
        job.screenPair[0] = tried[i].pair[0];
        job.screenPair[1] = tried[i].pair[1];
        host.stage = 1 + int(i);
        result = colourLimit(job, host);
        if (result != ColourLimitResult::Done)
            break;
        const double score = measure(imageBefore, *job.image);
        if ((i == 0 && !plainCounts) || score > bestScore) {
            bestScore = score;
            bestImage.CopyFrom(*job.image);
            bestAnalysis.CopyFrom(*job.analysis);
            bestStatistics = host.lastStatistics;
        }
    }
    // A stop asked for part way leaves the image as it was, not the best run so far.
    if (!bestImage.valid || result == ColourLimitResult::Cancelled) {
        job.image->CopyFrom(imageBefore);
        return result;
    }
    job.image->CopyFrom(bestImage);
    job.analysis->CopyFrom(bestAnalysis);
    statistics = bestStatistics;
    return ColourLimitResult::Done;
}

// "auto": the three most used colours of the plain limit, each as the shared background; the
// one of the best PSNR stays.
ColourLimitResult limitWithBestBackground(ColourLimitJob job, ColourHost& host, const CAnalysisData& analysisBefore,
                                          std::string& statistics)
{
    constexpr int kCandidates = 3;
    job.background = kNoBackground;
    const auto plan = [](const CAnalysisData& limited) {
        int order[16];
        coloursByUse(limited, order);
        std::vector<ScreenColours> tried(kCandidates);
        for (int i = 0; i < kCandidates; ++i)
            tried[size_t(i)].background = order[i];
        return tried;
    };
    return limitWithBestCandidate(job, host, analysisBefore, statistics, kCandidates, plan, errorInfoPsnr);
}

// One pair for the whole screen: every pair of the four most used colours of the plain limit
// and its darkest and brightest, the darker of each first; the one that looks best blurred as
// the eye sees a dithered screen stays.
ColourLimitResult limitWithBestPair(ColourLimitJob job, ColourHost& host, const CAnalysisData& analysisBefore,
                                    std::string& statistics)
{
    constexpr int kMostUsed = 4;
    constexpr int kMostPairs = (kMostUsed + 2) * (kMostUsed + 1) / 2;
    const ChipPalette& chip = *job.chip;
    const auto plan = [&chip](const CAnalysisData& limited) {
        int order[16];
        coloursByUse(limited, order);
        bool used[16] = {};
        for (int r = 0; r < limited.rows(); ++r)
            for (int c = 0; c < limited.cols(); ++c)
                for (int i = 0; i < 16; ++i)
                    used[i] = used[i] || limited.cell(c, r).colourCounts[i] != 0;
        std::vector<int> colours(order, order + kMostUsed);
        int darkest = -1, brightest = -1;
        for (int i = 0; i < chip.count && i < 16; ++i)
            if (used[i]) {
                darkest = darkest < 0 || chip.colours[i].y < chip.colours[darkest].y ? i : darkest;
                brightest = brightest < 0 || chip.colours[i].y > chip.colours[brightest].y ? i : brightest;
            }
        for (int extreme : {darkest, brightest})
            if (extreme >= 0 && std::find(colours.begin(), colours.end(), extreme) == colours.end())
                colours.push_back(extreme);
        std::vector<ScreenColours> tried;
        for (size_t a = 0; a < colours.size(); ++a)
            for (size_t b = a + 1; b < colours.size(); ++b) {
                ScreenColours& pair = tried.emplace_back();
                const bool darker = chip.colours[colours[a]].y <= chip.colours[colours[b]].y;
                pair.pair[0] = darker ? colours[a] : colours[b];
                pair.pair[1] = darker ? colours[b] : colours[a];
            }
        return tried;
    };
    const auto blurred = [](const CYuvImage& before, const CYuvImage& after) { return blurredPsnr(before, after, 1.0, 1); };
    return limitWithBestCandidate(job, host, analysisBefore, statistics, kMostPairs, plan, blurred);
}

} // namespace

// Only an analysed work image is limited: without one, Color does nothing.
bool needs::colourLimitJob(const Workspace& ws)
{
    const Document& doc = ws.document();
    return colourLimitCheck(&doc.workImage(), &doc.workAnalysis(), &doc.currentChip(), false, 2) !=
           ColourLimitResult::NothingToDo;
}

CommandResult runColor(Workspace& ws, const ColorParams& params)
{
    Document& doc = ws.document();
    ColourLimitJob job = workJob(doc);
    job.maxColours = params.perCell;
    job.strengthY = params.strengths.y;
    job.strengthU = params.strengths.u;
    job.strengthV = params.strengths.v;
    job.dither = params.dither;
    job.lineMode = params.lineMode;
    job.fliBug = params.fliBug;
    job.palScreen = params.palScreen;
    const int background = params.background;
    const bool autoBackground = background == item::BackgroundAuto && job.maxColours == 4;
    const bool onePair = params.screenPair && job.maxColours == 2;
    if (background >= item::BackgroundColour)
        job.background = background - item::BackgroundColour;
    const ColourLimitResult check = colourLimitCheck(job);
    if (check != ColourLimitResult::Done)
        return resultOf(check);
    // The limit changes the cells under the clusters: they go first, if the person agrees.
    CClusterSet& clusters = doc.editClusterSet();
    if (clusters.clusterCount > 0 &&
        ws.ask("Clusters will be cleared", kAppTitle, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return CommandResult::cancelled();
    // Pass 1 rewrites the cells' records as it goes; a run that does not finish puts them back,
    // so that the analysis still describes the unchanged work image, and the clusters with them.
    CAnalysisData before;
    before.CopyFrom(doc.workAnalysis());
    if (before.state != doc.workAnalysis().state)
        return resultOf(ColourLimitResult::OutOfMemory);
    std::unique_ptr<CClusterSet> clustersBefore;
    if (clusters.clusterCount > 0) {
        clustersBefore = std::make_unique<CClusterSet>();
        clustersBefore->CopyFrom(clusters);
        clusters.Bind(doc.editWorkAnalysis(), doc.workImage());
        ws.clusters().clearClusterList();
    }
    ColourHost host(ws);
    ColourLimitResult result;
    std::string statistics;   // of "auto", known only at the end
    if (onePair) {
        ws.clusters().RestoreCleanView();
        result = limitWithBestPair(job, host, before, statistics);
    } else if (params.best) {
        const CAnalysisData& grid = *job.analysis;
        BestColourJob best(job, displayWidenOfCells(grid.cellW));
        best.threads = params.threads;
        // A VIC-II multicolour file of a picture that does not reach the top of the screen
        // shows black for the shared bit pair, whatever the cells hold: search no other.
        if (best.background == kNoBackground && doc.currentChipId() == VideoChip::VIC2 && grid.cellW == 4 &&
            vic2::placeOnScreen(grid.cols(), grid.rows()).topMargin > 0)
            best.background = 0;
        result = bestColourLimit(best, host);
    } else {
        // The plain limit starts from a view without selection marks (the search for the best
        // colours leaves them on).
        ws.clusters().RestoreCleanView();
        result = autoBackground ? limitWithBestBackground(job, host, before, statistics) : colourLimit(job, host);
    }
    if (result == ColourLimitResult::Done) {
        ws.RenderWorkView();
        reportColor(ws, params);
        if (!statistics.empty())
            return CommandResult::report(statistics, "Pass 2 color");
    } else {
        doc.editWorkAnalysis().CopyFrom(before);
        if (clustersBefore) {
            clusters.CopyFrom(*clustersBefore);
            showCurrentClusterList(ws);
        }
    }
    return resultOf(result);
}
