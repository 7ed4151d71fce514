// "Import": the picture named in "File" becomes the source image.
#include <cstdio>
#include <string>

#include "image/PictureImport.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

const char* const kHeaderError = "Error reading file header.  Operating system may not support this format.";

std::string importFailure(ImportResult result, const ImportSettings& s)
{
    const std::string cell = std::to_string(s.cellWidth) + " \u00d7 " + std::to_string(s.cellHeight) + " pixels";
    switch (result) {
    case ImportResult::Ok: return "";
    case ImportResult::TooFewCells: return "The picture gives fewer than 3 cells of " + cell + ".";
    case ImportResult::CellTooLarge: return "A cell of " + cell + " is larger than 256 pixels.";
    // The size in cells is what the person can change to get past it.
    case ImportResult::NoMemory:
        return "Not enough memory (image too large)\r\nUse \"Advanced...\" to choose the output size in cells.";
    case ImportResult::ReadError:
        return "Error reading file.  Usually hardware / permission issue.\r\nMay be a corrupt file or "
               "non-standard format.";
    case ImportResult::TooWide: return "The image is too wide.";
    case ImportResult::DecodeFailed: break;
    }
    return "Operating system can not decompress to 24-bit color.";
}

// What the import made, in Quick Info: the picture's name, its size and its cells.
void reportImport(Workspace& ws, const std::string& path)
{
    const Document& doc = ws.document();
    const size_t slash = path.find_last_of('/');
    char text[256];
    const CAnalysisData& cells = doc.sourceAnalysis();
    if (Document::analysisComplete(cells))
        std::snprintf(text, sizeof text, "Imported %s: %i x %i pixels, %i x %i cells of %i x %i",
                      path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), doc.sourceImage().width,
                      doc.sourceImage().height, cells.cols(), cells.rows(), cells.cellW, cells.cellH);
    else
        std::snprintf(text, sizeof text, "Imported %s: %i x %i pixels",
                      path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), doc.sourceImage().width,
                      doc.sourceImage().height);
    ws.quickInfo(text);
}

const char* const kNotAVic2Picture = "The file has the size of a VIC-II picture, but its colours cannot be one.";

} // namespace

CommandResult runImport(Workspace& ws, const ImportParams& params)
{
    Document& doc = ws.document();
    doc.setImportSettings(params.settings);
    const std::string& path = params.path;
    std::string openError;
    const PictureInfo info = doc.openPicture(path, ws.decoder(), &openError);
    if (info.kind == PictureKind::NotOpened) {
        doc.closePicture();
        // The file's name with the system's reason, as every front end shows it.
        return CommandResult::failed(path + ": " + openError, MessageIcon::Error, "Error");
    }
    switch (doc.importVic2Picture()) {
    case Vic2Import::NotOne: break;
    case Vic2Import::Refused:
        doc.closePicture();
        return CommandResult::failed(doc.screenRefusal().empty() ? kNotAVic2Picture : doc.screenRefusal().c_str(),
                                     MessageIcon::Error, "Import Failed!");
    case Vic2Import::Done:
        doc.closePicture();
        ws.setControlText(ctl::Width, std::to_string(doc.sourceImage().width));
        ws.setControlText(ctl::Height, std::to_string(doc.sourceImage().height));
        ws.RenderSourceView();
        reportImport(ws, path);
        return CommandResult::ok();
    }
    if (info.dataOffset == 0 || info.kind == PictureKind::Unsupported) {
        doc.closePicture();
        return CommandResult::failed(kHeaderError, MessageIcon::Error);
    }

    const ImportResult result = doc.importPicture(info);
    // Closed before any message: the file is free again while the person reads it.
    doc.closePicture();
    if (result != ImportResult::Ok)
        return CommandResult::failed(importFailure(result, doc.importSettings()), MessageIcon::Warning, "Import Failed!");
    ws.setControlText(ctl::Width, std::to_string(doc.sourceImage().width));
    ws.setControlText(ctl::Height, std::to_string(doc.sourceImage().height));
    ws.RenderSourceView();
    reportImport(ws, path);
    return CommandResult::ok();
}
