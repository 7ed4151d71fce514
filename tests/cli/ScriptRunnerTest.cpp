#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/ConsoleUi.h"
#include "cli/ScriptRunner.h"
#include "output/Vic2Decoder.h"
#include "palette/ChipPalette.h"
#include "platform/QtPictureDecoder.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

struct ScriptResult {
    int status;
    std::string out, err;
};

ScriptResult runText(const std::string& script)
{
    std::ostringstream out, err;
    const int status = runScript(script, "test.pvs", out, err, nullptr);
    return {status, out.str(), err.str()};
}

// A script on one line, its line breaks shown as \n.
void printScript(const char* script, std::ostream* os)
{
    for (const char* p = script; *p; ++p)
        if (*p == '\n')
            *os << "\\n";
        else if (*p != '\r')
            *os << *p;
}

struct PrintCase {
    const char* script;
    const char* output;
};

void PrintTo(const PrintCase& c, std::ostream* os) { printScript(c.script, os); }

class PrintInitialValues : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintInitialValues, AsTheWindowStarts)
{
    const ScriptResult r = runText(GetParam().script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().output);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PrintInitialValues,
    testing::Values(PrintCase{"print \"Cell X\"\n", "8\n"}, PrintCase{"print 1060\n", "-1\n"},
                    PrintCase{"print \"New (clusters)\"", "-1\n"},   // no final line break
                    PrintCase{"print \"Your Pixel\"\n", "1.000\n"},   // the console's monitor has no size
                    PrintCase{"print \"Out Pixel\"\nprint Max\nprint /Cell\n", "1.000\n256\n2\n"},
                    PrintCase{"print \"Filter (source)\"\nprint \"Filter (work)\"\n", "(all)\n(all)\n"},
                    PrintCase{"print Chip\nprint \"Item shows\"\nprint 1063\n", "TED\nAll cells\nX Low\n"},
                    PrintCase{"print \"and Dither\"\n", "on\n"}, PrintCase{"print Y\nprint \"U spin\"\n", "80\n70\n"},
                    PrintCase{"print \"Old count\"\nprint Width\n", "0\n\n"},
                    PrintCase{"print \"Quick Info\"\n", "Monitor Size 0x0 mm, Resolution 0x0 pixels\n"},
                    PrintCase{"# comment\n\n   \nprint 'Cell Y'  # trailing\n", "8\n"}));

