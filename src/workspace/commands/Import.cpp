// "Import": the picture named in "File" becomes the source image.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "image/PictureImport.h"
#include "output/Vic2Decoder.h"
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

const char* const kNotAVic2Picture = "The file has the size of a VIC-II picture, but its colours cannot be one.";

enum class Vic2Import { NotOne, Refused, Done };

// A VIC-II picture file decoded into the source image with the VIC-II palette.
Vic2Import importVic2(Document& doc, PictureFile& file)
{
    const int64_t length = file.length();
    if (!hasVic2FileSize(length))
        return Vic2Import::NotOne;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!file.seek(0) || file.read(bytes.data(), length) != length)
        return Vic2Import::NotOne;
    file.seek(0);

    const std::optional<Vic2Screen> screen = readVic2File(bytes);
    CYuvImage& image = doc.sourceImage();
    if (!screen || !vic2ScreenToImage(*screen, doc.chips()[VideoChip::VIC2], image))
        return Vic2Import::Refused;
    const ImportSettings& s = doc.importSettings();
    if (doc.sourceAnalysis().Reanalyse(image, s.cellWidth, s.cellHeight) != 0)
        return Vic2Import::Refused;
    doc.sourceAnalysis().Finish(image);
    return Vic2Import::Done;
}

} // namespace

CommandResult runImport(Workspace& ws, const ImportParams& params)
{
    Document& doc = ws.document();
    doc.importSettings() = params.settings;
    PictureFile& file = doc.pictureFile();
    const std::string& path = params.path;
    std::string openError;
    const PictureInfo info = doc.sourceImage().ProbePicture(file, path.c_str(), ws.decoder(), &openError);
    if (info.kind == PictureKind::NotOpened) {
        file.close();
        // The file's name with the system's reason, as every front end shows it.
        return CommandResult::failed(path + ": " + openError, MessageIcon::Error, "Error");
    }
    switch (importVic2(doc, file)) {
    case Vic2Import::NotOne: break;
    case Vic2Import::Refused:
        file.close();
        return CommandResult::failed(kNotAVic2Picture, MessageIcon::Error, "Import Failed!");
    case Vic2Import::Done:
        file.close();
        ws.setControlText(ctl::Width, std::to_string(doc.sourceImage().width));
        ws.setControlText(ctl::Height, std::to_string(doc.sourceImage().height));
        ws.RenderSourceView();
        return CommandResult::ok();
    }
    if (info.dataOffset == 0 || info.kind == PictureKind::Unsupported) {
        file.close();
        return CommandResult::failed(kHeaderError, MessageIcon::Error);
    }

    const ImportResult result = doc.sourceImage().ImportPicture(file, AnalysisStatistics(doc.sourceAnalysis()), info,
                                                                doc.importSettings());
    // Closed before any message: the file is free again while the person reads it.
    file.close();
    if (result != ImportResult::Ok)
        return CommandResult::failed(importFailure(result, doc.importSettings()), MessageIcon::Warning, "Import Failed!");
    doc.sourceAnalysis().Finish(doc.sourceImage());
    ws.setControlText(ctl::Width, std::to_string(doc.sourceImage().width));
    ws.setControlText(ctl::Height, std::to_string(doc.sourceImage().height));
    ws.RenderSourceView();
    return CommandResult::ok();
}
