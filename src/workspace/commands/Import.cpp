// "Import": the picture named in "File" becomes the source image.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "image/PictureImport.h"
#include "output/SaveSettings.h"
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

// The VIC-II files this program writes, told apart by their size (with or without a load address).
struct Vic2Form {
    size_t size;
    int saveType;         // the layout's sections; -1 for the bitmap followed by the matrix
    bool multicolour;
};
constexpr Vic2Form kVic2Forms[] = {
    {10001, SaveKoala, true},
    {9024, SaveDoodle, false},
    {10048, SaveGraphic3, true},
    {9000, -1, false},
};
constexpr size_t kLargestVic2File = 10048 + 2;

const char* const kNotAVic2Picture = "The file has the size of a VIC-II picture, but its colours cannot be one.";

// Colour bytes hold one colour in the low nibble; anything else cannot come from a picture.
bool coloursFit(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; bytes && i < n; ++i)
        if (bytes[i] > 15)
            return false;
    return true;
}

enum class Vic2Import { NotOne, Refused, Done };

// A VIC-II picture file decoded into the source image with the VIC-II palette.
Vic2Import importVic2(Document& doc, PictureFile& file)
{
    const int64_t length = file.length();
    const Vic2Form* form = nullptr;
    bool withLoadAddress = false;
    for (const Vic2Form& f : kVic2Forms)
        if (length == int64_t(f.size) || length == int64_t(f.size + 2)) {
            form = &f;
            withLoadAddress = length == int64_t(f.size + 2);
        }
    if (!form || length > int64_t(kLargestVic2File))
        return Vic2Import::NotOne;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!file.seek(0) || file.read(bytes.data(), length) != length)
        return Vic2Import::NotOne;
    file.seek(0);

    std::optional<Vic2Parts> parts;
    if (form->saveType >= 0) {
        parts = splitVic2(bytes, form->saveType, withLoadAddress);
    } else {
        parts = Vic2Parts{};
        parts->bitmap = bytes.data() + (withLoadAddress ? 2 : 0);
        parts->matrix = parts->bitmap + 8000;
    }
    // The matrix tail is 16 background bytes, then the values 56..63.
    if (!parts || !coloursFit(parts->colourRam, 1000) || !coloursFit(parts->colourRamTail, 24) ||
        !coloursFit(parts->matrixTail, 16) || parts->background > 15)
        return Vic2Import::Refused;
    const std::optional<Vic2Screen> screen = decodeVic2(*parts, form->multicolour);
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

CommandResult runImport(Workspace& ws)
{
    Document& doc = ws.document();
    PictureFile& file = doc.pictureFile();
    const std::string path = ws.text(ctl::File);
    std::string openError;
    const PictureInfo info = doc.sourceImage().ProbePicture(file, path.c_str(), ws.decoder(), &openError);
    if (info.kind == PictureKind::NotOpened) {
        file.close();
        // The file's name with the system's reason, as every front end shows it.
        const std::string text = path + ": " + openError;
        ws.message(text, MessageIcon::Error, "Error");
        return CommandResult::failed(text);
    }
    switch (importVic2(doc, file)) {
    case Vic2Import::NotOne: break;
    case Vic2Import::Refused:
        file.close();
        ws.message(kNotAVic2Picture, MessageIcon::Error, "Import Failed!");
        return CommandResult::failed(kNotAVic2Picture);
    case Vic2Import::Done:
        file.close();
        ws.setControlText(ctl::Width, std::to_string(doc.sourceImage().width));
        ws.setControlText(ctl::Height, std::to_string(doc.sourceImage().height));
        ws.RenderSourceView();
        return CommandResult::ok();
    }
    if (info.dataOffset == 0 || info.kind == PictureKind::Unsupported) {
        file.close();
        ws.message(kHeaderError, MessageIcon::Error);
        return CommandResult::failed(kHeaderError);
    }

    const ImportResult result = doc.sourceImage().ImportPicture(file, AnalysisStatistics(doc.sourceAnalysis()), info,
                                                                doc.importSettings());
    // Closed before any message: the file is free again while the person reads it.
    file.close();
    if (result != ImportResult::Ok) {
        const std::string text = importFailure(result, doc.importSettings());
        ws.message(text, MessageIcon::Warning, "Import Failed!");
        return CommandResult::failed(text);
    }
    doc.sourceAnalysis().Finish(doc.sourceImage());
    ws.setControlText(ctl::Width, std::to_string(doc.sourceImage().width));
    ws.setControlText(ctl::Height, std::to_string(doc.sourceImage().height));
    ws.RenderSourceView();
    return CommandResult::ok();
}
