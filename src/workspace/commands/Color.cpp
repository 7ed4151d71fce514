// "Color": every cell of the work image limited to "/Cell" colours of the current chip.
#include "chips/ColourLimit.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// The colour limit's way to the window.
class ColourHost final : public ColourLimitHost {
public:
    explicit ColourHost(Workspace& workspace) : ws(workspace) {}

    void removeSelection() override { ws.RestoreCleanView(); }
    void strengths(float& y, float& u, float& v) override
    {
        y = ws.strength(ctl::StrengthY);
        u = ws.strength(ctl::StrengthU);
        v = ws.strength(ctl::StrengthV);
    }
    void passOneDone(const CYuvImage& workingCopy, const std::string& statistics) override
    {
        ws.RenderWorkView(&workingCopy);
        ws.message(statistics, MessageIcon::None, "Pass 2 color");
    }
    bool progress(int done, int total) override { return ws.progress(done, total); }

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

CommandResult resultOf(Workspace& ws, ColourLimitResult result)
{
    switch (result) {
    case ColourLimitResult::Done: return CommandResult::ok();
    case ColourLimitResult::Cancelled: return CommandResult::cancelled();
    case ColourLimitResult::OutOfMemory:
    case ColourLimitResult::OutOfIndexMemory:
        ws.message(failureText(result));
        return CommandResult::failed(failureText(result));
    default: break;
    }
    if (const char* text = failureText(result))
        return ws.stop(text);
    return CommandResult::stopped();
}

} // namespace

CommandResult runColor(Workspace& ws)
{
    Document& doc = ws.document();
    ColourLimitJob job;
    job.image = &doc.workImage();
    job.analysis = &doc.workAnalysis();
    job.chip = &doc.currentChip();
    job.chipIsTed = doc.currentChipId() == VideoChip::TED;
    job.cache = &doc.currentCache();
    job.maxColours = ws.controlInt(ctl::PerCell);
    const ColourLimitResult check = colourLimitCheck(job);
    if (check != ColourLimitResult::Done)
        return resultOf(ws, check);
    // The limit changes the cells under the clusters: they go first, if the person agrees.
    if (doc.clusterSet().clusterCount > 0) {
        if (ws.ask("Clusters will be cleared", kAppTitle, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return CommandResult::cancelled();
        doc.clusterSet().Bind(doc.workAnalysis(), doc.workImage());
        ws.clearClusterList();
    }
    // Pass 1 rewrites the cells' records as it goes; a run that does not finish puts them back,
    // so that the analysis still describes the unchanged work image.
    CAnalysisData before;
    before.CopyFrom(doc.workAnalysis());
    if (before.state != doc.workAnalysis().state)
        return resultOf(ws, ColourLimitResult::OutOfMemory);
    ColourHost host(ws);
    const ColourLimitResult result = colourLimit(job, host);
    if (result == ColourLimitResult::Done)
        ws.RenderWorkView();
    else
        doc.workAnalysis().CopyFrom(before);
    return resultOf(ws, result);
}
