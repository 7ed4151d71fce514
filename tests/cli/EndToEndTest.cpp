// Runs the real program, as a person at a shell would.
#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/Options.h"
#include "output/D64Image.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
#include "palette/VicePalette.h"
#include "support/PictureBytes.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using Result = testsupport::ProgramResult;
using testsupport::shellQuoted;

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

// An option's text in a help, from its line to the next option's, the lines joined by one blank.
std::string optionText(const std::string& help, size_t at)
{
    const size_t end = help.find("\n  --", at + 1);
    std::string joined;
    for (const char c : help.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1))
        if (c != ' ' && c != '\n')
            joined += c;
        else if (!joined.empty() && joined.back() != ' ')
            joined += ' ';
    while (!joined.empty() && joined.back() == ' ')
        joined.pop_back();
    return joined;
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
            const std::string text = optionText(r.out, at), shown = "[" + o.defaultText + "]";
            EXPECT_TRUE(text.size() >= shown.size() && text.compare(text.size() - shown.size(), shown.size(), shown) == 0)
                << o.name << ": " << text;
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

// A PNG carrying the colour profile of the photograph it was saved from: libpng dislikes the
// profile, the picture is fine, and the reader's complaint is none of the person's business.
TEST_F(Program, APngWithAProfileLibpngDislikesConvertsSilently)
{
    QImage photo(QString::fromStdString(sample("hubble.jpg")));
    ASSERT_TRUE(photo.colorSpace().isValid());
    ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("profiled.png"))));
    const Result r = run({"convert", dir.file("profiled.png"), dir.file("out.ppm"), "--size", "40x25"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectNetpbm(testsupport::readFile(dir.file("out.ppm")), "P6", 320, 200);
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
        run({"convert", dir.file("h.koa"), dir.file("h.ppm"), "--cell", "4x8", "--chip", "VIC-II", "--palette",
             kDefaultVic2Palette, "--dump", dir.file("o.yuv")});
    ASSERT_EQ(opened.status, 0) << opened.err;
    const std::vector<uint8_t> work = testsupport::readFile(dir.file("w.yuv"));
    ASSERT_FALSE(work.empty());
    EXPECT_TRUE(work == testsupport::readFile(dir.file("o.yuv")));
}

// One word is enough for the bitmap layouts, and each file opens again as the work image it was
// written from, in the palette it was written in.
TEST_F(Program, OneWordCommodoreFilesOpenAsTheirWorkImage)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* cell;   // of the picture opened again
    };
    for (const Case& c : {Case{"h.koa", {}, "4x8"}, Case{"h.dd", {}, "8x8"},
                          Case{"h.g3", {"--format", "graphic3"}, "4x8"}}) {
        std::vector<std::string> args = {"convert", sample("hubble.jpg"), dir.file(c.name), "--dump", dir.file("w.yuv")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result written = run(args);
        ASSERT_EQ(written.status, 0) << c.name << ": " << written.err;
        EXPECT_EQ(written.err, "") << c.name;   // the shared background leaves nothing to warn of
        const Result opened =
            run({"convert", dir.file(c.name), dir.file("h.ppm"), "--cell", c.cell, "--chip", "VIC-II", "--palette",
                 kDefaultVic2Palette, "--dump", dir.file("o.yuv")});
        ASSERT_EQ(opened.status, 0) << c.name << ": " << opened.err;
        const std::vector<uint8_t> work = testsupport::readFile(dir.file("w.yuv"));
        ASSERT_FALSE(work.empty());
        EXPECT_TRUE(work == testsupport::readFile(dir.file("o.yuv"))) << c.name;
    }
}

// A VIC-II file in one word is in the bundled measured colours: the same bytes as with the palette
// named, other bytes than with the chip's tables.
TEST_F(Program, OneWordVic2FilesAreInTheMeasuredPalette)
{
    auto bytesOf = [&](const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> args = {"convert", sample("hubble.jpg"), dir.file(name)};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return testsupport::readFile(dir.file(name));
    };
    const std::vector<uint8_t> oneWord = bytesOf("a.koa", {});
    ASSERT_FALSE(oneWord.empty());
    EXPECT_TRUE(oneWord == bytesOf("b.koa", {"--palette", kDefaultVic2Palette}));
    EXPECT_FALSE(oneWord == bytesOf("c.koa", {"--palette", "pepto"}));
    const std::string tables = dir.file("tables.vpl");
    ASSERT_EQ(run({"convert", sample("hubble.jpg"), dir.file("t.ppm"), "--chip", "VIC-II", "--save-palette", tables})
                  .status,
              0);
    EXPECT_FALSE(oneWord == bytesOf("d.koa", {"--palette", tables}));
}

