// "Browse...": picks the picture file for "File"; "Open..." imports it too.
#include "output/Vic2Decoder.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

constexpr size_t kMaxPathLength = 1023;

const std::string kPictureFilter =
    "Standard Images (*.bmp *.pgm *.ppm *.gif *.jpg *.jpeg *.png *.webp *.tif *.tiff);;"
    "Raw Images (.bmp, .pgm, .ppm) (*.bmp *.pgm *.ppm);;"
    "Compressed Images (.gif, .jpg) (*.gif *.jpg *.jpeg);;";

} // namespace

CommandResult runBrowse(Workspace& ws)
{
    FileDialogRequest request;
    request.save = false;
    request.caption = "Open";
    // The Commodore files the import opens have an entry of their own before "All files".
    request.filter = kPictureFilter + vic2OpenFilter() + ";;All files (*)";
    request.filterIndex = 0;
    request.initialPath = (ws.text(ctl::File).empty() ? ws.startFolder() : ws.text(ctl::File)).substr(0, kMaxPathLength);
    std::string path;
    if (!ws.ui().chooseFile(request, path))
        return CommandResult::cancelled();
    ws.setControlText(ctl::File, path);
    return CommandResult::ok();
}

CommandResult runOpen(Workspace& ws)
{
    const CommandResult chosen = runBrowse(ws);
    if (!chosen.done())
        return chosen;
    return runImport(ws, window::importParams(ws));
}
