// "Exchange": source and work change places.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runExchange(Workspace& ws)
{
    Document& doc = ws.document();
    if (!doc.workImage().valid)
        return CommandResult::stopped("No work image to exchange!");
    if (!doc.workComplete())
        return CommandResult::stopped("Invalid analysis data!");
    CAnalysisData oldAnalysis;
    CYuvImage oldImage;
    oldAnalysis.CopyFrom(doc.workAnalysis());
    oldImage.CopyFrom(doc.workImage());
    if (!Document::analysisComplete(oldAnalysis) || !oldImage.valid)
        return CommandResult::failed("Not enough memory.");
    // A cancelled prompt of the copy leaves both images as they were.
    CommandResult copied = ws.copyWorkImage();
    if (copied.status == CommandStatus::Cancelled)
        return copied;
    doc.replaceSource(oldImage, oldAnalysis);
    ws.setControlText(ctl::CellX, std::to_string(doc.sourceAnalysis().cellW));
    ws.setControlText(ctl::CellY, std::to_string(doc.sourceAnalysis().cellH));
    ws.RenderSourceView();
    // Without a source image the copy has nothing to do, yet the exchange is made.
    return copied.message.empty() ? CommandResult::ok() : copied;
}
