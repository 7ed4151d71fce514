// Runs the real program, as a person at a shell would.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "cli/Options.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using Result = testsupport::ProgramResult;

class Program : public testing::Test {
protected:
    testsupport::TempDir dir;

    // Runs the program with the arguments (and standard input from a file when given).
    Result run(const std::vector<std::string>& args, const std::string& input = std::string())
    {
        return runWith("", args, input);
    }
    // As run, with no display to open a window on: a window that should not open ends the
    // program at once instead of waiting for someone to close it.
    Result runWithoutDisplay(const std::vector<std::string>& args)
    {
        return runWith("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ", args, std::string());
    }
    Result runWith(const std::string& prefix, const std::vector<std::string>& args, const std::string& input)
    {
        return testsupport::runProgram(dir, prefix, args, input);
    }

    static std::string sample(const char* name) { return testsupport::sourcePath(std::string("resources/samples/") + name); }
};

TEST_F(Program, Version)
{
    const Result r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "pictavorn 1.8\n");
}

// Where an option's line starts in a help text ("  --cell WxH  ..."), or npos.
size_t optionLine(const std::string& help, const ConvertOption& o)
{
    const std::string left = "\n  --" + o.name + (o.argument.empty() ? "" : " " + o.argument);
    size_t at = help.find(left + " ");
    if (at == std::string::npos)
        at = help.find(left + "\n");   // a long name has its text on the next line
    return at;
}

TEST_F(Program, HelpDocumentsEveryOptionWithItsDefault)
{
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("pictavorn run SCRIPT|-"), std::string::npos);
    EXPECT_NE(r.out.find("pictavorn convert INPUT OUTPUT [options]"), std::string::npos);
    for (const ConvertOption& o : convertOptions()) {
        const size_t at = optionLine(r.out, o);
        ASSERT_NE(at, std::string::npos) << o.name;
        if (!o.defaultText.empty()) {
            EXPECT_NE(r.out.find("[" + o.defaultText + "]\n", at), std::string::npos) << o.name;
        }
    }
    for (const char* verb : {"set CONTROL", "choose CONTROL", "tick CONTROL", "press CONTROL", "answer yes",
                             "print CONTROL", "export-view source|work", "dump source|work|font", "saveas KIND"})
        EXPECT_NE(r.out.find(verb), std::string::npos) << verb;
    EXPECT_NE(r.out.find("\"Your Pixel\" starts at 1.000"), std::string::npos);
    EXPECT_EQ(run({"run", "--help"}).out, r.out);
    EXPECT_EQ(run({"a.jpg", "--help"}).out, r.out);
}

// convert --help is convert's part alone, every option of it, and ends in examples of convert.
TEST_F(Program, ConvertHelpIsConvertAloneWithExamples)
{
    const std::string full = run({"--help"}).out;
    const Result r = run({"convert", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: pictavorn convert INPUT OUTPUT [options]\n", 0), 0u) << r.out;
    for (const ConvertOption& o : convertOptions())
        EXPECT_NE(optionLine(r.out, o), std::string::npos) << o.name;
    EXPECT_EQ(r.out.find("run SCRIPT"), std::string::npos);
    EXPECT_EQ(r.out.find("set CONTROL"), std::string::npos);
    EXPECT_LT(r.out.size(), full.size() / 2 + full.size() / 4);
    const size_t examples = r.out.find("\nEXAMPLES\n");
    ASSERT_NE(examples, std::string::npos);
    const std::string tail = r.out.substr(examples + 10);
    ASSERT_FALSE(tail.empty());
    for (size_t line = 0; line < tail.size(); line = tail.find('\n', line) + 1)
        EXPECT_EQ(tail.compare(line, 20, "  pictavorn convert "), 0) << tail.substr(line);
    EXPECT_EQ(run({"convert", "a.jpg", "--help", "b.ppm"}).out, r.out);
}

// Arguments that ask for no command and no picture end at once with a reason (exit 2), or,
// without a display, with the one line that says the window cannot open (exit 1).
TEST_F(Program, TheFrontDoorRefusesWhatItCannotDo)
{
    const std::string picture = sample("camera.pgm");
    const std::string noDisplay =
        "pictavorn: cannot open the window: no display (use \"pictavorn convert\" or \"pictavorn run\" without one)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--frobnicate"}, 2, "pictavorn: unknown option --frobnicate (see pictavorn --help)\n"},
        {{"-x"}, 2, "pictavorn: unknown option -x (see pictavorn --help)\n"},
        {{picture, "--frobnicate=1"}, 2, "pictavorn: unknown option --frobnicate=1 (see pictavorn --help)\n"},
        {{"conver"}, 2, "pictavorn: unknown command \"conver\" (see pictavorn --help)\n"},
        {{"conver", "a.jpg", "b.ppm"}, 2, "pictavorn: unknown command \"conver\" (see pictavorn --help)\n"},
        {{dir.path()}, 2, "pictavorn: unknown command \"" + dir.path() + "\" (see pictavorn --help)\n"},
        {{picture, sample("hubble.jpg")}, 2, "pictavorn: the window opens one picture, not 2 (see pictavorn --help)\n"},
        {{}, 1, noDisplay},
        {{picture}, 1, noDisplay},
    };
    for (const Case& c : cases) {
        const Result r = runWithoutDisplay(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "") << c.err;
    }
}

