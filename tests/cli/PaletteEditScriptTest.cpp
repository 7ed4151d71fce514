// The palette editor driven by a script's queued lines (dialog CAPTION LINE) before "Edit...":
// its controls by label or id, the offer answered inside the dialog, the VICE files through
// "file PATH", and the refusals that cancel it.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ScriptRunner.h"
#include "palette/VicePalette.h"
#include "support/TestSupport.h"

namespace {

struct ScriptResult {
    int status;
    std::string out, err;
};

const std::string kDialog = "dialog \"Edit VIC-II Palette (16 colors)\" ";

// The lines queued for the VIC-II editor, "Edit..." pressed, then the palette printed.
ScriptResult editVic2(const std::vector<std::string>& lines, const std::string& before = "")
{
    std::string script = "choose Chip VIC-II\n" + before;
    for (const std::string& l : lines)
        script += kDialog + l + "\n";
    script += "press Edit...\npalette\n";
    std::ostringstream out, err;
    const int status = runScript(script, "test.pvs", out, err, nullptr);
    return {status, out.str(), err.str()};
}

bool has(const ScriptResult& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

TEST(PaletteEditScript, TypedColourAppliedAndKeptByOk)
{
    const ScriptResult r = editVic2({"choose 1049 2", "set \"YPbPr Y\" 99", "print Apply", "press Apply",
                                     "print \"YHCh Y\"", "print 1049"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r, "[Edit VIC-II Palette (16 colors)] Apply: enabled\n")) << r.out;
    EXPECT_TRUE(has(r, "[Edit VIC-II Palette (16 colors)] YHCh Y: 99\n")) << r.out;
    EXPECT_TRUE(has(r, "[Edit VIC-II Palette (16 colors)] 1049: 2\n")) << r.out;
    EXPECT_TRUE(has(r, "[Edit VIC-II Palette (16 colors)] OK\n")) << r.out;
    EXPECT_TRUE(has(r, "[Palette] VIC-II 2 99 -20 47\n")) << r.out;
}

TEST(PaletteEditScript, TheOfferIsAnsweredInsideTheDialog)
{
    for (const char* answer : {"no", "yes"}) {
        const ScriptResult r = editVic2({"choose 1049 1", "set 1051 200", std::string("answer ") + answer,
                                         "choose 1049 3", "print Y"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has(r, "[Palette Edit] Save changes to color# 1 ?\n[Answer] " + std::string(answer) + "\n")) << r.out;
        EXPECT_TRUE(has(r, "[Edit VIC-II Palette (16 colors)] Y: 160\n")) << r.out;
        EXPECT_TRUE(has(r, std::string("[Palette] VIC-II 1 ") + (answer[0] == 'y' ? "200" : "255") + " 0 0\n")) << r.out;
    }
}

TEST(PaletteEditScript, ControlsListsEveryControlAndTheRows)
{
    const ScriptResult r = editVic2({"choose 1049 5", "set R 300", "controls"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string tag = "[Edit VIC-II Palette (16 colors)] ";
    EXPECT_TRUE(has(r, tag + "[Caption] Edit VIC-II Palette (16 colors)\n")) << r.out;
    EXPECT_TRUE(has(r, tag + "[Control] 1 101 OK\n")) << r.out;
    EXPECT_TRUE(has(r, tag + "[Control] 1057 111 300\n")) << r.out;       // R flagged
    EXPECT_TRUE(has(r, tag + "[Control] 1137 001 299\n")) << r.out;       // Yr disabled with a preset
    EXPECT_TRUE(has(r, tag + "[Control] 1131 101 ITU 601\n")) << r.out;
    EXPECT_TRUE(has(r, tag + "[Control] 1049 101 5\n")) << r.out;
    EXPECT_TRUE(has(r, tag + "[Row] 1049 0 0|0|n/a|0|0|0|0|0|0\n")) << r.out;
    EXPECT_TRUE(has(r, tag + "[Row] 1049 15 15|160|n/a|0|0|0|160|160|160\n")) << r.out;
    EXPECT_TRUE(has(r, tag + "[Control] 1123 101 HSV\n")) << r.out;
    // The ids come in ascending order.
    EXPECT_LT(r.out.find("[Control] 1049 "), r.out.find("[Control] 1050 "));
    EXPECT_LT(r.out.find("[Control] 1137 "), r.out.find("[Control] 1139 "));
}

struct RefusalCase {
    const char* line;
    const char* record;
};

class PaletteEditRefusal : public testing::TestWithParam<RefusalCase> {};

// A line on a disabled or unknown control, or OK while a value is invalid, cancels the dialog
// (the colours go back) and the script ends with status 1.
TEST_P(PaletteEditRefusal, CancelsTheDialogAndFailsTheScript)
{
    const ScriptResult r = editVic2({"choose 1049 2", "set Y 10", "press Apply", GetParam().line});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r, std::string("[Edit VIC-II Palette (16 colors)] ") + GetParam().record + "\n")) << r.out;
    EXPECT_TRUE(has(r, "[Edit VIC-II Palette (16 colors)] cancelled\n")) << r.out;
    EXPECT_TRUE(has(r, "[Palette] VIC-II 2 80 -20 47\n")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(PaletteEditScript, PaletteEditRefusal,
                         testing::Values(RefusalCase{"set Yr 300", "Yr is disabled"},
                                         RefusalCase{"press Nothing", "unknown control Nothing"},
                                         RefusalCase{"set Y 300", "OK is disabled"},
                                         RefusalCase{"choose 1049 16", "no row 16 in 1049"},
                                         RefusalCase{"set Grayness 5", "Grayness is read-only"}));

TEST(PaletteEditScript, WeightsChosenByNameReExpressTheColours)
{
    const ScriptResult r = editVic2({"choose Weights \"ITU 709\"", "print Yr", "print Yg", "print Yb"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r, "] Yr: 213 (disabled)\n")) << r.out;
    EXPECT_TRUE(has(r, "] Yg: 715 (disabled)\n")) << r.out;
    EXPECT_TRUE(has(r, "] Yb: 72 (disabled)\n")) << r.out;
    EXPECT_FALSE(has(r, "[Palette] VIC-II 2 80 -20 47\n")) << r.out;
}

TEST(PaletteEditScript, SaveAndLoadGoThroughTheQueuedFiles)
{
    testsupport::TempDir dir;
    const std::string saved = dir.file("vic2.vpl");
    ScriptResult r = editVic2({"press \"Save...\""}, "file " + saved + "\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<uint8_t> bytes = testsupport::readFile(saved);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 25), "# color 0\r\n00 00 00 0\r\n\r\n");
    ChipPalettes chips;
    chips.load(VideoChip::VIC2);
    EXPECT_EQ(text, writeVicePalette(chips[VideoChip::VIC2], buildColorMatrix(kItu601Yr, kItu601Yb)));

    const std::string red = dir.file("red.vpl");
    testsupport::writeFile(red, std::string("# first\r\nfe 00 00\r\n"));
    r = editVic2({"press \"Load...\"", "print \"1049\""}, "file " + red + "\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(r, "[Open] " + red + "\n")) << r.out;
    EXPECT_TRUE(has(r, "[Palette] VIC-II 0 76 -43 127\n")) << r.out;

    // Without a queued file the dialog is cancelled and nothing is read.
    r = editVic2({"press \"Load...\""});
    EXPECT_TRUE(has(r, "[Open] cancelled: no file dialog here\n")) << r.out;
    EXPECT_TRUE(has(r, "[Palette] VIC-II 0 0 0 0\n")) << r.out;
}

TEST(PaletteEditScript, LinesForAnotherCaptionWaitForTheirDialog)
{
    // The TED editor is the one that opens: the VIC-II lines are not used by it, and the script
    // says so at its end.
    std::ostringstream out, err;
    const int status = runScript(kDialog + "set Y 10\npress Edit...\n", "test.pvs", out, err, nullptr);
    EXPECT_EQ(status, 1) << out.str() << err.str();
    EXPECT_NE(out.str().find("[Edit TED Palette (128 colors)] OK\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "pictavorn: test.pvs:1: dialog \"Edit VIC-II Palette (16 colors)\" set Y 10: never used: no "
                         "dialog \"Edit VIC-II Palette (16 colors)\" opened\n");
}

}  // namespace
