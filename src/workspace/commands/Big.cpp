// "Big": the work image enlarged.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runBig(Workspace& ws)
{
    const Document& doc = ws.document();
    ws.ui().showBigView(doc.workImage(), float(ws.window().yourPixel()), float(doc.importSettings().outPixel));
    return CommandResult::ok();
}