struct ChangeCase {
    const char* script;
    const char* output;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { printScript(c.script, os); }

class ScriptChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(ScriptChanges, ReachTheControls)
{
    const ScriptResult r = runText(GetParam().script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, ScriptChanges,
    testing::Values(ChangeCase{"choose \"Filter (source)\" \"Luma\"\nprint \"Filter (source)\"\n", "Luma\n"},
                    ChangeCase{"choose \"Filter (source)\" luma\nprint 1018\n", "Luma\n"},   // any case
                    ChangeCase{"choose Chip 3\nprint Chip\n", "VIC-II\n"},                 // by index from 0
                    ChangeCase{"choose Chip VIC-I\nprint Chip\n", "VIC-I\n"},
                    ChangeCase{"tick \"and Dither\" off\nprint \"and Dither\"\n", "off\n"},
                    ChangeCase{"set \"Cell X\" 4\nprint \"Cell X\"\n", "4\n"},
                    // leaving a strength edit brings it into 0..100
                    ChangeCase{"set Y 150\nprint Y\n", "100\n"},
                    ChangeCase{"set \"Your Pixel\" 1.5\nprint \"Your Pixel\"\n", "1.5\n"},
                    ChangeCase{"set File \"my picture.png\"\nprint File\n", "my picture.png\n"},
                    ChangeCase{"about\n", "[About Pictavorn] Pictavorn Version 1.8\n"},
                    ChangeCase{"press Big\n", ""}));   // no work image: Big does nothing

// The cell-size edits keep the output size in pixels, as the window does.
TEST(ScriptRunner, CellSizeRescalesTheOutputSize)
{
    std::ostringstream out, err;
    ConsoleUi ui(out, out);
    Workspace ws(ui, nullptr);
    ui.attach(&ws);
    ws.initialise(kConsoleMonitor);
    ScriptRunner runner(ws, ui, out, err);
    ASSERT_TRUE(runner.load("advanced size 40x25\nset \"Cell X\" 4\nadvanced luma-scale 1.25\nadvanced grey on\n"
                            "advanced crop 1,2,3,4\n",
                            "t"));
    EXPECT_EQ(runner.run(), 0) << err.str();
    EXPECT_EQ(ws.document().importSettings().outCols, 80);
    EXPECT_EQ(ws.document().importSettings().outRows, 25);
    EXPECT_EQ(ws.document().importSettings().cellWidth, 4);
    EXPECT_EQ(ws.document().importSettings().lumaScale, 1.25);
    EXPECT_EQ(ws.document().importSettings().forceGrey, 1);
    EXPECT_EQ(ws.document().importSettings().cropBottom, 4);
}

// "set" types the value one character after another, as a person does over the selected old
// text: the cell-size edit rescales the output size at every step.
TEST(ScriptRunner, SetTypesCharacterByCharacter)
{
    std::ostringstream out, err;
    ConsoleUi ui(out, out);
    Workspace ws(ui, nullptr);
    ui.attach(&ws);
    ws.initialise(kConsoleMonitor);
    ScriptRunner runner(ws, ui, out, err);
    // 23 one-pixel cells; typing 23 passes through 2: (23 + 1) / 2 = 12, then (12 * 2 + 22) / 23 = 2.
    // Taken in one go it would be (23 + 22) / 23 = 1.
    ASSERT_TRUE(runner.load("set \"Cell X\" 1\nadvanced size 23x3\nset \"Cell X\" 23\nset \"Cell Y\" \"\"\n", "t"));
    EXPECT_EQ(runner.run(), 0) << err.str();
    EXPECT_EQ(ws.document().importSettings().cellWidth, 23);
    EXPECT_EQ(ws.document().importSettings().outCols, 2);
    EXPECT_EQ(ws.text(ctl::CellX), "23");
    EXPECT_EQ(ws.text(ctl::CellY), "");          // an empty text is typed too
    EXPECT_EQ(ws.document().importSettings().cellHeight, 8);   // and changes nothing
}

struct ErrorCase {
    const char* script;
    const char* message;   // part of the error, with the line number
};

void PrintTo(const ErrorCase& c, std::ostream* os) { printScript(c.script, os); }

class ScriptErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, StopTheScriptBeforeItRuns)
{
    const ScriptResult r = runText(GetParam().script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << "stderr: " << r.err;
    // Nothing ran: the print on the first line printed nothing.
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, ScriptErrors,
    testing::Values(ErrorCase{"print \"Cell X\"\nfrobnicate 3\n", "test.pvs:2: unknown verb \"frobnicate\""},
                    ErrorCase{"print \"Cell X\"\n\nprint \"Cell Z\"\n", "test.pvs:3: unknown control \"Cell Z\""},
                    ErrorCase{"print \"Cell X\"\nprint 9999\n", ":2: unknown control \"9999\""},
                    ErrorCase{"print \"Cell X\"\nchoose \"Filter (source)\" \"Lumen\"\n",
                              ":2: no item \"Lumen\" in \"Filter (source)\""},
                    ErrorCase{"print \"Cell X\"\nchoose Chip 4\n", ":2: no item \"4\" in \"Chip\""},
                    ErrorCase{"print \"Cell X\"\nchoose \"Cell X\" 1\n", ":2: \"Cell X\" is not a list"},
                    ErrorCase{"print \"Cell X\"\nset Width 5\n", ":2: \"Width\" is read-only"},
                    ErrorCase{"print \"Cell X\"\nset Import 5\n", ":2: \"Import\" is not an edit"},
                    ErrorCase{"print \"Cell X\"\nset \"Cell X\" 4a\n", ":2: \"Cell X\" takes digits only"},
                    ErrorCase{"print \"Cell X\"\nset \"Cell X\" -1\n", ":2: \"Cell X\" takes digits only"},
                    ErrorCase{"print \"Cell X\"\nset \"New (clusters)\" 1-\n", ":2: \"New (clusters)\" takes a whole number"},
                    ErrorCase{"print \"Cell X\"\nset Max --8\n", ":2: \"Max\" takes a whole number"},
                    ErrorCase{"print \"Cell X\"\npress \"Cell X\"\n", ":2: \"Cell X\" is not a button"},
                    ErrorCase{"print \"Cell X\"\nprint Import\n", ":2: \"Import\" is a button"},
                    ErrorCase{"print \"Cell X\"\ntick \"and Dither\" yes\n", ":2: tick takes on or off"},
                    ErrorCase{"print \"Cell X\"\ntick Chip on\n", ":2: \"Chip\" is not a check box"},
                    ErrorCase{"print \"Cell X\"\nanswer maybe\n", ":2: answer takes yes, no, ok or cancel"},
                    ErrorCase{"print \"Cell X\"\nset \"Cell X\"\n", ":2: too few words: set CONTROL VALUE"},
                    ErrorCase{"print \"Cell X\"\npress Import now\n", ":2: too many words"},
                    ErrorCase{"print \"Cell X\"\nprint \"Cell X\n", ":2: missing closing \""},
                    ErrorCase{"print \"Cell X\"\nexport-view font a.png\n", ":2: export-view takes source or work"},
                    ErrorCase{"print \"Cell X\"\nexport-view work a.gif\n", ":2: export-view: name the picture"},
                    ErrorCase{"print \"Cell X\"\ndump both a.yuv\n", ":2: dump takes source, work or font"},
                    ErrorCase{"print \"Cell X\"\nsaveas \"GIF\" a.gif\n", ":2: unknown kind \"GIF\""},
                    ErrorCase{"print \"Cell X\"\nadvanced luma-scale 2\n", ":2: luma-scale: 2 is out of range"},
                    ErrorCase{"print \"Cell X\"\nadvanced colour 2\n", ":2: unknown setting \"colour\""}));

TEST(ScriptErrors, ANulByteInAWordRefusesTheLine)
{
    // Quoted or bare, a NUL would cut "a.png" to "a" wherever the word becomes a C string.
    for (const std::string& line : {std::string("set File \"a\0.png\"\n", 18), std::string("set File a\0.png\n", 16),
                                   std::string("print \"Cell\0X\"\n", 15)}) {
        SCOPED_TRACE(line.size());
        const ScriptResult r = runText("print \"Cell X\"\n" + line);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("test.pvs:2: a NUL byte in a word"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(ScriptRunner, AByteOrderMarkBeforeTheFirstVerbIsSkipped)
{
    const ScriptResult r = runText("\xEF\xBB\xBFprint \"Cell X\"\r\nprint \"Cell Y\"\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "8\n8\n");
    // Only at the very start: elsewhere the mark is part of a word.
    const ScriptResult later = runText("print \"Cell X\"\n\xEF\xBB\xBFprint \"Cell Y\"\n");
    EXPECT_EQ(later.status, 2);
}

TEST(ScriptErrors, EveryMistakeIsReportedInOneRun)
{
    const ScriptResult r = runText("bogus\nprint \"Cell X\"\nprint Nowhere\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("test.pvs:1: unknown verb \"bogus\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("test.pvs:3: unknown control \"Nowhere\""), std::string::npos) << r.err;
}

TEST(ScriptErrors, AnUnreadableScriptIsExitTwo)
{
    testsupport::TempDir dir;
    std::ostringstream out, err;
    EXPECT_EQ(runScriptFile(dir.file("missing.pvs"), out, err, nullptr), 2);
    EXPECT_NE(err.str().find("cannot read the script"), std::string::npos);
    std::ostringstream out2, err2;
    EXPECT_EQ(runScriptFile(dir.path(), out2, err2, nullptr), 2);   // a folder
    EXPECT_NE(err2.str().find("cannot read the script"), std::string::npos);
}

// A workspace with a source picture already imported: a gradient, its cells analysed.
class ScriptOnPicture : public testing::Test {
protected:
    std::ostringstream out, err;
    ConsoleUi ui{out, out};
    Workspace ws{ui, nullptr};
    testsupport::TempDir dir;

    void SetUp() override
    {
        ui.attach(&ws);
        ws.initialise(kConsoleMonitor);
        CYuvImage picture;
        testsupport::fillImage(picture, 32, 24, 0, 0, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const int i = picture.index(x, y);
                picture.yPlane[i] = uint8_t(x * 8 + y);
                picture.uPlane[i] = int8_t(x - 16);
                picture.vPlane[i] = int8_t(-y);
            }
        ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
        out.str("");
    }

    int run(const std::string& script)
    {
        ScriptRunner runner(ws, ui, out, err);
        if (!runner.load(script, "pic"))
            return 2;
        return runner.run();
    }
};

TEST_F(ScriptOnPicture, DumpWritesThePlanes)
{
    const std::string path = dir.file("work.yuv");
    ASSERT_EQ(run("press Copy\ndump work \"" + path + "\"\n"), 0) << err.str();
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    const std::string header = "YUV8 32 24\n";
    ASSERT_EQ(bytes.size(), header.size() + 3 * 32 * 24);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(header.size())), header);
    const uint8_t* y = bytes.data() + header.size();
    const uint8_t* u = y + 32 * 24;
    const uint8_t* v = u + 32 * 24;
    EXPECT_EQ(y[5 * 32 + 3], 3 * 8 + 5);
    EXPECT_EQ(u[5 * 32 + 3], uint8_t(int8_t(3 - 16)));   // two's complement
    EXPECT_EQ(v[5 * 32 + 3], uint8_t(int8_t(-5)));
}

// export-view and dump report a full disc in the system's words, and follow links as every writer.
TEST_F(ScriptOnPicture, ExportViewAndDumpFollowLinksAndReportAFullDisc)
{
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(symlink("/dev/full", dir.file("full.png").c_str()), 0);
    ASSERT_EQ(symlink("real.png", dir.file("view.png").c_str()), 0);
    ASSERT_EQ(symlink("real.yuv", dir.file("work.yuv").c_str()), 0);
    const testsupport::ChildResult r = testsupport::inChild([&] {
        const int status = run("press Copy\nexport-view work \"" + dir.file("full.png") + "\"\ndump work \"" +
                               dir.file("full.png") + "\"\nexport-view work \"" + dir.file("view.png") +
                               "\"\ndump work \"" + dir.file("work.yuv") + "\"\n");
        return std::to_string(status) + "\n" + err.str();
    });
    ASSERT_TRUE(r.exitedWell());
    const std::string full = dir.file("full.png") + ": No space left on device";
    EXPECT_EQ(r.text.substr(0, 2), "1\n") << r.text;
    EXPECT_NE(r.text.find("pic:2: export-view"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("pic:3: dump"), std::string::npos) << r.text;
    size_t count = 0;
    for (size_t at = r.text.find(full); at != std::string::npos; at = r.text.find(full, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << r.text;
    EXPECT_EQ(r.text.find("pic:4"), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("pic:5"), std::string::npos) << r.text;
    EXPECT_EQ(testsupport::readFile(dir.file("real.png")).size() > 8, true);
    EXPECT_EQ(testsupport::readFile(dir.file("real.yuv")).size(), 11 + 3 * 32 * 24u);
}

TEST_F(ScriptOnPicture, DumpOfAnEmptyImageIsAnError)
{
    EXPECT_EQ(run("dump work \"" + dir.file("w.yuv") + "\"\ndump font \"" + dir.file("f.yuv") + "\"\n"), 1);
    EXPECT_NE(err.str().find("pic:1: dump work"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("the work image is empty"), std::string::npos);
    EXPECT_NE(err.str().find("pic:2: dump font"), std::string::npos);
}

TEST_F(ScriptOnPicture, SaveAsTakesTheKindAndThePath)
{
    const std::string path = dir.file("work.pgm");
    ASSERT_EQ(run("press Copy\nsaveas \"8-Bit Gray scale (BMP / PGM)\" \"" + path + "\"\n"), 0) << err.str();
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    const std::string header = "P5\n32 24\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 32 * 24);
    EXPECT_EQ(bytes[header.size() + 5 * 32 + 3], 3 * 8 + 5);   // "Luma" shows Y
    EXPECT_NE(out.str().find("[Save Image As...] 8-Bit Gray scale (BMP / PGM)\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("] " + path + "\n"), std::string::npos) << out.str();
}

// The kind chooser, Big View and About take queued lines as every dialog does.
TEST_F(ScriptOnPicture, EveryDialogRunsItsQueuedLines)
{
    const std::string path = dir.file("work.pgm");
    ASSERT_EQ(run("press Copy\n"
                  "dialog \"Save Image As...\" press \"8-Bit Gray scale (BMP / PGM)\"\n"
                  "file \"" + path + "\"\n"
                  "press \"Save As...\"\n"
                  "dialog \"Big View\" choose Scale 2.00\n"
                  "dialog \"Big View\" print \"Display Size\"\n"
                  "press Big\n"
                  "dialog \"About Pictavorn\" print 1002\n"
                  "about\n"),
              0)
        << err.str();
    EXPECT_EQ(testsupport::readFile(path).size(), std::string("P5\n32 24\n255\n").size() + 32 * 24);
    EXPECT_NE(out.str().find("[Save Image As...] 8-Bit Gray scale (BMP / PGM)\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Big View] Display Size: 64 x 48\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[About Pictavorn] 1002: Pictavorn Version 1.8\n"
                             "[About Pictavorn] Pictavorn Version 1.8\n"),
              std::string::npos)
        << out.str();
}

TEST_F(ScriptOnPicture, SaveAsWithoutAWorkImageSavesNothingAndSaysSo)
{
    const std::string path = dir.file("work.ppm");
    EXPECT_EQ(run("saveas \"24-Bit Color (BMP / PPM)\" \"" + path + "\"\n"), 1);
    EXPECT_NE(err.str().find("nothing saved"), std::string::npos) << err.str();
    EXPECT_TRUE(testsupport::readFile(path).empty());
    // The unused path is not left for a later dialog.
    EXPECT_EQ(run("press Copy\npress \"Save As...\"\n"), 0);
    EXPECT_TRUE(testsupport::readFile(path).empty());
    EXPECT_NE(out.str().find("cancelled"), std::string::npos) << out.str();
}

// Save As that refuses the name writes nothing: the script says so and ends with status 1.
TEST_F(ScriptOnPicture, SaveAsRefusedByItsExtensionIsAnError)
{
    const std::string path = dir.file("work.gif");
    EXPECT_EQ(run("press Copy\nsaveas \"24-Bit Color (BMP / PPM)\" \"" + path + "\"\n"), 1);
    EXPECT_NE(out.str().find("[Pictavorn] Unknown extension for 24-bit color\n"), std::string::npos) << out.str();
    EXPECT_NE(err.str().find("pic:2: saveas"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("Unknown extension for 24-bit color"), std::string::npos) << err.str();
    EXPECT_TRUE(testsupport::readFile(path).empty());
    err.str("");
    EXPECT_EQ(run("saveas \"8-Bit Gray scale (BMP / PGM)\" \"" + dir.file("work.ppm") + "\"\n"), 1);
    EXPECT_NE(err.str().find("Unknown extension for 8-bit gray scale"), std::string::npos) << err.str();
}

// Hires cells coloured for VIC-II, so that Doodle can be written and Koala cannot.
constexpr const char* kVic2Colours = "press Copy\nchoose Chip VIC-II\nset /Cell 2\npress Color\n";

TEST_F(ScriptOnPicture, TheSaveVic2DialogRunsItsQueuedLines)
{
    const std::string path = dir.file("picture.dd");
    ASSERT_EQ(run(std::string(kVic2Colours) +
                  "dialog \"Save VIC-II...\" print \"Koala Image\"\n"
                  "dialog \"Save VIC-II...\" press \"Doodle Image\"\n"
                  "dialog \"Save VIC-II...\" set Address \" $c000\"\n"
                  "dialog \"Save VIC-II...\" print 1156\n"
                  "dialog \"Save VIC-II...\" controls\n"
                  "saveas \"VIC-II Image\" \"" + path + "\"\n"),
              0)
        << err.str();
    const std::string o = out.str();
    EXPECT_NE(o.find("[Save VIC-II...] Koala Image: off (disabled)\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] 1156:  $c000\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] [Caption] Save VIC-II...\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] [Control] 1 111 OK\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] [Control] 1147 101 on\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] [Control] 1148 001 off\n"), std::string::npos) << o;
    // Only OK, the button Enter presses, is highlighted; a checked radio or box is not.
    EXPECT_NE(o.find("[Save VIC-II...] [Control] 2 101 Cancel\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] [Control] 1156 101  $c000\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VIC-II...] [Control] 1155 101 on\n"), std::string::npos) << o;
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    ASSERT_EQ(bytes.size(), 2u + 9216u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xC0);
}

TEST_F(ScriptOnPicture, TheSaveVdcDialogRunsItsQueuedLines)
{
    const std::string path = dir.file("picture.g8");
    ASSERT_EQ(run("press Copy\nchoose Chip VDC\nset /Cell 2\npress Color\n"
                  "dialog \"Save VDC...\" print \"Graphic 7/9 Image (BASIC 7.80)\"\n"
                  "dialog \"Save VDC...\" press \"Graphic 8 Image (BASIC 7.80)\"\n"
                  "dialog \"Save VDC...\" print \"Include Dirk Vroomen header\"\n"
                  "dialog \"Save VDC...\" tick \"Include Dirk Vroomen header\" off\n"
                  "dialog \"Save VDC...\" print \"Include Dirk Vroomen header\"\n"
                  "dialog \"Save VDC...\" set Address 70000\n"
                  "dialog \"Save VDC...\" controls\n"
                  "dialog \"Save VDC...\" set Address $c000\n"
                  "dialog \"Save VDC...\" controls\n"
                  "saveas \"VDC Image\" \"" + path + "\"\n"),
              0)
        << err.str();
    const std::string o = out.str();
    EXPECT_NE(o.find("[Save VDC...] Graphic 7/9 Image (BASIC 7.80): off (disabled)\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] Include Dirk Vroomen header: on\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] Include Dirk Vroomen header: off\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] [Caption] Save VDC...\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] [Control] 1158 001 off\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] [Control] 1159 101 on\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] [Control] 1156 101 $c000\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] [Control] 1165 101 off\n"), std::string::npos) << o;
    // A disabled OK is no longer what Enter would press.
    EXPECT_NE(o.find("[Save VDC...] [Control] 1 001 OK\n"), std::string::npos) << o;
    EXPECT_NE(o.find("[Save VDC...] [Control] 1 111 OK\n"), std::string::npos) << o;
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    ASSERT_EQ(bytes.size(), 2u + 16000u + 384u + 2000u);   // no header
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xC0);
}

// A file that cannot show every cell as it is says so in Quick Info; the save is done.
TEST_F(ScriptOnPicture, ASaveThatShowsOtherColoursSaysSoInQuickInfo)
{
    const std::string path = dir.file("picture.g6");
    ASSERT_EQ(run("press Copy\nchoose Chip VDC\nset /Cell 2\npress Color\n"
                  "dialog \"Save VDC...\" press \"Graphic 6 Image (BASIC 7.80)\"\n"
                  "saveas \"VDC Image\" \"" + path + "\"\n"),
              0)
        << err.str();
    const std::string o = out.str();
    const size_t at = o.find("[Quick Info] Saved " + path + ": ");
    ASSERT_NE(at, std::string::npos) << o;
    const size_t end = o.find('\n', at);
    EXPECT_EQ(o.substr(end - 59, 59), " of 12 cells will show other colours (no shared background)") << o;
    EXPECT_EQ(testsupport::readFile(path).size(), 2u + 16u + 16000u + 1u);
}

TEST_F(ScriptOnPicture, ADisabledOrUnknownControlInADialogCancelsItAndIsAnError)
{
    struct Case {
        const char* line;
        const char* record;
        const char* complaint = "";   // on standard error: what a disabled radio needs
    };
    const Case cases[] = {
        {"press \"Koala Image\"", "[Save VIC-II...] Koala Image is disabled\n",
         "is disabled in \"Save VIC-II...\": --format koala needs --cell 4x8 with --colours 3 or 4\n"},
        {"press \"koala image\"", "[Save VIC-II...] koala image is disabled\n"},   // a radio in any case
        {"press Frobnicate", "[Save VIC-II...] unknown control Frobnicate\n"},
        {"set Address -5", "[Save VIC-II...] OK is disabled\n"},
    };
    for (const Case& c : cases) {
        out.str("");
        err.str("");
        const std::string path = dir.file("x");
        EXPECT_EQ(run(std::string(kVic2Colours) + "dialog \"Save VIC-II...\" " + c.line + "\nsaveas \"VIC-II Image\" \"" +
                      path + "\"\nprint Chip\n"),
                  1)
            << c.line;
        EXPECT_NE(out.str().find(c.record), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("[Save VIC-II...] cancelled\n"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("\nVIC-II\n"), std::string::npos) << "the script goes on: " << out.str();
        EXPECT_NE(err.str().find("pic:6: saveas"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.complaint), std::string::npos) << err.str();
        EXPECT_TRUE(testsupport::readFile(path).empty()) << c.line;
    }
}

// saveas names a file whose extension belongs to a layout: that layout's radio is pressed
// first, as a person choosing it would; the script's own lines for the dialog come after.
TEST_F(ScriptOnPicture, SaveAsPreselectsTheLayoutItsNameBelongsTo)
{
    struct Case {
        std::string lines;
        const char* name;
        int status;
        size_t size;   // 0: nothing written
        const char* record;
    };
    const Case cases[] = {
        // A name of no layout: the dialog's own preselection (none saved yet: the whole picture
        // the hires cells make, Doodle).
        {"", "x.bin", 0, 2 + 9216, "[Save VIC-II...] Doodle Image\n"},
        {"", "x.dd", 0, 2 + 9216, "[Save VIC-II...] Doodle Image\n"},
        {"", "x.DDL", 0, 2 + 9216, "[Save VIC-II...] Doodle Image\n"},
        {"dialog \"Save VIC-II...\" press \"Bitmap only\"\n", "y.dd", 0, 2 + 8000, "[Save VIC-II...] Bitmap only\n"},
        // The cells are 8 wide: Koala is no choice, and nothing is written in its name.
        {"", "x.koa", 1, 0, "[Save VIC-II...] Koala Image is disabled\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.lines);
        out.str("");
        err.str("");
        const std::string path = dir.file(c.name);
        std::filesystem::remove(path);
        EXPECT_EQ(run(std::string(kVic2Colours) + c.lines + "saveas \"VIC-II Image\" \"" + path + "\"\n"), c.status)
            << err.str();
        EXPECT_NE(out.str().find(c.record), std::string::npos) << out.str();
        EXPECT_EQ(testsupport::readFile(path).size(), c.size);
    }
}

// Lines queued for a dialog that never opens are told at the end of the script, which then
// fails: a caption in the wrong case is named beside the one that did open.
TEST_F(ScriptOnPicture, DialogLinesThatNeverMeetTheirDialogAreTold)
{
    const std::string path = dir.file("typo.dd");
    const std::string script = std::string(kVic2Colours) +
                               "dialog \"save vic-ii...\" press 1150\n"
                               "dialog \"Save VDC...\" press 1157\n"
                               "saveas \"VIC-II Image\" \"" + path + "\"\n";
    EXPECT_EQ(run(script), 1);
    EXPECT_EQ(err.str(), "pictavorn: pic:5: dialog \"save vic-ii...\" press 1150: never used: no dialog \"save "
                         "vic-ii...\" opened (\"Save VIC-II...\" did)\n"
                         "pictavorn: pic:6: dialog \"Save VDC...\" press 1157: never used: no dialog \"Save VDC...\" "
                         "opened\n");
    // The name's layout was written all the same.
    EXPECT_EQ(testsupport::readFile(path).size(), 2u + 9216u);
}

TEST_F(ScriptOnPicture, ADialogLineIsCheckedBeforeTheScriptRuns)
{
    EXPECT_EQ(run("dialog \"Save VIC-II...\" tick \"Include CBM load address\" maybe\n"), 2);
    EXPECT_EQ(run("dialog \"Save VIC-II...\" jump Address\n"), 2);
    EXPECT_EQ(run("dialog \"Save VIC-II...\"\n"), 2);
}

TEST_F(ScriptOnPicture, ADisabledSaveKindIsAnError)
{
    EXPECT_EQ(run("press Copy\nsaveas \"VIC-II Image\" \"" + dir.file("a.prg") + "\"\n"), 1);
    EXPECT_NE(err.str().find("pic:2: saveas"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("\"VIC-II Image\" is not available"), std::string::npos) << err.str();
}

TEST_F(ScriptOnPicture, AnswersAreTakenByTheNextQuestion)
{
    // Clusters in the work image make the next Copy of a differently sized picture ask.
    ASSERT_EQ(run("press Copy\n"), 0);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, k), k);
    CYuvImage picture;
    testsupport::fillImage(picture, 40, 24, 9, 0, 0);
    ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
    out.str("");
    EXPECT_EQ(run("answer cancel\npress Copy\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "[Reset Work Image] Size does not match, cluster list (font) will be reset.\n"
                         "[Answer] cancel\n");
    EXPECT_EQ(ws.document().workImage().width, 32);   // cancelled: the work image stayed
    out.str("");
    EXPECT_EQ(run("press Copy\n"), 0);   // no answer queued: the default OK
    EXPECT_NE(out.str().find("[Answer] ok\n"), std::string::npos) << out.str();
    EXPECT_EQ(ws.document().workImage().width, 40);
}

TEST_F(ScriptOnPicture, AnAnswerThatFitsNoButtonTakesTheDefaultAndIsAnError)
{
    ASSERT_EQ(run("press Copy\n"), 0);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, k), k);
    CYuvImage picture;
    testsupport::fillImage(picture, 40, 24, 9, 0, 0);
    ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
    EXPECT_EQ(run("answer yes\npress Copy\n"), 1);
    EXPECT_NE(err.str().find("pic:2: press Copy: the answer yes fits no button"), std::string::npos) << err.str();
    EXPECT_EQ(ws.document().workImage().width, 40);
}

TEST_F(ScriptOnPicture, CommandsThatReportAFailureMakeTheStatusOne)
{
    // Exchange without a work image says so: the command could not do its work.
    EXPECT_EQ(run("press Exchange\n"), 1);
    EXPECT_EQ(out.str(), "[Pictavorn] No work image to exchange!\n");
    ws.message("Something broke\r\nbadly", MessageIcon::Error, "Error");
    EXPECT_TRUE(ui.errorReported());
}

TEST_F(ScriptOnPicture, ReportsWithoutAnIconAreNoFailure)
{
    ws.message("Source average:\r\n", MessageIcon::None, "Error Info");
    EXPECT_FALSE(ui.errorReported());
}

} // namespace

namespace {

// "Edit..." opens the palette editor of the current chip; without queued lines it closes with
// OK, and the script goes on.
TEST(ScriptCommands, PressingEditOpensThePaletteEditorOfTheChip)
{
    const ScriptResult r = runText("press Edit...\nprint \"/Cell\"\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[Edit TED Palette (128 colors)] OK\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n2\n"), std::string::npos) << r.out;
}

} // namespace

namespace {

// The current chip's colours and the import settings, as records a script can read.
TEST(ScriptPrints, PaletteAndSettingsRecords)
{
    const ScriptResult r = runText("choose Chip VIC-II\npalette\nadvanced luma-scale 1.25\nsettings\n");
    EXPECT_EQ(r.status, 0) << r.err;
    int count = 0;
    const ChipColor* vic2 = ChipPalettes::factoryColours(VideoChip::VIC2, count);
    ASSERT_EQ(count, 16);
    const std::string first = "[Palette] VIC-II 0 " + std::to_string(int(vic2[0].y)) + ' ' + std::to_string(int(vic2[0].u)) +
                              ' ' + std::to_string(int(vic2[0].v)) + "\n";
    EXPECT_NE(r.out.find(first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Palette] VIC-II 15 "), std::string::npos);
    EXPECT_EQ(r.out.find("[Palette] VIC-II 16 "), std::string::npos);
    EXPECT_NE(r.out.find("[Settings] outPixel 1\n[Settings] cellWidth 8\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] lumaScale 1.25\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] lumaMax 255\n"), std::string::npos) << r.out;
}

// ---- "Advanced..." driven in the queue form: dialog "Dialog" LINE before press "Advanced...",
// its controls by label or id, beeps on refusals.

// The lines of out that start with prefix, in order.
std::string linesStarting(const std::string& out, const std::string& prefix)
{
    std::istringstream lines(out);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0)
            kept += line + '\n';
    return kept;
}

TEST(AdvancedScript, CropPanelInPixelsAndCellsWithItsRatio)
{
    const ScriptResult r = runText("dialog Dialog set X 100\n"
                                   "dialog Dialog print X\n"
                                   "dialog Dialog choose Units Cells\n"
                                   "dialog Dialog print 1140\n"
                                   "dialog Dialog set Y 25\n"
                                   "dialog Dialog print Ratio\n"
                                   "dialog Dialog set \"Crop (pixels) Left\" 12\n"
                                   "press \"Advanced...\"\n"
                                   "settings\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "[Dialog]"), "[Dialog] X: 104\n"
                                                "[Dialog] 1140: 13\n"
                                                "[Dialog] Ratio: 0.52\n"
                                                "[Dialog] OK\n");
    EXPECT_NE(r.out.find("[Settings] cropLeft 12\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] outCols 13\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] outRows 25\n"), std::string::npos) << r.out;
}

// A refused number beeps and keeps the old value; a box still being typed in loses the focus
// when another control is used, and OK takes the one still holding it.
TEST(AdvancedScript, FilterRefusalsBeepAndBoxesAreTakenWhenLeftOrOnOk)
{
    const ScriptResult r = runText("dialog Dialog set \"Luminance Scale\" 2\n"
                                   "dialog Dialog print 1031\n"
                                   "dialog Dialog type Max 300\n"
                                   "dialog Dialog print Max\n"
                                   "dialog Dialog slide 1031 64\n"
                                   "dialog Dialog print Max\n"
                                   "dialog Dialog print \"Luminance Scale\"\n"
                                   "dialog Dialog type \"Chroma Clip Min\" 999\n"
                                   "press \"Advanced...\"\n"
                                   "settings\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "["), "[Beep] 3000 Hz 100 ms\n"
                                         "[Dialog] 1031: 127\n"
                                         "[Dialog] Max: 300\n"
                                         "[Beep] 3000 Hz 100 ms\n"   // Max left for the slider
                                         "[Dialog] Max: 255\n"
                                         "[Dialog] Luminance Scale: 1.492\n"
                                         "[Beep] 3000 Hz 100 ms\n"   // OK takes the clip box
                                         "[Dialog] OK\n"
                                         "[Settings] outPixel 1\n"
                                         "[Settings] cellWidth 8\n"
                                         "[Settings] cellHeight 8\n"
                                         "[Settings] cropLeft 0\n"
                                         "[Settings] cropRight 0\n"
                                         "[Settings] cropTop 0\n"
                                         "[Settings] cropBottom 0\n"
                                         "[Settings] outCols 0\n"
                                         "[Settings] outRows 0\n"
                                         "[Settings] lumaScale 1.4921875\n"
                                         "[Settings] lumaBias 0\n"
                                         "[Settings] chromaScale 1\n"
                                         "[Settings] chromaBias 0\n"
                                         "[Settings] hueBias 0\n"
                                         "[Settings] forceGrey 0\n"
                                         "[Settings] chromaClipMin 255\n"
                                         "[Settings] chromaClipLumaMin 0\n"
                                         "[Settings] lumaMin 0\n"
                                         "[Settings] lumaMax 255\n"
                                         "[Settings] fit 1\n");
}

TEST(AdvancedScript, CancelKeepsTheSettings)
{
    const ScriptResult r = runText("dialog Dialog set X 320\n"
                                   "dialog Dialog set \"Hue Bias\" 45\n"
                                   "dialog Dialog press Cancel\n"
                                   "press \"Advanced...\"\n"
                                   "settings\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[Dialog] cancelled\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] outCols 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] hueBias 0\n"), std::string::npos) << r.out;
}

struct RefusedLine {
    const char* line;
    const char* record;
    const char* error;
};

void PrintTo(const RefusedLine& c, std::ostream* os) { *os << c.line; }

class AdvancedScriptRefusal : public testing::TestWithParam<RefusedLine> {};

TEST_P(AdvancedScriptRefusal, CancelsTheDialogAndIsAnError)
{
    const ScriptResult r = runText(std::string("dialog Dialog set X 320\ndialog Dialog ") + GetParam().line +
                                   "\npress \"Advanced...\"\nsettings\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(GetParam().record), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Dialog] cancelled\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Settings] outCols 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AdvancedScriptRefusal,
    testing::Values(RefusedLine{"set Scale 1", "[Dialog] unknown control Scale\n", "names more than one control"},
                    RefusedLine{"set Colour 1", "[Dialog] unknown control Colour\n", "unknown control \"Colour\""},
                    RefusedLine{"tick X on", "[Dialog] unknown control X\n", "unknown control \"X\" for tick"},
                    RefusedLine{"slide X 3", "[Dialog] unknown control X\n", "for slide"},
                    RefusedLine{"set Ratio 2", "[Dialog] Ratio is read-only\n", "\"Ratio\" is read-only"},
                    RefusedLine{"set Left -3", "[Dialog] Left takes digits only\n", "digits only"},
                    RefusedLine{"choose Units Inches", "[Dialog] no item Inches\n", "no item \"Inches\""},
                    RefusedLine{"slide 1031 fast", "[Dialog] 1031 takes a whole position\n", "not \"fast\""},
                    RefusedLine{"print Bias", "[Dialog] unknown control Bias\n",
                                "add its group (\"Luminance Scale\") or use its id"}));

// A slider moved past either end stops there, however far the position.
TEST(AdvancedScript, ASlideBeyondTheEndsStopsAtThem)
{
    const ScriptResult r = runText("dialog Dialog slide 1031 -7\n"
                                   "dialog Dialog print 1031\n"
                                   "dialog Dialog slide \"Hue Bias\" 99999999999\n"
                                   "dialog Dialog print 1045\n"
                                   "dialog Dialog print \"Hue Bias\"\n"
                                   "press \"Advanced...\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "[Dialog]"), "[Dialog] 1031: 0\n"
                                                "[Dialog] 1045: 359\n"
                                                "[Dialog] Hue Bias: -180\n"
                                                "[Dialog] OK\n");
}

TEST(AdvancedScript, ControlsListsTheWholeDialog)
{
    const ScriptResult r = runText("dialog Dialog set Y 200\ndialog Dialog controls\npress \"Advanced...\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "[Dialog]"), "[Dialog] [Caption] Dialog\n"
                                                "[Dialog] [Control] 1 101 OK\n"
                                                "[Dialog] [Control] 2 101 Cancel\n"
                                                "[Dialog] [Control] 1001 100 Dummy\n"
                                                "[Dialog] [Control] 1031 101 127\n"
                                                "[Dialog] [Control] 1032 101 1.000\n"
                                                "[Dialog] [Control] 1033 101 127\n"
                                                "[Dialog] [Control] 1034 101   0\n"
                                                "[Dialog] [Control] 1035 101 0\n"
                                                "[Dialog] [Control] 1036 101 0\n"
                                                "[Dialog] [Control] 1037 101 0\n"
                                                "[Dialog] [Control] 1039 101 127\n"
                                                "[Dialog] [Control] 1040 101 1.000\n"
                                                "[Dialog] [Control] 1041 101 127\n"
                                                "[Dialog] [Control] 1042 101   0\n"
                                                "[Dialog] [Control] 1043 101 255\n"
                                                "[Dialog] [Control] 1045 101 179\n"
                                                "[Dialog] [Control] 1046 101   0\n"
                                                "[Dialog] [Control] 1138 101 0\n"
                                                "[Dialog] [Control] 1139 101 0\n"
                                                "[Dialog] [Control] 1140 101 \n"
                                                "[Dialog] [Control] 1141 101 200\n"
                                                "[Dialog] [Control] 1142 101 Pixels\n"
                                                "[Dialog] [Control] 1143 101 \n"
                                                "[Dialog] [Control] 1144 101 0\n"
                                                "[Dialog] [Control] 1145 101 0\n"
                                                "[Dialog] [Control] 1146 101 Crop\n"
                                                "[Dialog] OK\n");
}

// The script's window imports a picture too large to follow only once "Advanced..." has sized it.
TEST(AdvancedScript, ALargePictureImportsOnceSizedInCells)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("large.pgm");
    std::string pgm = "P5\n2400 1600\n255\n";
    pgm.resize(pgm.size() + 2400u * 1600u, char(90));
    testsupport::writeFile(path, pgm);
    const ScriptResult r = runText("set File \"" + path + "\"\npress Import\n"
                                   "dialog Dialog choose Units Cells\ndialog Dialog set X 40\ndialog Dialog set Y 25\n"
                                   "press \"Advanced...\"\npress Import\nprint Width\nprint Height\n");
    EXPECT_EQ(r.status, 1);   // the first import failed
    EXPECT_NE(r.err.find("[Import Failed!] Not enough memory (image too large)\n"
                         "Use \"Advanced...\" to choose the output size in cells."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("[Dialog] OK\n[Quick Info] Imported large.pgm: 320 x 200 pixels, 40 x 25 cells of 8 x 8\n320\n200\n"), std::string::npos) << r.out;
}

} // namespace

namespace {

// "close" is Escape in the window: the question while the work image is not saved; the script
// ends where the window would.
TEST_F(ScriptOnPicture, CloseAsksAboutUnsavedWorkAndEndsTheScriptOnDiscard)
{
    const std::string question = std::string("[Pictavorn] ") + kCloseQuestion + "\n";
    ASSERT_EQ(run("close\nprint Width\n"), 0) << err.str();
    EXPECT_EQ(out.str().find(question), std::string::npos) << "nothing to lose: no question";
    EXPECT_EQ(out.str(), "") << "the lines after close do not run";

    out.str("");
    ASSERT_EQ(run("press Copy\nclose\nprint \"Cell X (work)\"\n"), 0) << err.str();
    EXPECT_NE(out.str().find(question + "[Answer] cancel\n8\n"), std::string::npos) << out.str();

    out.str("");
    ASSERT_EQ(run("answer discard\nclose\nprint \"Cell X (work)\"\n"), 0) << err.str();
    EXPECT_NE(out.str().find(question + "[Answer] discard\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("\n8\n"), std::string::npos) << out.str();

    out.str("");
    ASSERT_EQ(run("saveas \"8-Bit Gray scale (BMP / PGM)\" \"" + dir.file("w.pgm") + "\"\nclose\n"), 0) << err.str();
    EXPECT_EQ(out.str().find(question), std::string::npos) << "saved: no question";
}

// "Mode" sets what its layouts need, the Save VIC-II dialog then offers them, "Standard" takes
// the cells back to 8 high, and the file written opens again.
TEST(ScriptModes, ChoosingAModeSetsTheCellsColoursAndChipItsLayoutsNeed)
{
    testsupport::TempDir dir;
    const std::string fli = dir.file("o.fli"), afl = dir.file("o.afl");
    const std::string script = "choose Mode FLI\n"
                               "print Chip\nprint \"Cell X\"\nprint \"Cell Y\"\nprint /Cell\nprint Background\n"
                               "set File \"" + testsupport::sourcePath("resources/samples/horse.png") + "\"\n"
                               "press Import\npress Copy\npress Color\n"
                               "print \"Cell Y (work)\"\n"
                               "dialog \"Save VIC-II...\" print \"Koala Image\"\n"
                               "dialog \"Save VIC-II...\" press \"FLI Image\"\n"
                               "saveas \"VIC-II Image\" \"" + fli + "\"\n"
                               "choose Mode AFLI\nchoose \"FLI bug\" blank-both\ntick Best on\n"
                               "print \"Cell X\"\nprint /Cell\nprint Background\n"
                               "press Import\npress Copy\npress Color\n"
                               "dialog \"Save VIC-II...\" press \"AFLI Image\"\n"
                               "saveas \"VIC-II Image\" \"" + afl + "\"\n"
                               "choose Mode Standard\nprint \"Cell Y\"\n"
                               // The file written opens in the window as the picture its screen shows.
                               "set File \"" + fli + "\"\npress Import\nprint Width\nprint Height\n";
    std::ostringstream out, err;
    QtPictureDecoder decoder;
    ASSERT_EQ(runScript(script, "modes.pvs", out, err, &decoder), 0) << err.str() << out.str();
    const std::string o = out.str();
    // Chip, cells, colours and background, the work cells, the dialog, AFLI's, then Standard's cells.
    EXPECT_EQ(o.rfind("VIC-II\n4\n1\n4\n0\n", 0), 0u) << o;
    for (const char* printed : {"\n1\n[Save Image As...] VIC-II Image\n[Save VIC-II...] Koala Image: off (disabled)\n",
                                "[Save As] " ,
                                "\n8\n2\nnone\n[Quick Info] Imported horse.png: 320 x 200 pixels, 40 x 200 cells of 8 x 1\n"
                                "[Quick Info] Color: VIC-II, 2 colors per cell, 8000 cells\n[Save Image As...]"})
        EXPECT_NE(o.find(printed), std::string::npos) << printed << "\n" << o;
    const std::string end = "\n8\n[Quick Info] Imported o.fli: 320 x 200 pixels, 40 x 25 cells of 8 x 8\n320\n200\n";
    EXPECT_EQ(o.substr(o.size() - end.size()), end) << o;
    const std::vector<uint8_t> written = testsupport::readFile(fli), hires = testsupport::readFile(afl);
    ASSERT_EQ(written.size(), 17218u);
    ASSERT_EQ(hires.size(), 16194u);
    EXPECT_EQ(written[0] | written[1] << 8, 0x3C00);
    const std::optional<Vic2Screen> screen = readVic2File(hires);
    ASSERT_TRUE(screen);
    // Blank on both sides: light grey, as the display shows the leftmost columns.
    for (int y : {0, 100, 199})
        for (int x : {0, 23, 296, 319})
            EXPECT_EQ(screen->at(x, y), 15) << x << "," << y;
}

} // namespace

namespace {

// The desktop's words: undo and redo take the work back and forth, title and recent print what
// the window shows, zoom sets how the views are drawn, and close's question takes save.
TEST_F(ScriptOnPicture, UndoRedoTitleZoomAndSavingOnClose)
{
    const std::string before = dir.file("before.yuv"), dithered = dir.file("dithered.yuv"),
                      undone = dir.file("undone.yuv"), redone = dir.file("redone.yuv");
    ASSERT_EQ(run("title\npress Copy\ndump work \"" + before + "\"\nchoose Chip VIC-II\npress Dither\n"
                  "dump work \"" + dithered + "\"\nundo\ndump work \"" + undone + "\"\nredo\n"
                  "dump work \"" + redone + "\"\ntitle\nundo\nundo\nundo\ntitle\n"),
              0)
        << err.str();
    EXPECT_EQ(testsupport::readFile(undone), testsupport::readFile(before));
    EXPECT_EQ(testsupport::readFile(redone), testsupport::readFile(dithered));
    EXPECT_NE(testsupport::readFile(dithered), testsupport::readFile(before));
    // A third undo finds nothing to take back: no failure, nothing said.
    EXPECT_NE(out.str().find("[Title] Pictavorn\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Quick Info] Undone: Dither\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Quick Info] Redone: Dither\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Title] Untitled * - Pictavorn\n[Quick Info] Undone: Dither\n"
                             "[Quick Info] Undone: Copy\n[Title] Pictavorn\n"),
              std::string::npos)
        << out.str();

    out.str("");
    ASSERT_EQ(run("zoom 3\nzoom in\nzoom out\nzoom out\nzoom fit\nrecent\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "[Zoom] 3x\n[Zoom] 4x\n[Zoom] 3x\n[Zoom] 2x\n[Zoom] fit\n");
    EXPECT_EQ(run("zoom 17\n"), 2);
    EXPECT_EQ(run("zoom large\n"), 2);

    // Save on closing: Save As runs with its queued choices, then the script ends.
    out.str("");
    const std::string path = dir.file("closing.pgm");
    ASSERT_EQ(run("press Copy\nanswer save\ndialog \"Save Image As...\" press \"8-Bit Gray scale (BMP / PGM)\"\n"
                  "file \"" + path + "\"\nclose\nprint Width\n"),
              0)
        << err.str();
    EXPECT_FALSE(testsupport::readFile(path).empty());
    EXPECT_NE(out.str().find("[Answer] save\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("[Quick Info] Saved closing.pgm: Linux Bitmap, " +
                             std::to_string(testsupport::readFile(path).size()) + " bytes\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("\n24\n"), std::string::npos) << "the lines after close do not run";
}

} // namespace
