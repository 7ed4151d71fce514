// "Big": the work image enlarged.
#include "workspace/BigViewModel.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runBig(Workspace& ws)
{
    const Document& doc = ws.document();
    BigViewDialog dialog(doc.workImage(), float(ws.window().drawnPixel()), float(doc.importSettings().outPixel));
    ws.ui().runDialog(dialog);
    return CommandResult::ok();
}