// The PAL preview: displayed at the PAL pixel aspect (320 hires pixels make 300), or one picture
// pixel per stored pixel; the window's "PAL" filter is what export-view writes of it, at the PAL
// aspect too: as high as the plain view, its width 0.936 of it.
TEST_F(Program, ThePalPreviewHasThePalAspectAndTheFilterShowsIt)
{
    struct Case {
        const char* output;
        std::vector<std::string> options;
        int width;
    };
    for (const Case& c : {Case{"h.koa", {}, 300}, Case{"h.dd", {}, 300},
                          Case{"h.koa", {"--preview-geometry", "stored"}, 160},
                          Case{"h.dd", {"--preview-geometry", "stored"}, 320}}) {
        std::vector<std::string> args = {"convert", sample("hubble.jpg"), dir.file(c.output), "--display", "pal",
                                         "--preview", dir.file("pal.png")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const QImage preview(QString::fromStdString(dir.file("pal.png")));
        EXPECT_EQ(preview.width(), c.width) << c.output;
        EXPECT_EQ(preview.height(), 200) << c.output;
    }
    const Result refused = run({"convert", sample("hubble.jpg"), dir.file("h.koa"), "--display", "crt"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("\"crt\" is not pixels or pal"), std::string::npos) << refused.err;

    auto view = [&](const char* filter, const std::string& name) {
        const Result r = run({"run", "-"}, "set \"File\" \"" + sample("hubble.jpg") + "\"\npress \"Import\"\npress \"Copy\"\n" +
                                               "choose \"Filter (work)\" \"" + filter + "\"\nexport-view work \"" +
                                               dir.file(name) + "\"\n");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return QImage(QString::fromStdString(dir.file(name)));
    };
    const QImage pixels = view("(all)", "all.png");
    const QImage pal = view("PAL", "pal-view.png");
    ASSERT_FALSE(pal.isNull());
    EXPECT_EQ(pal.height(), pixels.height());
    EXPECT_NEAR(pal.width(), pixels.width() * 0.936, 1.0) << pixels.width();
    EXPECT_LT(pal.width(), pixels.width());
}

// An option the format cannot honour stops convert before it starts, naming both.
TEST_F(Program, AnOptionTheFormatCannotHonourIsExitTwo)
{
    const Result r = run({"convert", sample("hubble.jpg"), dir.file("h.koa"), "--cell", "8x8"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--format koala needs --cell 4x8 with --colours 3 or 4, not --cell 8x8"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("h.koa")));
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

// The chip's colours as a palette file holds them.
std::vector<ChipColor> coloursOfFile(const std::string& path)
{
    std::vector<ChipColor> colours(16, ChipColor{0, 0, 0, 0});
    ChipPalette palette;
    palette.colours = colours.data();
    palette.count = 16;
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    readVicePalette(std::string(bytes.begin(), bytes.end()), buildColorMatrix(kItu601Yr, kItu601Yb), palette);
    return colours;
}

// --palette takes a bundled palette by its name (found beside the program) or a file by its
// path; an unknown name says which names there are.
TEST_F(Program, APaletteByNameOrByPath)
{
    const std::string bundled = testsupport::sourcePath("resources/palettes/");
    testsupport::writeFile(dir.file("mine.vpl"), testsupport::readFile(bundled + "pepto.vpl"));
    struct Case {
        std::string value, file;
    };
    for (const Case& c : {Case{"colodore", "colodore.vpl"}, Case{"pepto", "pepto.vpl"},
                          Case{dir.file("mine.vpl"), "pepto.vpl"}}) {
        const Result r = run({"convert", sample("camera.pgm"), dir.file("o.ppm"), "--chip", "VIC-II", "--palette",
                              c.value, "--save-palette", dir.file("saved.vpl")});
        ASSERT_EQ(r.status, 0) << c.value << ": " << r.err;
        const std::vector<ChipColor> saved = coloursOfFile(dir.file("saved.vpl"));
        const std::vector<ChipColor> wanted = coloursOfFile(bundled + c.file);
        for (int k = 0; k < 16; ++k) {
            EXPECT_NEAR(saved[k].y, wanted[k].y, 1) << c.value << " colour " << k;
            EXPECT_NEAR(saved[k].u, wanted[k].u, 1) << c.value << " colour " << k;
            EXPECT_NEAR(saved[k].v, wanted[k].v, 1) << c.value << " colour " << k;
        }
    }
    // A file named like a palette, in the folder the program runs in, is that file.
    testsupport::writeFile(dir.file("greys"), std::string("00 00 00\n11 11 11\n"));
    const Result local = runWith("cd " + shellQuoted(dir.path()) + " && ",
                                 {"convert", sample("camera.pgm"), dir.file("o.ppm"), "--chip", "VIC-II", "--palette",
                                  "greys", "--save-palette", dir.file("saved.vpl")},
                                 std::string());
    ASSERT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(coloursOfFile(dir.file("saved.vpl"))[1].y, 17);
    const Result unknown = run({"convert", sample("camera.pgm"), dir.file("o.ppm"), "--palette", "sepia"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "pictavorn: convert: --palette: no bundled palette \"sepia\"; the bundled palettes are: "
                           "colodore, pepto\n");
}

// Palette Edit's "Load..." opens in the bundled palettes' folder and takes one by its name.
TEST_F(Program, PaletteEditLoadsABundledPaletteByName)
{
    const Result r = run({"run", "-"}, "choose Chip VIC-II\n"
                                       "dialog \"Edit VIC-II Palette (16 colors)\" press \"Load...\"\n"
                                       "file colodore\n"
                                       "press \"Edit...\"\n"
                                       "palette\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<ChipColor> wanted = coloursOfFile(testsupport::sourcePath("resources/palettes/colodore.vpl"));
    for (int k = 0; k < 16; ++k) {
        const ChipColor& c = wanted[k];
        const std::string line = "[Palette] VIC-II " + std::to_string(k) + ' ' + std::to_string(int(c.y)) + ' ' +
                                 std::to_string(int(c.u)) + ' ' + std::to_string(int(c.v)) + '\n';
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    }
}

// Palette Edit's "Bundled" list loads a measured palette at once; it offers the VIC-II's only.
TEST_F(Program, PaletteEditOffersTheBundledPalettes)
{
    for (const char* name : {"pepto", "colodore"}) {
        const Result r = run({"run", "-"}, std::string("choose Chip VIC-II\n"
                                                       "dialog \"Edit VIC-II Palette (16 colors)\" choose Bundled ") +
                                               name + "\npress \"Edit...\"\npalette\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<ChipColor> wanted =
            coloursOfFile(testsupport::sourcePath(std::string("resources/palettes/") + name + ".vpl"));
        for (int k = 0; k < 16; ++k) {
            const ChipColor& c = wanted[k];
            const std::string line = "[Palette] VIC-II " + std::to_string(k) + ' ' + std::to_string(int(c.y)) + ' ' +
                                     std::to_string(int(c.u)) + ' ' + std::to_string(int(c.v)) + '\n';
            EXPECT_NE(r.out.find(line), std::string::npos) << name << ": " << line << r.out;
        }
    }
    const Result ted =
        run({"run", "-"}, "dialog \"Edit TED Palette (128 colors)\" choose Bundled pepto\npress \"Edit...\"\n");
    EXPECT_EQ(ted.status, 1);
    EXPECT_NE(ted.err.find("\"Bundled\" is disabled"), std::string::npos) << ted.err;
}

// A colour-limited work image keeps its cells' chip colours when Palette Edit loads a palette:
// every pixel shows the same colour index in the loaded colours; Cancel puts the old ones back.
TEST_F(Program, LoadingAPaletteRecoloursTheColourLimitedWorkImage)
{
    auto coloursOf = [](const std::string& out, size_t from) {
        std::vector<std::array<int, 3>> colours(16, {-1, -1, -1});
        for (int k = 0; k < 16; ++k) {
            const std::string key = "[Palette] VIC-II " + std::to_string(k) + ' ';
            const size_t at = out.find(key, from);
            if (at != std::string::npos)
                std::sscanf(out.c_str() + at + key.size(), "%d %d %d", &colours[k][0], &colours[k][1], &colours[k][2]);
        }
        return colours;
    };
    auto indexOf = [](const std::vector<std::array<int, 3>>& colours, int y, int u, int v) {
        for (int k = 0; k < 16; ++k)
            if (colours[k][0] == y && colours[k][1] == u && colours[k][2] == v)
                return k;
        return -1;
    };
    for (const char* end : {"OK", "Cancel"}) {
        const std::string script = "set File \"" + sample("hubble.jpg") +
                                   "\"\nset \"Cell X\" 4\npress Import\npress Copy\nchoose Chip VIC-II\nset /Cell 4\n"
                                   "choose Background Auto\npress Color\npalette\ndump work \"" +
                                   dir.file("before.yuv") +
                                   "\"\ndialog \"Edit VIC-II Palette (16 colors)\" choose Bundled pepto\n"
                                   "dialog \"Edit VIC-II Palette (16 colors)\" press " +
                                   end + "\npress \"Edit...\"\npalette\ndump work \"" + dir.file("after.yuv") +
                                   "\"\n";
        const Result r = run({"run", "-"}, script);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        const std::vector<std::array<int, 3>> was = coloursOf(r.out, 0);
        const std::vector<std::array<int, 3>> now = coloursOf(r.out, r.out.find("[Palette]", r.out.find("[Palette] VIC-II 15 ")) + 1);
        const std::vector<uint8_t> before = testsupport::readFile(dir.file("before.yuv"));
        const std::vector<uint8_t> after = testsupport::readFile(dir.file("after.yuv"));
        ASSERT_EQ(before.size(), after.size());
        const size_t header = size_t(std::find(before.begin(), before.end(), uint8_t('\n')) - before.begin()) + 1;
        const size_t n = (before.size() - header) / 3;
        ASSERT_GT(n, 0u);
        int changed = 0;
        for (size_t i = 0; i < n; ++i) {
            const int k = indexOf(was, before[header + i], int8_t(before[header + n + i]), int8_t(before[header + 2 * n + i]));
            ASSERT_GE(k, 0) << "pixel " << i << " is no chip colour";
            const std::array<int, 3> shown = {after[header + i], int8_t(after[header + n + i]), int8_t(after[header + 2 * n + i])};
            ASSERT_EQ(shown, now[size_t(k)]) << end << ": pixel " << i << " of colour " << k;
            changed += shown != was[size_t(k)];
        }
        if (std::string(end) == "OK") {
            EXPECT_GT(changed, 0);
        } else {
            EXPECT_EQ(changed, 0);
            EXPECT_EQ(now, was);
        }
    }
}

// The window's whole road on a phone-sized photograph: cropped and sized to 40 x 25 cells in
// "Advanced...", imported, converted with a palette edited in Palette Edit, saved as Koala. The
// file opens again, under the same palette, as the work image it was written from.
TEST_F(Program, APhonePhotoCroppedSizedConvertedWithAnEditedPaletteAndSaved)
{
    QImage photo(4032, 3024, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = x < 2016 ? qRgb(x / 16, y / 12, 255 - y / 12) : qRgb(40, 50, 200 - (x - 2016) / 20);
    }
    ASSERT_TRUE(photo.save(QString::fromStdString(dir.file("phone.jpg")), "JPEG", 90));
    // Colour 6 of the measured palette, darker: the blue half of the photo is drawn in it.
    const std::string palette = "choose Chip VIC-II\n"
                                "dialog \"Edit VIC-II Palette (16 colors)\" press \"Load...\"\n"
                                "file colodore\n"
                                "dialog \"Edit VIC-II Palette (16 colors)\" choose 1049 6\n"
                                "dialog \"Edit VIC-II Palette (16 colors)\" set \"YHCh Y\" 40\n"
                                "dialog \"Edit VIC-II Palette (16 colors)\" press Apply\n"
                                "press \"Edit...\"\n";
    const Result r = run({"run", "-"}, "set File \"" + dir.file("phone.jpg") + "\"\n"
                                       "set \"Cell X\" 4\n"
                                       "dialog Dialog set \"Crop (pixels) Left\" 216\n"
                                       "dialog Dialog set \"Crop (pixels) Right\" 216\n"
                                       "dialog Dialog choose Units Cells\n"
                                       "dialog Dialog set X 40\n"
                                       "dialog Dialog set Y 25\n"
                                       "press \"Advanced...\"\n"
                                       "press Import\n"
                                       "print Width\nprint Height\n" +
                                           palette +
                                           "palette\n"
                                           "press Copy\nset /Cell 4\nchoose Background Auto\npress Color\n"
                                           "dialog \"Save VIC-II...\" press \"Koala Image\"\n"
                                           "saveas \"VIC-II Image\" \"" +
                                           dir.file("phone.koa") + "\"\ndump work \"" + dir.file("work.yuv") + "\"\n");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("[Dialog] OK\n[Quick Info] Imported phone.jpg: 160 x 200 pixels, 40 x 25 cells of 4 x 8\n160\n200\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[Palette] VIC-II 6 40 "), std::string::npos) << r.out;
    EXPECT_EQ(testsupport::readFile(dir.file("phone.koa")).size(), 10003u);

    const Result opened = run({"run", "-"}, palette + "set File \"" + dir.file("phone.koa") +
                                                "\"\nset \"Cell X\" 4\npress Import\npress Copy\ndump work \"" +
                                                dir.file("opened.yuv") + "\"\n");
    ASSERT_EQ(opened.status, 0) << opened.err << opened.out;
    const std::vector<uint8_t> work = testsupport::readFile(dir.file("work.yuv"));
    ASSERT_FALSE(work.empty());
    EXPECT_TRUE(work == testsupport::readFile(dir.file("opened.yuv")));
}

} // namespace

namespace {

// A batch: every picture into the folder, one status line each, a summary; a bad picture is
// named and the others are still written.
TEST_F(Program, BatchWritesTheGoodPicturesAndNamesTheBadOne)
{
    const auto grey = [](int seed) {
        return testpictures::pgm(32, 24, [seed](int x, int y) { return uint8_t((x * 9 + y * 5 + seed) & 255); });
    };
    testsupport::writeFile(dir.file("one.pgm"), grey(0));
    testsupport::writeFile(dir.file("two.pgm"), grey(70));
    testsupport::writeFile(dir.file("broken.pgm"), std::string("P5\n32 24\n255\nshort"));
    const std::string out = dir.file("out");
    const Result r = run({"convert", dir.file("one.pgm"), dir.file("broken.pgm"), dir.file("two.pgm"), "-o", out,
                          "--jobs", "2"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const char* name : {"one", "two"}) {
        SCOPED_TRACE(name);
        const std::string written = out + "/" + name + ".pgm";
        EXPECT_NE(r.out.find("ok " + dir.file(std::string(name) + ".pgm") + " -> " + written + "\n"),
                  std::string::npos)
            << r.out;
        // The work image of a plain convert is the picture itself.
        EXPECT_EQ(testsupport::readFile(written), grey(std::string(name) == "one" ? 0 : 70));
    }
    EXPECT_NE(r.out.find("failed " + dir.file("broken.pgm") + ": "), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out + "/broken.pgm"));
    EXPECT_NE(r.out.find("\n2 of 3 pictures written, 1 failed\n"), std::string::npos) << r.out;
    // Only what was written is in the folder: no temporary files left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 2);
}

// One picture's Best searches on the threads --jobs gives (every core without it), with the
// file it writes the same on any number.
TEST_F(Program, BestWritesTheSameFileOnAnyNumberOfThreads)
{
    std::vector<uint8_t> first;
    for (const char* jobs : {"1", "3", ""}) {
        SCOPED_TRACE(jobs);
        const std::string out = dir.file(std::string("best") + jobs + ".koa");
        std::vector<std::string> args = {"convert", sample("hubble.jpg"), out, "--quality", "best"};
        if (*jobs)
            args.insert(args.end(), {"--jobs", jobs});
        const Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<uint8_t> written = testsupport::readFile(out);
        ASSERT_EQ(written.size(), 10003u);
        if (first.empty())
            first = written;
        EXPECT_EQ(written, first);
    }
}

TEST_F(Program, BatchOfCommodoreFilesTakesTheExtensionOfTheFormat)
{
    const Result r = run({"convert", sample("camera.pgm"), sample("hubble.jpg"), "-o", dir.file("c64"), "--format",
                          "koala", "--chip", "VIC-II", "--cell", "4x8", "--size", "40x25", "--colours", "4"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n2 of 2 pictures written, 0 failed\n"), std::string::npos) << r.out;
    const std::vector<uint8_t> camera = testsupport::readFile(dir.file("c64/camera.koa"));
    const std::vector<uint8_t> hubble = testsupport::readFile(dir.file("c64/hubble.koa"));
    EXPECT_EQ(camera.size(), 10003u);   // load address, bitmap, screen, colour RAM, background
    EXPECT_EQ(hubble.size(), 10003u);
    EXPECT_NE(camera, hubble);
}

// A batch into a .d64 writes a disk image of runnable programs named after the pictures; a
// batch that cannot fit is refused before any picture starts, with the blocks needed and free.
TEST_F(Program, BatchIntoADiskImageWritesRunnablePrograms)
{
    std::filesystem::create_directories(dir.file("more"));
    std::filesystem::copy_file(sample("horse.png"), dir.file("more/Horse.png"));
    const Result ok = run({"convert", sample("hubble.jpg"), sample("horse.png"), dir.file("more/Horse.png"), "-o",
                           dir.file("pictures.d64")});
    ASSERT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_NE(ok.out.find("ok " + sample("horse.png") + " -> " + dir.file("pictures.d64") + ":HORSE\n"),
              std::string::npos)
        << ok.out;
    EXPECT_NE(ok.out.find(dir.file("pictures.d64") + ": 3 files, 496 blocks free\n"), std::string::npos) << ok.out;
    const auto image = testsupport::readFile(dir.file("pictures.d64"));
    const auto listing = readD64(image);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->diskName, "PICTURES");
    ASSERT_EQ(listing->entries.size(), 3u);
    EXPECT_EQ(listing->entries[0].name, "HUBBLE");
    EXPECT_EQ(listing->entries[1].name, "HORSE");
    EXPECT_EQ(listing->entries[2].name, "HORSE-2");   // one name on the disk, told apart
    for (const DiskEntry& e : listing->entries) {
        const auto bytes = extractD64(image, e);
        ASSERT_TRUE(bytes);
        const auto program = readVic2Program(*bytes);
        ASSERT_TRUE(program) << e.name;
        EXPECT_EQ(program->viewer, ViewerKind::MulticolourBitmap);
    }
    // The chosen layout goes on the disk as it is, with its load address.
    const Result koala = run({"convert", sample("hubble.jpg"), "-o", dir.file("koala.d64"), "--format", "koala"});
    ASSERT_EQ(koala.status, 0) << koala.out << koala.err;
    const auto koalaImage = testsupport::readFile(dir.file("koala.d64"));
    const auto file = extractD64(koalaImage, readD64(koalaImage)->entries.at(0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10003u);

    std::vector<std::string> twelve = {"convert"};
    for (int i = 0; i < 12; ++i) {
        const std::string name = dir.file("p" + std::to_string(i) + ".png");
        std::filesystem::copy_file(sample("horse.png"), name);
        twelve.push_back(name);
    }
    twelve.insert(twelve.end(), {"-o", dir.file("full.d64")});
    const Result full = run(twelve);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "pictavorn: convert: " + dir.file("full.d64") +
                            ": the disk is full: the pictures need 672 blocks, 664 are free\n");
    EXPECT_EQ(full.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("full.d64")));
}

// "disk.d64:NAME" opens the file NAME on the image: a Koala file by its load address, a program
// of ours as the picture it shows; a file of the whole name is taken first; a name not on the
// disk and a file that is no disk image are told.
TEST_F(Program, APictureOnADiskImageIsAnInput)
{
    const Result programs = run({"convert", sample("hubble.jpg"), sample("horse.png"), "-o", dir.file("p.d64")});
    ASSERT_EQ(programs.status, 0) << programs.err;
    const Result koalas =
        run({"convert", sample("horse.png"), "-o", dir.file("k.d64"), "--format", "koala", "--colours", "4"});
    ASSERT_EQ(koalas.status, 0) << koalas.err;
    // The same files outside the disks: the program's is the Koala file of the same conversion.
    const Result hubble = run({"convert", sample("hubble.jpg"), dir.file("hubble.koa")});
    ASSERT_EQ(hubble.status, 0) << hubble.err;
    const auto koalaImage = testsupport::readFile(dir.file("k.d64"));
    const auto horseKoala = extractD64(koalaImage, readD64(koalaImage)->entries.at(0));
    ASSERT_TRUE(horseKoala);
    testsupport::writeFile(dir.file("horse.koa"), *horseKoala);
    const auto programImage = testsupport::readFile(dir.file("p.d64"));
    const auto hubbleProgram = extractD64(programImage, readD64(programImage)->entries.at(0));
    ASSERT_TRUE(hubbleProgram);
    EXPECT_EQ(pictureFileOfProgram(*hubbleProgram), testsupport::readFile(dir.file("hubble.koa")));

    const std::pair<std::string, std::string> cases[] = {{dir.file("p.d64") + ":HUBBLE", dir.file("hubble.koa")},
                                                         {dir.file("p.d64") + ":hubble", dir.file("hubble.koa")},
                                                         {dir.file("k.d64") + ":HORSE", dir.file("horse.koa")}};
    for (const auto& [onDisk, plain] : cases) {
        SCOPED_TRACE(onDisk);
        const Result fromDisk = run({"convert", onDisk, dir.file("from-disk.koa"), "--dump", dir.file("disk.yuv")});
        const Result fromFile = run({"convert", plain, dir.file("from-file.koa"), "--dump", dir.file("file.yuv")});
        ASSERT_EQ(fromDisk.status, 0) << fromDisk.err;
        ASSERT_EQ(fromFile.status, 0) << fromFile.err;
        EXPECT_EQ(testsupport::readFile(dir.file("disk.yuv")), testsupport::readFile(dir.file("file.yuv")));
        EXPECT_EQ(testsupport::readFile(dir.file("from-disk.koa")), testsupport::readFile(dir.file("from-file.koa")));
    }

    // A name with a ':' of its own: the file of the whole name wins.
    std::filesystem::copy_file(sample("horse.png"), dir.file("p.d64:HUBBLE"));
    const Result whole = run({"convert", dir.file("p.d64:HUBBLE"), dir.file("whole.koa")});
    const Result horse = run({"convert", sample("horse.png"), dir.file("horse.koa")});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(horse.status, 0) << horse.err;
    EXPECT_EQ(testsupport::readFile(dir.file("whole.koa")), testsupport::readFile(dir.file("horse.koa")));

    testsupport::writeFile(dir.file("short.d64"), std::vector<uint8_t>(1000, 0));
    testsupport::writeFile(dir.file("long.d64"), std::vector<uint8_t>(d64::kImageBytes + 1, 0));
    const std::pair<std::string, std::string> refused[] = {
        {dir.file("p.d64") + ":NOPE",
         dir.file("p.d64") + " holds no file \"NOPE\"; it holds \"HUBBLE\", \"HORSE\""},
        {dir.file("short.d64") + ":X", dir.file("short.d64") + " is no D64 disk image (174848 bytes, its directory on track 18)"},
        {dir.file("long.d64") + ":X", dir.file("long.d64") + " is no D64 disk image (174848 bytes, its directory on track 18)"},
    };
    for (const auto& [input, message] : refused) {
        const Result r = run({"convert", input, dir.file("no.koa")});
        EXPECT_EQ(r.status, 1) << input;
        EXPECT_EQ(r.err, "pictavorn: convert: " + message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("no.koa")));
    }
}

// What a batch refuses, it refuses before anything is written.
TEST_F(Program, BatchMistakesAreExitTwoAndWriteNothing)
{
    testsupport::writeFile(dir.file("a.ppm"), testpictures::ppm(24, 24, testpictures::solid({10, 20, 30})));
    std::filesystem::create_directories(dir.file("other"));
    testsupport::writeFile(dir.file("other/a.ppm"), testpictures::ppm(24, 24, testpictures::solid({10, 20, 30})));
    const std::string out = dir.file("out");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{dir.file("a.ppm"), dir.file("other/a.ppm"), "-o", out},
         "\"" + dir.file("a.ppm") + "\" and \"" + dir.file("other/a.ppm") + "\" would both be written to \"" + out +
             "/a.ppm\""},
        {{dir.file("a.ppm"), "-o", dir.path()}, "\"" + dir.file("a.ppm") + "\" would be written over itself"},
        {{dir.file("a.ppm"), "-o", out, "--size", "2x2"}, "--size: at least 3 cells"},
        {{dir.file("a.ppm"), "-o", out, "--jobs", "0"}, "--jobs: 0 is out of range (1..256)"},
        {{"-o", out}, "--output-dir needs one INPUT or more"},
        {{dir.file("a.ppm"), "-o", out, "--preview", dir.file("look.png")},
         "--preview names one file: it cannot go with --output-dir"},
        {{dir.file("a.ppm"), dir.file("b.ppm"), "--jobs", "300"}, "--jobs: 300 is out of range (1..256)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        SCOPED_TRACE(c.error);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// A batch of photos without --format writes Koala images at $6000; a raster picture keeps its kind.
TEST_F(Program, ABatchWithoutAFormatWritesKoalaImages)
{
    testsupport::writeFile(dir.file("a.ppm"), testpictures::ppm(24, 24, testpictures::solid({10, 20, 30})));
    const std::string out = dir.file("out");
    const Result r = run({"convert", sample("horse.png"), dir.file("a.ppm"), "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> koala = testsupport::readFile(out + "/horse.koa");
    ASSERT_EQ(koala.size(), 10003u);
    EXPECT_EQ(koala[0], 0x00);
    EXPECT_EQ(koala[1], 0x60);
    EXPECT_TRUE(std::filesystem::exists(out + "/a.ppm"));
}

// No file convert writes may be one it reads, under any name: refused before any work, the
// input left as it was.
TEST_F(Program, AConvertNeverWritesOverItsInputs)
{
    const std::vector<uint8_t> picture = testpictures::ppm(48, 32, testpictures::solid({90, 40, 200}));
    const std::string in = dir.file("in.ppm");
    testsupport::writeFile(in, picture);
    const std::string palette = dir.file("colours.vpl");
    std::string paletteText;
    for (int i = 0; i < 16; ++i)
        paletteText += "10 20 30\n";
    testsupport::writeFile(palette, paletteText);
    ASSERT_EQ(symlink(in.c_str(), dir.file("soft.ppm").c_str()), 0);
    ASSERT_EQ(link(in.c_str(), dir.file("hard.ppm").c_str()), 0);
    const std::string out = dir.file("out.ppm");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{in, out, "--save-palette", in}, "--save-palette: \"" + in + "\" is the input picture"},
        {{in, out, "--dump", in}, "--dump: \"" + in + "\" is the input picture"},
        {{in, out, "--preview", dir.file("soft.ppm")}, "--preview: \"" + dir.file("soft.ppm") + "\" is the input picture"},
        {{in, out, "--clusters", "16", "--dump-font", dir.file("hard.ppm")},
         "--dump-font: \"" + dir.file("hard.ppm") + "\" is the input picture"},
        {{in, dir.file("hard.ppm")}, "OUTPUT: \"" + dir.file("hard.ppm") + "\" is the input picture"},
        {{in, in}, "OUTPUT: \"" + in + "\" is the input picture"},
        {{in, out, "--chip", "VIC-II", "--palette", palette, "--save-palette", palette},
         "--save-palette: \"" + palette + "\" is the --palette file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.error + ": it would be written over"), std::string::npos) << r.err;
        EXPECT_EQ(testsupport::readFile(in), picture);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const std::vector<uint8_t> kept = testsupport::readFile(palette);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), paletteText);
}

// A palette is read only from a regular file: a device and a pipe are refused at once, named.
// The report reads a written file back only when it is a regular file, so an output that is a
// pipe or a device still ends with the report, the same as for a file.
TEST_F(Program, FilesThatAreNoRegularFilesAreNeverWaitedFor)
{
    const std::string in = dir.file("in.ppm");
    testsupport::writeFile(in, testpictures::ppm(64, 40, [](int x, int y) {
                               return testpictures::Rgb{uint8_t(x * 4), uint8_t(y * 6), uint8_t(x + y)};
                           }));
    const std::string fifo = dir.file("colours.vpl");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& palette : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(palette);
        const Result r = runWith("timeout 20 ", {"convert", in, dir.file("out.koa"), "--chip", "VIC-II", "--cell",
                                                 "4x8", "--colours", "4", "--palette", palette},
                                 "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "pictavorn: convert: --palette: " + palette + ": Not a regular file\n");
    }

    const std::vector<std::string> koala = {"--chip", "VIC-II", "--cell", "4x8", "--colours", "4", "--report"};
    std::vector<std::string> args = {"convert", in, dir.file("file.koa")};
    args.insert(args.end(), koala.begin(), koala.end());
    const Result asFile = run(args);
    ASSERT_EQ(asFile.status, 0) << asFile.err;
    ASSERT_NE(asFile.out.find("Cells shown in other colours: "), std::string::npos) << asFile.out;

    const std::string zero = dir.file("zero.koa");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    args[2] = zero;
    const Result toDevice = runWith("timeout 20 ", args, "");
    EXPECT_EQ(toDevice.status, 0) << toDevice.err;
    EXPECT_EQ(toDevice.out, asFile.out);

    const std::string pipe = dir.file("pipe.koa");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string command = "timeout 20 cat " + shellQuoted(pipe) + " > " + shellQuoted(dir.file("piped")) + " & timeout 20 " +
                          shellQuoted(PICTAVORN_BINARY) + " convert " + shellQuoted(in) + " " + shellQuoted(pipe);
    for (const std::string& word : koala)
        command += " " + word;
    command += " < /dev/null > " + shellQuoted(dir.file("out.txt")) + " 2>&1; status=$?; wait; exit $status";
    const int raw = std::system(("bash -c " + shellQuoted(command)).c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    const std::vector<uint8_t> printed = testsupport::readFile(dir.file("out.txt"));
    EXPECT_EQ(std::string(printed.begin(), printed.end()), asFile.out);
    EXPECT_EQ(testsupport::readFile(dir.file("piped")), testsupport::readFile(dir.file("file.koa")));
}

// A picture that follows its own size past what "Save VDC..." takes is refused as soon as it is
// imported, with the reason, before Color works on it.
TEST_F(Program, AVdcPictureTooLargeIsRefusedBeforeTheWork)
{
    testsupport::writeFile(dir.file("wide.ppm"), testpictures::ppm(800, 640, testpictures::solid({10, 200, 30})));
    const Result r = run({"convert", dir.file("wide.ppm"), dir.file("out"), "--format", "vdc-bitmap", "--size", "0x0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pictavorn: convert: --format vdc-bitmap needs a work image of at most 720x600 pixels (--size "
                     "times --cell): the work image is 800x640 pixels, 100x80 cells of 8x8\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

// Ctrl-C stops a long convert at its next step: exit 130, no file, no temporary file, and no
// progress line on standard error, which is not a terminal here. A closed terminal (SIGHUP) and
// SIGTERM stop it the same way.
TEST_F(Program, InterruptedConvertLeavesNoFile)
{
    for (const char* sig : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        const std::string output = dir.file(std::string("big-") + sig + ".ppm");
        const std::string command = shellQuoted(PICTAVORN_BINARY) + " convert " + shellQuoted(sample("hubble.jpg")) +
                                    " " + shellQuoted(output) +
                                    " --size 250x250 --clusters 512 --font-quality best < /dev/null > " +
                                    shellQuoted(dir.file("out.txt")) + " 2> " + shellQuoted(dir.file("err.txt")) +
                                    " & pid=$!; sleep 1; kill -" + sig + " $pid; wait $pid";
        const int raw = std::system(("bash -c " + shellQuoted(command)).c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 130);
        const std::vector<uint8_t> err = testsupport::readFile(dir.file("err.txt"));
        EXPECT_EQ(std::string(err.begin(), err.end()), "pictavorn: convert: interrupted\n");
        EXPECT_FALSE(std::filesystem::exists(output));
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().string().find("big-"), std::string::npos) << entry.path();
    }
}

// A batch stopped by a signal of its own passes it on: each picture stops cleanly, the rest do
// not start. SIGHUP (the terminal closed) and SIGTERM do what Ctrl-C does: the summary is
// printed and no picture goes on writing.
TEST_F(Program, InterruptedBatchStopsEveryPictureAndWritesNoneHalf)
{
    for (const char* sig : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        const std::string out = dir.file(std::string("out-") + sig);
        const std::string command = shellQuoted(PICTAVORN_BINARY) + " convert " + shellQuoted(sample("hubble.jpg")) +
                                    " " + shellQuoted(sample("camera.pgm")) + " " + shellQuoted(sample("horse.png")) +
                                    " -o " + shellQuoted(out) +
                                    " --format ppm --jobs 1 --size 250x250 --clusters 512 --font-quality best"
                                    " < /dev/null > " + shellQuoted(dir.file("out.txt")) + " 2> " +
                                    shellQuoted(dir.file("err.txt")) + " & pid=$!; sleep 1; kill -" + sig +
                                    " $pid; wait $pid";
        const int raw = std::system(("bash -c " + shellQuoted(command)).c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 130);
        const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("out.txt"));
        const std::string printed(bytes.begin(), bytes.end());
        EXPECT_EQ(printed, "failed " + sample("hubble.jpg") + ": interrupted\n"
                           "0 of 3 pictures written, 1 failed, 2 not started\n");
        EXPECT_TRUE(std::filesystem::is_empty(out));
    }
}

// Under a limit on the user's processes a batch waits for a running picture to end and starts
// the next then, instead of failing every picture it could not start at once.
TEST_F(Program, ABatchUnderAProcessLimitWaitsForASlot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to start the batch as another user with a process limit of its own";
    // A user of its own, so that no other process counts against the limit.
    const uid_t user = uid_t(200000 + getpid() % 100000);
    constexpr int kPictures = 8;
    std::vector<std::string> args = {PICTAVORN_BINARY, "convert"};
    for (int i = 0; i < kPictures; ++i) {
        std::string name = dir.file("p");
        name += std::to_string(i);
        name += ".pgm";
        testsupport::writeFile(name, testpictures::pgm(64, 48, [i](int x, int y) { return uint8_t(x * 3 + y + i); }));
        args.push_back(name);
    }
    const std::string out = dir.file("out");
    for (const char* word : {"-o", out.c_str(), "--jobs", "8"})
        args.push_back(word);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const int printed = open(dir.file("printed.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(printed, 0);
    // The leak check at exit stops the process with a helper of its own, which the limit would
    // not let it start (a sanitizer build only).
    const char* sanitizer = getenv("ASAN_OPTIONS");
    std::string options = std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0";
    std::vector<char*> argv, env;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e)
        if (std::string(*e).compare(0, 13, "ASAN_OPTIONS=") != 0)
            env.push_back(*e);
    env.push_back(options.data());
    env.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The batch and three pictures at a time: the rest must wait.
        const rlimit limit{4, 4};
        dup2(printed, 1);
        dup2(printed, 2);
        if (setrlimit(RLIMIT_NPROC, &limit) != 0 || setgroups(0, nullptr) != 0 || setgid(user) != 0 ||
            setuid(user) != 0)
            _exit(99);
        execve(argv[0], argv.data(), env.data());
        _exit(98);
    }
    close(printed);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("printed.txt"));
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("\n8 of 8 pictures written, 0 failed\n"), std::string::npos) << text;
}

} // namespace

namespace {

// On a terminal, work that takes longer than a second shows one line of progress on standard
// error, taken off when the command ends.
TEST(ProgramOnATerminal, ConvertShowsOneLineOfProgress)
{
    testsupport::TempDir dir;
    const std::string input = testsupport::sourcePath("resources/samples/hubble.jpg");
    const std::string output = dir.file("out.ppm");
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(PICTAVORN_BINARY, PICTAVORN_BINARY, "convert", input.c_str(), output.c_str(), "--size", "250x250",
              "--chip", "VIC-II", "--colours", "4", "--background", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n > 0)
            shown.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;   // the program has closed the terminal
    }
    close(terminal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
    EXPECT_NE(shown.find("\rpictavorn: Color ["), std::string::npos) << shown;
    EXPECT_NE(shown.find("%\033[K"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << "one line, redrawn in place: " << shown;
    EXPECT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << "taken off at the end";
}

} // namespace
