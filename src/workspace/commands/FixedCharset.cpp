// "Fixed": the old font is a character set given, not built. "Old" loads its file, Match All
// gives every cell the glyph and colour that show the work image best (the shared colours
// searched), and "Save" writes the text screen made as a workspace, a program or the screen
// and colour RAM.
#include <algorithm>
#include <cstdio>

#include "image/PictureFile.h"
#include "workspace/TextScreenWork.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

const char* const kCharsetFilter = "Character sets (*.bin *.chr *.64c *.rom);;All files (*)";
const char* const kTextScreenFilter =
    "Text screen (*.petmate *.prg *.scr);;Petmate workspace (*.petmate);;Runnable program (*.prg);;"
    "Screen and colour RAM (*.scr)";
constexpr int kRomBytes = 4096;

// The mode "/Cell" asks for: four colours a cell is multicolour text, else hires.
TextMode windowMode(const Workspace& ws) { return ws.controlInt(ctl::PerCell) == 4 ? TextMode::Multicolour : TextMode::Hires; }

} // namespace

CommandResult runOldCharset(Workspace& ws)
{
    FileDialogRequest request;
    request.caption = "Open Character Set";
    request.filter = kCharsetFilter;
    std::string path;
    if (!ws.ui().chooseFile(request, path))
        return CommandResult::cancelled();
    // A ROM image holds two sets: the question chooses one.
    CharsetHalf half = CharsetHalf::None;
    PictureFile file;
    std::string error;
    if (!file.open(path, error))
        return CommandResult::failed(path + ": " + error, MessageIcon::Error, "Error");
    if (file.length() == kRomBytes)
        half = ws.ui().ask("The file is a character ROM of two sets. Take the first (upper case and graphics)?",
                           "Character ROM", Buttons::YesNo, MessageIcon::Question, Answer::Yes) == Answer::Yes
                   ? CharsetHalf::Upper
                   : CharsetHalf::Lower;
    file.close();
    GlyphSet glyphs;
    if (const std::string why = loadCharsetFile(path, half, glyphs); !why.empty())
        return CommandResult::failed(why, MessageIcon::Error, "Error");
    ws.document().setFixedGlyphs(glyphs);
    ws.setControlText(ctl::OldCount, std::to_string(kGlyphs));
    ws.quickInfo("Fixed character set " + glyphs.name + ": " + std::to_string(kGlyphs) + " characters");
    return CommandResult::ok();
}

CommandResult runFixedMatch(Workspace& ws)
{
    Document& doc = ws.document();
    if (!doc.fixedGlyphs())
        return CommandResult::stopped("No fixed character set: tick \"Fixed\" and load one with \"Old\".");
    const CAnalysisData& analysis = doc.workAnalysis();
    if (analysis.cellW != 8 || analysis.cellH != 8)
        return CommandResult::stopped("A fixed character set needs cells of 8x8.");
    TextScreen screen;
    if (const std::string why = matchWorkToGlyphs(doc, *doc.fixedGlyphs(), windowMode(ws), screen); !why.empty())
        return CommandResult::stopped(why);
    doc.setTextScreen(screen);
    ws.RenderWorkView();
    char text[128];
    std::snprintf(text, sizeof text, "Fixed: %i cells of %i characters, %s text, background %i", screen.cells(),
                  glyphsOf(screen.mode), textModeName(screen.mode), screen.shared[0]);
    ws.quickInfo(text);
    return CommandResult::ok();
}

CommandResult runSaveTextScreen(Workspace& ws)
{
    Document& doc = ws.document();
    const std::optional<TextScreen>& screen = doc.textScreen();
    // The screen is what the work image shows, unless another command has changed it since.
    CYuvImage shown;
    if (!screen || !renderTextScreen(*screen, doc.chips()[VideoChip::VIC2], shown) || !samePicture(shown, doc.workImage()))
        return CommandResult::stopped("No text screen in the work image: \"Match All\" with \"Fixed\" makes one.");
    FileDialogRequest request;
    request.save = true;
    request.caption = "Save Text Screen";
    request.filter = kTextScreenFilter;
    request.defaultExtension = "petmate";
    std::string path;
    if (!ws.ui().chooseFile(request, path))
        return CommandResult::cancelled();
    if (const std::string why = writeTextScreen(*screen, textOutputOf(path), path); !why.empty())
        return CommandResult::failed(why, MessageIcon::Error, "Error");
    return CommandResult::ok();
}
