// "Error Info": how far the work image lies from the source image, and how the picture a
// Commodore file would show looks beside the source.
#include "workspace/FileQuality.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

std::string ErrorInfoReport::text() const { return errorInfoText(figures) + quality; }

CommandResult measureErrorInfo(const Workspace& ws, const ErrorInfoParams& params, ErrorInfoReport& report)
{
    const Document& doc = ws.document();
    switch (errorInfoFigures(doc.sourceImage(), doc.workImage(), report.figures)) {
    case ErrorInfoResult::NotValid: break;
    case ErrorInfoResult::SizeMismatch: return CommandResult::stopped("Source and work are not same size!");
    case ErrorInfoResult::Ok:
        report.quality = qualityReport(doc, params.perCell);
        return CommandResult::ok();
    }
    return CommandResult::nothing();
}

CommandResult runErrorInfo(Workspace& ws, const ErrorInfoParams& params)
{
    ErrorInfoReport report;
    const CommandResult measured = measureErrorInfo(ws, params, report);
    if (!measured.done())
        return measured;
    return CommandResult::report(report.text(), "Error Info");
}