TEST_F(Program, ScriptFromStandardInput)
{
    const Result r = run({"run", "-"}, "print \"Cell X\"\nprint 1060\nprint \"Your Pixel\"\n"
                                       "choose \"Filter (source)\" \"Luma\"\nprint \"Filter (source)\"\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "8\n-1\n1.000\nLuma\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Program, ScriptFromAFile)
{
    testsupport::writeFile(dir.file("s.pvs"), "about\r\nprint Chip\r\n");
    const Result r = run({"run", dir.file("s.pvs")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[About Pictavorn] Pictavorn Version 1.8\nTED\n");
}

TEST_F(Program, ScriptMistakesAreExitTwoWithTheLine)
{
    const Result r = run({"run", "-"}, "print \"Cell X\"\nchoose Chip TEDDY\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("stdin:2: no item \"TEDDY\" in \"Chip\""), std::string::npos) << r.err;

    const Result missing = run({"run", dir.file("none.pvs")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos);
    EXPECT_EQ(run({"run"}).status, 2);
}

TEST_F(Program, ConvertRefusesBadOptions)
{
    const Result r = run({"convert", sample("camera.pgm"), dir.file("o.ppm"), "--luma-scale", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--luma-scale: 2 is out of range (0 <= F < 2)"), std::string::npos) << r.err;
    EXPECT_TRUE(testsupport::readFile(dir.file("o.ppm")).empty());
}

TEST_F(Program, ConvertOfAMissingPictureIsExitOne)
{
    const Result r = run({"convert", dir.file("missing.jpg"), dir.file("o.ppm")});
    EXPECT_EQ(r.status, 1);
    // One line, naming the file, and no message record beside it.
    EXPECT_EQ(r.err, "pictavorn: convert: " + dir.file("missing.jpg") + ": No such file or directory\n");
    EXPECT_TRUE(testsupport::readFile(dir.file("o.ppm")).empty());
}

TEST_F(Program, ConvertOfSomethingThatIsNoPictureShowsTheImportMessage)
{
    testsupport::writeFile(dir.file("notes.jpg"), std::string("these are not the pixels you are looking for\n"));
    const Result r = run({"convert", dir.file("notes.jpg"), dir.file("o.ppm")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error reading file header."), std::string::npos) << r.err;
}

// The header of a binary PGM or PPM: magic, width, height.
void expectNetpbm(const std::vector<uint8_t>& bytes, const std::string& magic, int w, int h)
{
    const std::string header = magic + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    const size_t channels = magic == "P6" ? 3 : 1;
    ASSERT_EQ(bytes.size(), header.size() + size_t(w) * size_t(h) * channels);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(header.size())), header);
}

TEST_F(Program, ConvertHubbleToFortyByTwentyFiveCells)
{
    const Result r = run({"convert", sample("hubble.jpg"), dir.file("out.ppm"), "--size", "40x25", "--report"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectNetpbm(testsupport::readFile(dir.file("out.ppm")), "P6", 320, 200);
    // Work and source are the same picture after Copy.
    EXPECT_NE(r.out.find("Source average:\n  Y = "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Peak error:\n  Y = 0\n  U = 0\n  V = 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PSNR:\n"), std::string::npos);
    EXPECT_EQ(r.out.find('['), std::string::npos) << "convert prints only the report: " << r.out;
}

TEST_F(Program, ConvertCameraWithDumpAndPreview)
{
    const Result r = run({"convert", sample("camera.pgm"), dir.file("out.pgm"), "--size=40x25", "--dump",
                          dir.file("work.yuv"), "--preview", dir.file("look.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> pgm = testsupport::readFile(dir.file("out.pgm"));
    expectNetpbm(pgm, "P5", 320, 200);
    const std::vector<uint8_t> dump = testsupport::readFile(dir.file("work.yuv"));
    const std::string header = "YUV8 320 200\n";
    ASSERT_EQ(dump.size(), header.size() + 3 * 320 * 200);
    EXPECT_EQ(std::string(dump.begin(), dump.begin() + std::ptrdiff_t(header.size())), header);
    // A grey picture: the PGM holds Y, U and V are 0.
    const size_t pgmData = pgm.size() - 320 * 200;
    for (size_t i = 0; i < 320 * 200; i += 997) {
        EXPECT_EQ(dump[header.size() + i], pgm[pgmData + i]) << i;
        EXPECT_EQ(dump[header.size() + 320 * 200 + i], 0) << i;
    }
    const QImage preview(QString::fromStdString(dir.file("look.png")));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.width(), 320);
    EXPECT_EQ(preview.height(), 200);
    EXPECT_EQ(qGray(preview.pixel(17, 33)), dump[header.size() + 33 * 320 + 17]);
}

// A Koala file written by the program opens as a picture again: the decoded cells are the work
// image it was written from (three colours per cell, so every colour has its own bit pair).
TEST_F(Program, AKoalaFileOpensAsThePictureItWasWrittenFrom)
{
    const Result written = run({"convert", sample("horse.png"), dir.file("h.koa"), "--chip", "VIC-II", "--cell", "4x8",
                                "--size", "40x25", "--colours", "3", "--out-pixel", "2", "--dump", dir.file("w.yuv")});
    ASSERT_EQ(written.status, 0) << written.err;
    const Result opened =
        run({"convert", dir.file("h.koa"), dir.file("h.ppm"), "--cell", "4x8", "--dump", dir.file("o.yuv")});
    ASSERT_EQ(opened.status, 0) << opened.err;
    const std::vector<uint8_t> work = testsupport::readFile(dir.file("w.yuv"));
    ASSERT_FALSE(work.empty());
    EXPECT_TRUE(work == testsupport::readFile(dir.file("o.yuv")));
}

// A file of a Koala file's size whose colours cannot be one is refused, naming the file.
TEST_F(Program, AFileOfAPicturesSizeThatIsNoneIsRefused)
{
    testsupport::writeFile(dir.file("bad.koa"), std::vector<uint8_t>(10003, 0xFF));
    const Result r = run({"convert", dir.file("bad.koa"), dir.file("o.ppm")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pictavorn: convert: " + dir.file("bad.koa") +
                         ": The file has the size of a VIC-II picture, but its colours cannot be one.\n");
}

TEST_F(Program, ConvertWithChipColours)
{
    const Result r = run({"convert", sample("hubble.jpg"), dir.file("out.ppm"), "--chip", "VIC-II", "--cell", "4x8",
                          "--size", "40x25", "--colours", "3", "--report", "--dump", dir.file("work.yuv")});
    ASSERT_EQ(r.status, 0) << r.err;
    expectNetpbm(testsupport::readFile(dir.file("out.ppm")), "P6", 160, 200);
    EXPECT_NE(r.out.find("RMS error:\n"), std::string::npos) << r.out;
    // Colour limited: the work image now differs from the source.
    EXPECT_EQ(r.out.find("Peak error:\n  Y = 0\n  U = 0\n  V = 0\n"), std::string::npos) << r.out;
}

TEST_F(Program, RunScriptImportsAndSaves)
{
    const std::string script = "set File \"" + sample("camera.pgm") +
                               "\"\npress Import\npress Copy\nprint Width\nprint Height\nprint \"Cell X (work)\"\n"
                               "saveas \"24-Bit Color (BMP / PPM)\" \"" +
                               dir.file("w.ppm") + "\"\nexport-view work \"" + dir.file("view.png") + "\"\n";
    const Result r = run({"run", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n8\n"), std::string::npos) << r.out;
    const QImage view(QString::fromStdString(dir.file("view.png")));
    EXPECT_FALSE(view.isNull());
    EXPECT_FALSE(testsupport::readFile(dir.file("w.ppm")).empty());
}

} // namespace
