// "Error Info": how far the work image lies from the source image, and how the picture a
// Commodore file would show looks beside the source.
#include "transform/ErrorInfo.h"
#include "workspace/FileQuality.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runErrorInfo(Workspace& ws)
{
    std::string text;
    switch (errorInfoReport(ws.document().sourceImage(), ws.document().workImage(), text)) {
    case ErrorInfoResult::NotValid: break;
    case ErrorInfoResult::SizeMismatch: return ws.stop("Source and work are not same size!");
    case ErrorInfoResult::Ok:
        text += qualityReport(ws.document(), ws.controlInt(ctl::PerCell));
        ws.message(text, MessageIcon::None, "Error Info");
        return CommandResult::ok(text);
    }
    return CommandResult::stopped();
}
