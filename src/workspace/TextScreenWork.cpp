#include "workspace/TextScreenWork.h"

#include "image/PictureFile.h"
#include "output/FileWriter.h"
#include "workspace/Document.h"
#include "workspace/FileNames.h"

namespace {
// More than any character set file: a ROM image of both halves.
constexpr int64_t kMaxCharsetBytes = 4096;
} // namespace

TextOutput textOutputOf(const std::string& path)
{
    const std::string e = fileExtension(path);
    return e == "petmate" ? TextOutput::Petmate : e == "prg" ? TextOutput::Program : e == "scr" ? TextOutput::Screen
                                                                                               : TextOutput::None;
}

std::string loadCharsetFile(const std::string& path, CharsetHalf half, GlyphSet& glyphs)
{
    std::string bytes, error;
    if (readWholeFile(path, kMaxCharsetBytes, bytes, error) != WholeRead::Read)
        return path + ": " + error;
    if (const std::string why = readCharset(std::vector<uint8_t>(bytes.begin(), bytes.end()), half, glyphs);
        !why.empty())
        return path + ": " + why;
    const size_t slash = path.find_last_of('/');
    glyphs.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (half != CharsetHalf::None)
        glyphs.name += half == CharsetHalf::Upper ? " (upper)" : " (lower)";
    return "";
}

std::string matchWorkToGlyphs(Document& doc, const GlyphSet& glyphs, TextMode mode, TextScreen& screen)
{
    const CYuvImage& work = doc.workImage();
    if (!work.valid)
        return "no work image to match";
    if (work.width % 8 != 0 || work.height % 8 != 0)
        return "the work image is " + std::to_string(work.width) + "x" + std::to_string(work.height) +
               " pixels: a text screen is whole cells of 8x8";
    // A text screen is the VIC-II's, whatever chip the window has chosen.
    const ChipPalette& chip = doc.chips()[VideoChip::VIC2];
    if (!matchTextScreen(work, chip, glyphs, mode, screen))
        return "the VIC-II's colours are not ready";
    if (!renderTextScreen(screen, chip, doc.editWorkImage()))
        return "the screen could not be shown in the work image";
    return "";
}

std::string writeTextScreen(const TextScreen& screen, TextOutput kind, const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string text;
    switch (kind) {
    case TextOutput::None: return path + ": no text screen file of that name (.petmate, .prg or .scr)";
    case TextOutput::Petmate: text = petmateDocument(screen); break;
    case TextOutput::Screen: bytes = screenAndColourRam(screen); break;
    case TextOutput::Program: {
        ProgramFile program = textScreenProgram(screen);
        if (!program)
            return path + ": a runnable program shows a screen of 40x25 characters; this one is " +
                   std::to_string(screen.cols) + "x" + std::to_string(screen.rows);
        bytes = std::move(program.bytes);
        break;
    }
    }
    FileWriter writer;
    std::optional<FileError> error = writer.create(path);
    if (!error) {
        writer.write(text.empty() ? static_cast<const void*>(bytes.data()) : text.data(),
                     text.empty() ? bytes.size() : text.size());
        error = writer.commit();
    }
    return error ? path + ": " + error->text : "";
}
