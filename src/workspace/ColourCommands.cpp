// "Dither" and "Color": error diffusion of the work image onto the current chip, and the
// colour limit of every cell to "/Cell" colours.

#include <vector>

#include "chips/ColourLimit.h"
#include "chips/Ditherer.h"
#include "workspace/Workspace.h"

namespace {

// The colour limit's way to the window.
class WorkspaceColourHost final : public ColourLimitHost {
public:
    explicit WorkspaceColourHost(Workspace& workspace) : ws(workspace) {}

    bool clearClusters() override
    {
        if (ws.ask("Clusters will be cleared", kAppTitle, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return false;
        ws.clusterSet.Bind(ws.workAnalysis, ws.workImage);
        ws.clearClusterList();
        return true;
    }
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
    void progress() override { ws.ui.progress(); }

private:
    Workspace& ws;
};

} // namespace

void Workspace::ditherCommand()
{
    if (!workImage.valid)
        return;
    Ditherer ditherer;
    if (ditherer.init(&workImage, currentChip, strength(ctl::StrengthY), strength(ctl::StrengthU),
                      strength(ctl::StrengthV)) != 0)
        return;
    ditherer.halveLuma();
    ditherer.ditherRect(PixelRect{0, 0, workImage.width, workImage.height}, true, true, nullptr, 0, 0, nullptr);
    RenderWorkView();

    // The re-analysis keeps every cell's cluster number and flags.
    RealignWorkAnalysis();
}

void Workspace::colorCommand()
{
    ColourLimitJob job;
    job.image = &workImage;
    job.analysis = &workAnalysis;
    job.chip = currentChip;
    job.chipIsTed = currentChipId() == VideoChip::TED;
    job.cache = currentCache;
    job.maxColours = controlInt(ctl::PerCell);
    job.clustersExist = clusterSet.clusterCount > 0;
    WorkspaceColourHost host(*this);
    const ColourLimitResult result = colourLimit(job, host);
    if (const char* text = colourLimitMessage(result))
        message(text);
    if (result == ColourLimitResult::Done)
        RenderWorkView();
}
