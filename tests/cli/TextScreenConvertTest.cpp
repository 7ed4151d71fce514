// convert --charset as a person meets it: each wrong combination of options or file is refused
// with a line that says what is wrong and the status for it, no output file is left; a
// workspace written opens again as the very screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/GlyphSets.h"
#include "support/PictureBytes.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using testsupport::TempDir;

std::vector<uint8_t> smallPhoto()
{
    return testpictures::bmp24(96, 64, [](int x, int y) {
        return testpictures::Rgb{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3),
                                 static_cast<uint8_t>(255 - x - y)};
    });
}

TEST(TextScreenConvert, EveryWrongRequestIsRefusedWithItsReason)
{
    TempDir dir;
    testsupport::writeFile(dir.file("photo.bmp"), smallPhoto());
    testsupport::writeFile(dir.file("set.bin"), testglyphs::blockGlyphs());
    testsupport::writeFile(dir.file("rom.bin"), std::vector<uint8_t>(4096, 0x18));
    testsupport::writeFile(dir.file("short.bin"), std::vector<uint8_t>(1000, 0x18));
    testsupport::writeFile(dir.file("broken.petmate"), std::vector<uint8_t>{'{', '"', 'x', '"', ':'});
    struct Case {
        std::vector<std::string> args;   // after convert
        int status;
        const char* says;
    };
    const std::string photo = dir.file("photo.bmp"), set = dir.file("set.bin");
    const Case cases[] = {
        {{photo, dir.file("out.koa"), "--charset", set}, 2, "OUTPUT ends in .petmate, .prg or .scr"},
        {{photo, dir.file("out.petmate"), "--charset", set, "--text-mode", "vdc"}, 2, "--text-mode: hires"},
        {{photo, dir.file("out.petmate"), "--charset-half", "upper"}, 2, "--charset-half needs --charset"},
        {{photo, dir.file("out.petmate"), "--charset", set, "--clusters", "64"}, 2, "--clusters does not go"},
        {{photo, dir.file("out.petmate"), "--charset", set, "--format", "koala"}, 2, "--format does not go"},
        {{photo, dir.file("out.petmate"), "--charset", set, "--border", "3"}, 2, "--border needs a runnable"},
        {{photo, dir.file("out.petmate"), "--charset", set, "--cell", "4x8"}, 2, "cells of 8x8"},
        {{photo, dir.file("out.petmate"), "--charset", dir.file("short.bin")}, 1, "this file has 1000"},
        {{photo, dir.file("out.petmate"), "--charset", dir.file("rom.bin")}, 1, "--charset-half upper or lower"},
        {{photo, dir.file("out.petmate"), "--charset", dir.file("none.bin")}, 1, "none.bin"},
        {{photo, dir.file("out.prg"), "--charset", set, "--size", "30x20"}, 1, "40x25 characters"},
        {{dir.file("broken.petmate"), dir.file("out.bmp")}, 1, "no text screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.says);
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testsupport::runProgram(dir, "", args, "");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(c.args[1])) << "a file was left";
    }
}

TEST(TextScreenConvert, AWorkspaceOpensAsTheScreenItHolds)
{
    TempDir dir;
    testsupport::writeFile(dir.file("photo.bmp"), smallPhoto());
    testsupport::writeFile(dir.file("set.bin"), testglyphs::blockGlyphs());
    for (const char* mode : {"hires", "multicolour", "extended"}) {
        SCOPED_TRACE(mode);
        const auto made = testsupport::runProgram(
            dir, "",
            {"convert", dir.file("photo.bmp"), dir.file("screen.petmate"), "--charset", dir.file("set.bin"),
             "--text-mode", mode, "--dump", dir.file("made.yuv")},
            "");
        ASSERT_EQ(made.status, 0) << made.err;
        const auto opened = testsupport::runProgram(
            dir, "",
            {"convert", dir.file("screen.petmate"), dir.file("opened.bmp"), "--chip", "VIC-II", "--palette",
             "colodore", "--dump", dir.file("opened.yuv")},
            "");
        ASSERT_EQ(opened.status, 0) << opened.err;
        EXPECT_TRUE(testsupport::readFile(dir.file("opened.yuv")) == testsupport::readFile(dir.file("made.yuv")));
    }
}

} // namespace

namespace {

// After Make, a hires layout of the glyphs shows every cell of the work image in its colours:
// convert's check of the file written against the work image finds no cell in other colours.
TEST(CharacterLayouts, AfterMakeTheFileShowsTheWorkImage)
{
    TempDir dir;
    const std::string photo = testsupport::sourcePath("resources/samples/hubble.jpg");
    struct Case {
        const char* format;
        const char* output;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"vic-chars", "out.bin", {"--clusters", "256"}},
        {"graphic24", "out.g24", {"--clusters", "256"}},
        {"vic-chars", "out.bin", {"--cell", "4x8", "--colours", "4", "--clusters", "128"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.options[1]);
        std::vector<std::string> args = {"convert", photo, dir.file(c.output), "--format", c.format};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = testsupport::runProgram(dir, "", args, "");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("other colours"), std::string::npos) << r.err;
    }
}

} // namespace
