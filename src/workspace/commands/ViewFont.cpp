// "View Font": the font built, in true colour or dithered to the chip, and shown.
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

CommandResult runViewFont(Workspace& ws, const ViewFontParams& params)
{
    Document& doc = ws.document();
    const CClusterSet& set = doc.clusterSet();
    if (set.clusterCount <= 0)
        return CommandResult::stopped("Need at least one cluster to have a font.");
    const bool valid = set.fontImage.valid;
    std::string question = "Build font in true 24 bit color?\r\n\r\nSelect NO to build a dithered font instead "
                           "(VIC-II, etc).\r\n";
    if (valid)
        question += "\r\nSelect CANCEL to view existing font.";
    const Answer answer =
        ws.ask(question, kAppTitle, valid ? Buttons::YesNoCancel : Buttons::YesNo, Answer::Yes, MessageIcon::Question);
    if (answer == Answer::Cancel) {
        if (set.fontImage.valid)
            ws.RenderWorkView(&set.fontImage);
        return CommandResult::cancelled();
    }
    if (answer == Answer::No)
        clustersteps::buildDitheredFont(ws, params.strengths);
    else
        clustersteps::buildFont(ws);
    if (!set.fontImage.valid)
        return CommandResult::stopped("Error building font.");
    ws.RenderWorkView(&set.fontImage);
    return CommandResult::ok();
}
