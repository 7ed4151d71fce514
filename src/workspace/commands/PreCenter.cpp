// "(p)re-Center": the centres rebuilt from their members, and the font shown.
#include <cstdio>

#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runPreCenter(Workspace& ws)
{
    Document& doc = ws.document();
    if (doc.clusterSet().clusterCount <= 0)
        return CommandResult::stopped("No cluster(s) to center.");
    clustersteps::buildFont(ws);
    if (!doc.clusterSet().fontImage.valid)
        return CommandResult::stopped("Unknown (p)reCenter failure");
    ws.RenderWorkView(&doc.clusterSet().fontImage);
    char text[48];
    std::snprintf(text, sizeof text, "Cenered %i clusters", doc.clusterSet().clusterCount);
    ws.quickInfo(text);
    return CommandResult::ok();
}
