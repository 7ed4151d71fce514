#include "workspace/TextScreenWork.h"

#include <algorithm>

#include "image/PictureFile.h"
#include "output/CellPixels.h"
#include "output/GlyphColours.h"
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

namespace {

// The cells of the work image and the glyphs of the font as the coded set shows them: a cell in
// the shared colours and its own, a glyph in them and other for its own.
void paintGlyphs(const CharacterGlyphs& coded, const CAnalysisData& analysis, const ChipPalette& chip, int glyphs,
                 bool multicolour, int other, CYuvImage& work, CYuvImage& font)
{
    const int w = analysis.cellW, h = analysis.cellH, bits = multicolour ? 2 : 1, ownCode = (1 << bits) - 1;
    const auto paint = [&](CYuvImage& image, int block, const uint8_t* rows, int colour) {
        const int x0 = (block % analysis.cols()) * w, y0 = (block / analysis.cols()) * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int code = rows[y] >> (bits * (w - 1 - x)) & ownCode;
                const ChipColor& c = chip.colours[code == ownCode ? colour : coded.shared[code]];
                const int i = image.index(x0 + x, y0 + y);
                image.yPlane[i] = c.y;
                image.uPlane[i] = c.u;
                image.vPlane[i] = c.v;
            }
    };
    for (int k = 0; k < analysis.cellCount(); ++k)
        if (const int g = analysis.cell(k).cluster; g >= 0 && g < glyphs)
            paint(work, k, coded.glyph(g), coded.cellColour[size_t(k)]);
    for (int g = 0; g < glyphs; ++g)
        paint(font, g, coded.glyph(g), other);
}

} // namespace

bool samePicture(const CYuvImage& a, const CYuvImage& b)
{
    const size_t n = size_t(a.width) * size_t(a.height);
    return a.valid && b.valid && a.width == b.width && a.height == b.height &&
           std::equal(a.yPlane, a.yPlane + n, b.yPlane) && std::equal(a.uPlane, a.uPlane + n, b.uPlane) &&
           std::equal(a.vPlane, a.vPlane + n, b.vPlane);
}

void limitWorkToGlyphs(Document& doc, int maxGlyphs)
{
    const CAnalysisData& analysis = doc.workAnalysis();
    CYuvImage& work = doc.editWorkImage();
    CYuvImage& font = doc.editClusterSet().fontImage;
    const ChipPalette& chip = doc.currentChip();
    const bool multicolour = analysis.cellW == 4;
    if (!covers(work, analysis) || !covers(font, analysis) || !chip.colours || !chip.table || chip.count < 2 ||
        analysis.cellW > 8)
        return;
    const int glyphs = std::min(analysis.cellCount(), maxGlyphs > 0 ? maxGlyphs : analysis.cellCount());
    CharacterGlyphs coded = characterGlyphs(work, font, analysis, chip, glyphs, multicolour);
    // The font shows each glyph's own pixels in one colour no shared one is, so that the glyph is
    // read back as coded.
    int other = -1;
    for (int c = 0; c < chip.count && other < 0; ++c)
        if (std::find(coded.shared, coded.shared + (multicolour ? 3 : 1), c) == coded.shared + (multicolour ? 3 : 1) &&
            roundedTableColour(chip.table, chip.colours[c].y, chip.colours[c].u, chip.colours[c].v) == c)
            other = c;
    if (other < 0)
        return;
    // Hires cells of 8 x 8: each takes the glyph of the set and the colour that show it best, as a
    // text screen of the set would.
    if (!multicolour && analysis.cellW == 8 && analysis.cellH == 8 && glyphs <= kGlyphs && glyphs > 0) {
        GlyphSet set;
        for (int g = 0; g < kGlyphs; ++g)
            std::copy(coded.glyph(g < glyphs ? g : 0), coded.glyph(g < glyphs ? g : 0) + 8,
                      set.bytes.begin() + std::ptrdiff_t(g) * 8);
        TextScreen screen;
        CAnalysisData& cells = doc.editWorkAnalysis();
        if (matchHiresWithBackground(work, chip, set, coded.shared[0], screen))
            for (int k = 0; k < cells.cellCount(); ++k) {
                cells.cell(k).cluster = screen.codes[size_t(k)];
                coded.cellColour[size_t(k)] = screen.colours[size_t(k)];
            }
    }
    CYuvImage keptWork, keptFont;
    keptWork.CopyFrom(work);
    keptFont.CopyFrom(font);
    paintGlyphs(coded, analysis, chip, glyphs, multicolour, other, work, font);
    // The file codes the picture again from the work image and the font: it must come to the
    // same screen, else the work image stays as Make left it.
    const CharacterGlyphs again = characterGlyphs(work, font, analysis, chip, glyphs, multicolour);
    CYuvImage shownWork, shownFont;
    shownWork.CopyFrom(work);
    shownFont.CopyFrom(font);
    paintGlyphs(again, analysis, chip, glyphs, multicolour, other, shownWork, shownFont);
    if (!samePicture(shownWork, work)) {
        work.CopyFrom(keptWork);
        font.CopyFrom(keptFont);
    }
}
