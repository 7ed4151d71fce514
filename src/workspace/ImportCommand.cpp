// "Browse..." and "Import".
#include <cstdio>

#include "image/PictureImport.h"
#include "workspace/Workspace.h"

namespace {

constexpr size_t kMaxPathLength = 1023;

const char* const kPictureFilter =
    "Standard Images (*.bmp *.pgm *.ppm *.gif *.jpg *.jpeg *.png *.webp *.tif *.tiff);;"
    "Raw Images (.bmp, .pgm, .ppm) (*.bmp *.pgm *.ppm);;"
    "Compressed Images (.gif, .jpg) (*.gif *.jpg *.jpeg);;"
    "All files (*)";

const char* const kHeaderError = "Error reading file header.  Operating system may not support this format.";

std::string formatInt(int value)
{
    // The longest 32-bit value, "-2147483648", takes 11 characters and the ending null, so 16 are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

} // namespace

void Workspace::browse()
{
    FileDialogRequest request;
    request.save = false;
    request.caption = "Open";
    request.filter = kPictureFilter;
    request.filterIndex = 0;
    // Cuts the text the dialog starts with; the path it gives back is stored whole.
    request.initialPath = text(ctl::File).substr(0, kMaxPathLength);
    std::string path;
    if (ui.chooseFile(request, path))
        setControlText(ctl::File, path);
}

void Workspace::importPicture()
{
    const std::string path = text(ctl::File);
    std::string openError;
    // The probe leaves pictureFile open for ImportPicture to read on, so each way out below has to
    // close it.
    const PictureInfo info = sourceImage.ProbePicture(pictureFile, path.c_str(), decoder, &openError);
    if (info.kind == PictureKind::NotOpened) {
        pictureFile.close();
        message(openError, MessageIcon::Error, "Error");
        return;
    }
    // A data offset of 0 gets the same message as an unsupported kind, so ImportPicture is reached
    // with a nonzero offset.
    if (info.dataOffset == 0 || info.kind == PictureKind::Unsupported) {
        pictureFile.close();
        message(kHeaderError, MessageIcon::Error);
        return;
    }

    const ImportResult result = sourceImage.ImportPicture(pictureFile, AnalysisStatistics(sourceAnalysis), info, importSettings);
    // Closed before any message: the file is free again while the person reads it.
    pictureFile.close();
    if (result != ImportResult::Ok) {
        message(importResultText(result), MessageIcon::Warning, "Import Failed!");
        return;
    }
    // Reached after a successful import alone: a failure returns earlier and leaves the size boxes
    // and the source view as they were.
    sourceAnalysis.Finish(sourceImage);
    setControlText(ctl::Width, formatInt(sourceImage.width));
    setControlText(ctl::Height, formatInt(sourceImage.height));
    RenderSourceView();
}
