#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "cli/Options.h"
#include "support/TestSupport.h"
#include "workspace/Controls.h"

namespace {

ConvertOptions parse(std::vector<std::string> args, std::string* error = nullptr)
{
    ConvertOptions o;
    std::string e;
    const bool ok = parseConvertArguments(args, o, e);
    if (error)
        *error = ok ? std::string() : e;
    else
        EXPECT_TRUE(ok) << e;
    return o;
}

TEST(ConvertOptions, DefaultsAreTheWindowsSettings)
{
    const ConvertOptions o = parse({"in.jpg", "out.ppm"});
    EXPECT_EQ(o.input, "in.jpg");
    EXPECT_EQ(o.output, "out.ppm");
    EXPECT_EQ(o.format, SaveType::Ppm);
    EXPECT_EQ(o.cellWidth, 8);
    EXPECT_EQ(o.cellHeight, 8);
    EXPECT_EQ(o.outPixel, "1.000");
    EXPECT_EQ(o.chip, 0);
    EXPECT_EQ(o.colours, 0);
    EXPECT_EQ(o.strengths[0], 80);
    EXPECT_EQ(o.strengths[1], 70);
    EXPECT_EQ(o.strengths[2], 75);
    EXPECT_EQ(o.import.outCols, 0);
    EXPECT_EQ(o.import.lumaScale, 1.0);
    EXPECT_EQ(o.import.lumaMax, 255);
    EXPECT_FALSE(o.dither || o.report || o.verbose || o.help);
}

TEST(ConvertOptions, EveryOptionReachesItsField)
{
    const ConvertOptions o =
        parse({"--chip", "vic-ii", "in.png", "--cell", "4x8", "--size=40x25", "--crop", "1,2,3,4", "--out-pixel",
               "1.6625", "--grey", "--luma-scale", "1.5", "--luma-bias", "-128", "--luma-min", "10", "--luma-max",
               "200", "--chroma-scale", "0", "--chroma-bias", "127.5", "--hue-bias", "-180", "--chroma-clip-min", "255",
               "--chroma-clip-luma-min", "7", "--colours", "3", "--strengths", "0,50,100", "--report", "--dump",
               "w.yuv", "--preview", "p.png", "--verbose", "out.bmp", "--format", "bmp8"});
    EXPECT_EQ(o.input, "in.png");
    EXPECT_EQ(o.output, "out.bmp");
    EXPECT_EQ(o.format, SaveType::GreyBmp);
    EXPECT_EQ(o.chip, 3);
    EXPECT_EQ(o.cellWidth, 4);
    EXPECT_EQ(o.cellHeight, 8);
    EXPECT_EQ(o.import.outCols, 40);
    EXPECT_EQ(o.import.outRows, 25);
    EXPECT_EQ(o.import.cropLeft, 1);
    EXPECT_EQ(o.import.cropRight, 2);
    EXPECT_EQ(o.import.cropTop, 3);
    EXPECT_EQ(o.import.cropBottom, 4);
    EXPECT_EQ(o.outPixel, "1.6625");
    EXPECT_EQ(o.import.forceGrey, 1);
    EXPECT_EQ(o.import.lumaScale, 1.5);
    EXPECT_EQ(o.import.lumaBias, -128.0);
    EXPECT_EQ(o.import.lumaMin, 10);
    EXPECT_EQ(o.import.lumaMax, 200);
    EXPECT_EQ(o.import.chromaScale, 0.0);
    EXPECT_EQ(o.import.chromaBias, 127.5);
    EXPECT_EQ(o.import.hueBias, -180.0);
    EXPECT_EQ(o.import.chromaClipMin, 255);
    EXPECT_EQ(o.import.chromaClipLumaMin, 7);
    EXPECT_EQ(o.colours, 3);
    EXPECT_EQ(o.strengths[0], 0);
    EXPECT_EQ(o.strengths[1], 50);
    EXPECT_EQ(o.strengths[2], 100);
    EXPECT_TRUE(o.report);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.dumpPath, "w.yuv");
    EXPECT_EQ(o.previewPath, "p.png");
}

struct FormatCase {
    std::vector<std::string> args;
    SaveType format;
};

// The arguments as a command line would show them.
void printArguments(const std::vector<std::string>& args, std::ostream* os)
{
    for (size_t i = 0; i < args.size(); ++i)
        *os << (i ? " " : "") << args[i];
}

void PrintTo(const FormatCase& c, std::ostream* os) { printArguments(c.args, os); }

class ConvertFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ConvertFormat, FromTheExtensionOrTheFormatOption)
{
    EXPECT_EQ(parse(GetParam().args).format, GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertFormat,
                         testing::Values(FormatCase{{"a.jpg", "b.bmp"}, SaveType::ColourBmp},
                                         FormatCase{{"a.jpg", "b.BMP"}, SaveType::ColourBmp},
                                         FormatCase{{"a.jpg", "b.ppm"}, SaveType::Ppm},
                                         FormatCase{{"a.jpg", "dir.x/b.pgm"}, SaveType::Pgm},
                                         FormatCase{{"a.jpg", "b.bmp", "--format", "bmp8"}, SaveType::GreyBmp},
                                         FormatCase{{"a.jpg", "b.bmp", "--format=BMP"}, SaveType::ColourBmp},
                                         FormatCase{{"a.jpg", "b.pgm", "--format", "pgm"}, SaveType::Pgm},
                                         FormatCase{{"a.jpg", "b.KLA", "--chip", "VIC-II", "--cell", "4x8",
                                                     "--colours", "3", "--size", "40x25"},
                                                    SaveType::Koala},
                                         FormatCase{{"a.jpg", "b.ddl", "--chip", "VIC-II", "--colours", "2",
                                                     "--size", "40x25"},
                                                    SaveType::Doodle},
                                         FormatCase{{"a.jpg", "b.bin", "--format", "vic-font", "--chip", "VIC-II",
                                                     "--colours", "2", "--size", "20x10", "--clusters", "64"},
                                                    SaveType::Vic2Font}));

// Each of these must be refused with a message naming the problem.
struct BadCase {
    std::vector<std::string> args;
    const char* message;   // part of the error
};

void PrintTo(const BadCase& c, std::ostream* os) { printArguments(c.args, os); }

class ConvertRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(ConvertRefuses, WithAClearMessage)
{
    std::string error;
    parse(GetParam().args, &error);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << "error: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ConvertRefuses,
    testing::Values(
        BadCase{{"a.jpg"}, "needs INPUT and OUTPUT"}, BadCase{{"a.jpg", "b.ppm", "c.ppm"}, "one INPUT and one OUTPUT"},
        BadCase{{"a.jpg", "b.gif"}, "cannot tell the format"}, BadCase{{"a.jpg", "b"}, "cannot tell the format"},
        BadCase{{"a.jpg", "b.bmp", "--format", "ppm"}, "must end in .ppm"},
        BadCase{{"a.jpg", "b.ppm", "--format", "gif"}, "unknown format"},
        BadCase{{"a.jpg", "b.ppm", "--frobnicate"}, "unknown option --frobnicate"},
        BadCase{{"a.jpg", "b.ppm", "--cell"}, "--cell needs a value"},
        BadCase{{"a.jpg", "b.ppm", "--report=yes"}, "takes no value"},
        BadCase{{"a.jpg", "b.ppm", "--grey=on"}, "--grey takes no value"},
        BadCase{{"a.jpg", "b.ppm", "--dump", ""}, "--dump needs a file name"},
        BadCase{{"a.jpg", "b.ppm", "--preview="}, "--preview needs a file name"},
        BadCase{{"a.jpg", "b.ppm", "--cell", "8"}, "is not WxH"},
        BadCase{{"a.jpg", "b.ppm", "--cell", "0x8"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--cell", "16x32"}, "out of range"},   // 512 pixels per cell
        // sides whose product overflows 64 bits, or wraps to a small one
        BadCase{{"a.jpg", "b.ppm", "--cell", "4294967296x4294967296"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--cell", "4294967297x1"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--cell", "1x257"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--size", "40"}, "is not COLSxROWS"},
        BadCase{{"a.jpg", "b.ppm", "--size", "2x25"}, "at least 3 cells"},
        BadCase{{"a.jpg", "b.ppm", "--size", "300x25"}, "exceed 2048 pixels"},
        BadCase{{"a.jpg", "b.ppm", "--size", "40x257", "--cell", "1x8"}, "exceed 2048 pixels"},
        BadCase{{"a.jpg", "b.ppm", "--crop", "1,2,3"}, "is not L,R,T,B"},
        BadCase{{"a.jpg", "b.ppm", "--crop", "1,2,3,-4"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--out-pixel", "0"}, "above 0"},
        BadCase{{"a.jpg", "b.ppm", "--out-pixel", "nan"}, "above 0"},
        // The ranges of the colour filter: scales 0 <= F < 2, biases -128 <= F < 128, hue -180 <= F < 180.
        BadCase{{"a.jpg", "b.ppm", "--luma-scale", "2"}, "out of range (0 <= F < 2)"},
        BadCase{{"a.jpg", "b.ppm", "--luma-scale", "-0.01"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--chroma-scale", "2.0"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--luma-bias", "128"}, "out of range (-128 <= F < 128)"},
        BadCase{{"a.jpg", "b.ppm", "--chroma-bias", "-128.5"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--hue-bias", "180"}, "out of range (-180 <= DEG < 180)"},
        BadCase{{"a.jpg", "b.ppm", "--hue-bias", "-180.001"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--luma-scale", "1.5x"}, "not a number"},
        BadCase{{"a.jpg", "b.ppm", "--luma-min", "256"}, "out of range (0..255)"},
        BadCase{{"a.jpg", "b.ppm", "--luma-max", "-1"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--chroma-clip-min", "1.5"}, "not a whole number"},
        BadCase{{"a.jpg", "b.ppm", "--chroma-clip-luma-min", "300"}, "out of range"},
        BadCase{{"a.jpg", "b.ppm", "--luma-min", "200", "--luma-max", "100"}, "--luma-min is above --luma-max"},
        BadCase{{"a.jpg", "b.ppm", "--chip", "VIC-III"}, "unknown chip"},
        BadCase{{"a.jpg", "b.ppm", "--colours", "5", "--chip", "VIC-II"}, "2, 3 or 4"},
        BadCase{{"a.jpg", "b.ppm", "--colours", "1", "--chip", "VIC-II"}, "2, 3 or 4"},
        BadCase{{"a.jpg", "b.ppm", "--colours", "2"}, "needs --chip"},
        BadCase{{"a.jpg", "b.ppm", "--colours", "2", "--chip", "VDC", "--dither"}, "exclude each other"},
        BadCase{{"a.jpg", "b.ppm", "--strengths", "80,70"}, "is not Y,U,V"},
        BadCase{{"a.jpg", "b.ppm", "--strengths", "80,70,101"}, "out of range (0..100 each)"},
        BadCase{{"a.jpg", "b.ppm", "--preview", "p.gif"}, "name the picture .png, .ppm or .bmp"},
        BadCase{{"a.jpg", "b.ppm", "--clusters", "7"}, "out of range (8..512 characters)"},
        BadCase{{"a.jpg", "b.ppm", "--clusters", "513"}, "out of range (8..512 characters)"},
        BadCase{{"a.jpg", "b.ppm", "--clusters", "64", "--new", "-2"}, "out of range (-1 for no limit"},
        BadCase{{"a.jpg", "b.ppm", "--clusters", "64", "--font-dither", "yes"}, "is not on or off"},
        BadCase{{"a.jpg", "b.ppm", "--fast"}, "--fast needs --clusters N"},
        BadCase{{"a.jpg", "b.ppm", "--new", "3"}, "--new needs --clusters N"},
        BadCase{{"a.jpg", "b.ppm", "--font-dither", "off"}, "--font-dither needs --clusters N"},
        BadCase{{"a.jpg", "b.ppm", "--dump-font", "f.yuv"}, "--dump-font needs --clusters N"},
        BadCase{{"a.jpg", "b.ppm", "--font-quality", "best"}, "--font-quality needs --clusters N"},
        BadCase{{"a.jpg", "b.ppm", "--clusters", "64", "--font-quality", "good"}, "is not standard, high or best"},
        BadCase{{"a.jpg", "b.ppm", "--colours", "2", "--chip", "VDC", "--dither-mode", "bayer"},
                "is not diffusion, ordered or none"},
        BadCase{{"a.jpg", "b.ppm", "--dither-mode", "ordered"}, "--dither-mode needs --colours N"},
        // A VIC-II layout names what it needs beside the format.
        BadCase{{"a.jpg", "b.koa", "--cell", "4x8", "--colours", "3", "--chip", "VDC", "--size", "40x25"},
                "--format koala needs --chip VIC-II"},
        BadCase{{"a.jpg", "b.koa", "--chip", "VIC-II", "--colours", "2", "--size", "40x25"},
                "--format koala needs --cell 4x8 with --colours 3 or 4"},
        BadCase{{"a.jpg", "b.koa", "--chip", "VIC-II", "--cell", "4x8", "--colours", "2", "--size", "40x25"},
                "--format koala needs --cell 4x8"},
        BadCase{{"a.jpg", "b.dd", "--chip", "VIC-II", "--cell", "4x8", "--colours", "4", "--size", "40x25"},
                "--format doodle needs --cell 8x8 with --colours 2"},
        BadCase{{"a.jpg", "b.koa", "--chip", "VIC-II", "--cell", "4x8", "--colours", "4", "--size", "0x0"},
                "--format koala needs --size of at most 40x25 cells"},
        BadCase{{"a.jpg", "b.koa", "--chip", "VIC-II", "--cell", "4x8", "--colours", "4", "--size", "40x26"},
                "--format koala needs --size of at most 40x25 cells"},
        BadCase{{"a.jpg", "b", "--format", "graphic24", "--chip", "VIC-II", "--colours", "2", "--size", "40x25"},
                "--format graphic24 needs --clusters N"},
        BadCase{{"a.jpg", "b", "--format", "vic-colour-ram", "--chip", "VIC-II", "--colours", "2", "--size", "4x4"},
                "--format vic-colour-ram needs --clusters N"},
        // So does a VDC layout.
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic8", "--chip", "VIC-II", "--colours", "2", "--size", "40x25"},
                "--format vdc-graphic8 needs --chip VDC"},
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic6", "--chip", "VDC", "--cell", "8x16", "--colours", "2",
                 "--size", "40x12"},
                "--format vdc-graphic6 needs --cell 8x8"},
        BadCase{{"a.jpg", "b", "--format", "vdc-bitmap", "--chip", "VDC", "--cell", "8x20", "--colours", "2",
                 "--size", "40x10"},
                "--format vdc-bitmap needs --cell of at most 8x16"},
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic8", "--chip", "VDC", "--colours", "2", "--size", "81x25"},
                "--format vdc-graphic8 needs --size of at most 80x25 cells"},
        BadCase{{"a.jpg", "b", "--format", "vdc-dynamic", "--chip", "VDC", "--colours", "3", "--size", "40x25"},
                "--format vdc-dynamic needs --colours 2"},
        BadCase{{"a.jpg", "b", "--format", "vdc-fonts", "--chip", "VDC", "--colours", "2", "--size", "40x25"},
                "--format vdc-fonts needs --clusters N"},
        // Past the 720 x 600 pixels "Save VDC..." takes, and a layout of characters with more
        // than two colours a cell: refused before any work, with the reason.
        BadCase{{"a.jpg", "b", "--format", "vdc-dynamic", "--size", "100x80"},
                "--format vdc-dynamic needs a work image of at most 720x600 pixels (--size times --cell), not --size "
                "100x80"},
        BadCase{{"a.jpg", "b", "--format", "vdc-bitmap", "--size", "90x38", "--cell", "8x16"},
                "--format vdc-bitmap needs a work image of at most 720x600 pixels (--size times --cell), not --size "
                "90x38 --cell 8x16"},
        BadCase{{"a.jpg", "b", "--format", "vdc-attributes", "--size", "91x10"},
                "--format vdc-attributes needs a work image of at most 720x600 pixels"},
        BadCase{{"a.jpg", "b", "--format", "vdc-fonts", "--clusters", "64", "--colours", "3"},
                "--format vdc-fonts needs --colours of at most 2, not --colours 3"},
        BadCase{{"a.jpg", "b", "--format", "vdc-matrix", "--clusters", "64", "--colours", "4"},
                "--format vdc-matrix needs --colours of at most 2, not --colours 4"},
        BadCase{{"a.jpg", "b", "--format", "vdc-attributes", "--chip", "VDC", "--colours", "2", "--vdc-header", "yes"},
                "\"yes\" is not on or off"},
        BadCase{{"a.jpg", "b.ppm", "--format", "koala"}, "must end in .koa"},
        // What the user gave and the format cannot honour is named beside the format.
        BadCase{{"a.jpg", "b.koa", "--cell", "8x8"}, "--format koala needs --cell 4x8 with --colours 3 or 4, not --cell 8x8"},
        BadCase{{"a.jpg", "b.koa", "--chip", "vdc"}, "--format koala needs --chip VIC-II, not --chip vdc"},
        BadCase{{"a.jpg", "b.dd", "--colours", "4"}, "--format doodle needs --cell 8x8 with --colours 2, not --colours 4"},
        BadCase{{"a.jpg", "b.koa", "--dither"}, "--format koala needs --cell 4x8 with --colours 3 or 4, not --dither"},
        BadCase{{"a.jpg", "b.dd", "--size", "41x25"}, "--format doodle needs --size of at most 40x25 cells, not --size 41x25"},
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic6", "--cell", "8x16"}, "--format vdc-graphic6 needs --cell 8x8, not --cell 8x16"},
        BadCase{{"a.jpg", "b", "--format", "vdc-bitmap", "--colours", "4"}, "--format vdc-bitmap needs --colours 2, not --colours 4"},
        BadCase{{"a.jpg", "b", "--format", "graphic24", "--cell", "8x8", "--colours", "4"},
                "--format graphic24 needs --cell 8x8 with --colours 2, or --cell 4x8 with --colours 3 or 4, not --cell 8x8 "
                "--colours 4"},
        // A VDC layout not built from characters refuses a character set Color would clear.
        BadCase{{"a.jpg", "b", "--format", "vdc-attributes", "--clusters", "64"},
                "--format vdc-attributes needs no --clusters (a font), not --clusters 64"},
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic6", "--clusters", "64"},
                "--format vdc-graphic6 needs no --clusters (a font), not --clusters 64"},
        // The layouts of characters have no default font size.
        BadCase{{"a.jpg", "b", "--format", "graphic24"}, "--format graphic24 needs --clusters N (a font)"},
        BadCase{{"a.jpg", "b", "--format", "vic-font"}, "--format vic-font needs --clusters N (a font)"},
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic79"}, "--format vdc-graphic79 needs --clusters N (a font)"},
        BadCase{{"a.jpg", "b", "--format", "vdc-matrix"}, "--format vdc-matrix needs --clusters N (a font)"},
        // Characters past what the layout's font and matrix number would be lost.
        BadCase{{"a.jpg", "b", "--format", "graphic24", "--clusters", "257"},
                "--format graphic24 needs --clusters of at most 256 (its font holds 256 characters), not --clusters 257"},
        BadCase{{"a.jpg", "b", "--format", "graphic24", "--clusters", "512"},
                "--format graphic24 needs --clusters of at most 256 (its font holds 256 characters), not --clusters 512"},
        BadCase{{"a.jpg", "b", "--format", "vic-font", "--clusters", "300"},
                "--format vic-font needs --clusters of at most 256 (its font holds 256 characters), not --clusters 300"},
        BadCase{{"a.jpg", "b", "--format", "vic-matrix", "--clusters", "400"},
                "--format vic-matrix needs --clusters of at most 256 (its font holds 256 characters), not --clusters 400"},
        // A shared background only where a cell has four colours and the screen keeps one.
        BadCase{{"a.jpg", "b.ppm", "--background", "7"},
                "--background needs --colours 4 (the shared background is one of a cell's four colours)"},
        BadCase{{"a.jpg", "b.ppm", "--chip", "VIC-II", "--colours", "3", "--background", "auto"},
                "--background needs --colours 4 (the shared background is one of a cell's four colours), not "
                "--colours 3"},
        BadCase{{"a.jpg", "b.koa", "--colours", "3", "--background", "7"},
                "--background needs --colours 4 (the shared background is one of a cell's four colours), not "
                "--colours 3"},
        BadCase{{"a.jpg", "b.dd", "--background", "7"},
                "--format doodle needs no --background (it keeps no shared background colour), not --background 7"},
        BadCase{{"a.jpg", "b", "--format", "graphic24", "--clusters", "64", "--background", "auto"},
                "--background needs --colours 4"},
        BadCase{{"a.jpg", "b", "--format", "vdc-graphic8", "--background", "0"}, "--background needs --colours 4"},
        BadCase{{"a.jpg", "b.ppm", "--load-address", "-5"}, "is no load address"},
        BadCase{{"a.jpg", "b.ppm", "--load-address", "$10000"}, "is no load address"},
        BadCase{{"a.jpg", "b.ppm", "--load-address", "12ab"}, "is no load address"},
        BadCase{{"a.jpg", "b.ppm", "--load-address", "$"}, "is no load address"}));

// What a format brings for the options not given, and what was given instead.
struct DefaultsCase {
    std::vector<std::string> args;
    int chip;
    int cellWidth, cellHeight;
    int cols, rows;
    const char* outPixel;
    int colours;
    int background;   // 0 none, 1 auto, 2 + N colour N
    int loadAddress;
};

void PrintTo(const DefaultsCase& c, std::ostream* os) { printArguments(c.args, os); }

class ConvertDefaults : public testing::TestWithParam<DefaultsCase> {};

TEST_P(ConvertDefaults, ComeFromTheFormatUnlessGiven)
{
    const DefaultsCase& c = GetParam();
    const ConvertOptions o = parse(c.args);
    EXPECT_EQ(o.chip, c.chip);
    EXPECT_EQ(o.cellWidth, c.cellWidth);
    EXPECT_EQ(o.cellHeight, c.cellHeight);
    EXPECT_EQ(o.import.outCols, c.cols);
    EXPECT_EQ(o.import.outRows, c.rows);
    EXPECT_EQ(o.outPixel, c.outPixel);
    EXPECT_EQ(o.colours, c.colours);
    EXPECT_EQ(o.background, c.background);
    EXPECT_EQ(o.loadAddress, c.loadAddress);
}

constexpr int kTed = 0, kVdc = 1, kVic2 = 3, kAsDialog = kLoadAddressAsDialog;

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertDefaults,
    testing::Values(DefaultsCase{{"a.jpg", "b.ppm"}, kTed, 8, 8, 0, 0, "1.000", 0, 0, kAsDialog},
                    DefaultsCase{{"a.jpg", "b.koa"}, kVic2, 4, 8, 40, 25, "2.000", 4, 1, 0x6000},
                    DefaultsCase{{"a.jpg", "b.kla"}, kVic2, 4, 8, 40, 25, "2.000", 4, 1, 0x6000},
                    DefaultsCase{{"a.jpg", "b.dd"}, kVic2, 8, 8, 40, 25, "1.000", 2, 0, 0x5C00},
                    DefaultsCase{{"a.jpg", "b", "--format", "graphic3"}, kVic2, 4, 8, 40, 25, "2.000", 4, 1, kAsDialog},
                    DefaultsCase{{"a.jpg", "b", "--format", "vic-bitmap"}, kVic2, 8, 8, 40, 25, "1.000", 2, 0, kAsDialog},
                    // A layout of either mode takes the multicolour defaults when asked for them.
                    DefaultsCase{{"a.jpg", "b", "--format", "vic-bitmap", "--colours", "3"}, kVic2, 4, 8, 40, 25,
                                 "2.000", 3, 1, kAsDialog},
                    DefaultsCase{{"a.jpg", "b", "--format", "vic-matrix", "--cell", "4x8"}, kVic2, 4, 8, 40, 25, "2.000",
                                 4, 1, kAsDialog},
                    DefaultsCase{{"a.jpg", "b", "--format", "vdc-graphic8"}, kVdc, 8, 8, 80, 25, "0.500", 2, 0, kAsDialog},
                    DefaultsCase{{"a.jpg", "b", "--format", "vdc-dynamic", "--cell", "8x16", "--size", "30x10"}, kVdc,
                                 8, 16, 30, 10, "0.500", 2, 0, kAsDialog},
                    // Every default gives way to the option given.
                    DefaultsCase{{"a.jpg", "b.koa", "--colours", "4", "--size", "20x10", "--out-pixel", "1.5",
                                  "--background", "7", "--load-address", "none"},
                                 kVic2, 4, 8, 20, 10, "1.5", 4, 9, -1},
                    DefaultsCase{{"a.jpg", "b.dd", "--load-address", "$2000", "--out-pixel", "0.9375"}, kVic2, 8, 8, 40,
                                 25, "0.9375", 2, 0, 0x2000}));

// The help shows every default a format brings beside the option's own.
// A VIC-II file is converted in the bundled measured palette unless --palette names one; other
// files and other chips keep the chip's tables.
TEST(ConvertOptions, TheVic2FormatsBringTheMeasuredPalette)
{
    struct Case {
        std::vector<std::string> args;
        std::string palette;
        bool byDefault;
    };
    const Case cases[] = {
        {{"in.jpg", "o.koa"}, kDefaultVic2Palette, true},
        {{"in.jpg", "o.dd", "--quality", "best"}, kDefaultVic2Palette, true},
        {{"in.jpg", "o.g3", "--format", "graphic3"}, kDefaultVic2Palette, true},
        {{"in.jpg", "o.koa", "--palette", "pepto"}, "pepto", false},
        {{"in.jpg", "o.koa", "--palette", kDefaultVic2Palette}, kDefaultVic2Palette, false},
        {{"in.jpg", "o.vdc", "--format", "vdc-graphic8"}, "", false},
        {{"in.jpg", "o.ppm"}, "", false},
        {{"in.jpg", "o.ppm", "--chip", "VIC-II", "--colours", "2"}, "", false},
    };
    for (const Case& c : cases) {
        const ConvertOptions o = parse(c.args);
        EXPECT_EQ(o.palettePath, c.palette) << c.args[1];
        EXPECT_EQ(o.paletteByDefault, c.byDefault) << c.args[1];
    }
}

TEST(ConvertOptions, HelpShowsTheFormatsDefaults)
{
    std::string help;
    for (const char c : convertHelpText())   // as one line: the help wraps where it likes
        if (c != ' ' && c != '\n')
            help += c;
        else if (!help.empty() && help.back() != ' ')
            help += ' ';
    for (const char* shown : {"[TED; VIC-II for the VIC-II formats; VDC for the VDC formats]",
                              "[8x8; 4x8 for koala and graphic3; 4x1 for fli and fli-graph; 8x1 for afli]",
                              "[0x0; 40x25 for the VIC-II formats but fli and fli-graph and afli; 80x25 for the VDC formats; "
                              "40x200 for the other VIC-II formats]",
                              "[1.000; 2.000 for koala and graphic3 and fli and fli-graph; 0.500 for the VDC formats]",
                              "[no Color; 4 for koala and graphic3 and fli and fli-graph; 2 for the other VIC-II formats and the "
                              "VDC formats]",
                              "[none; auto for koala and graphic3 and fli-graph; 0 for fli]",
                              "[the layout's own; $6000 for koala; $5C00 for doodle; $3C00 for fli; $3B00 for fli-graph; $4000 for "
                              "afli]",
                              "[the chip's own; colodore for the VIC-II formats]",
                              "[standard; FLI for fli and fli-graph; AFLI for afli]"})
        EXPECT_NE(help.find(shown), std::string::npos) << shown << "\n" << convertHelpText();
}

// The registered layouts are the one list of --format names, with their descriptions in the help
// and every name in the refusal of an unknown one, and of the extensions an OUTPUT is told by.
TEST(ConvertOptions, FormatNamesAndExtensionsComeFromTheRegisteredLayouts)
{
    std::string described, names;
    std::vector<std::string> extensions;
    for (const LayoutDescriptor* l : layouts()) {
        const bool last = l == layouts().back();
        const std::string sep = described.empty() ? "" : last ? " or " : ", ";
        described += sep + l->formatName + " (" + l->description + ")";
        names += sep + l->formatName;
        if (*l->extension && layoutByExtension(l->extension) == l)
            extensions.push_back(std::string(".") + l->extension);
        if (l->otherExtension)
            extensions.push_back(std::string(".") + l->otherExtension);
    }
    const auto format = std::find_if(convertOptions().begin(), convertOptions().end(),
                                     [](const ConvertOption& o) { return o.name == "format"; });
    ASSERT_NE(format, convertOptions().end());
    EXPECT_EQ(format->description, described + "; OUTPUT must end in the format's extension when it has one");

    std::string error;
    parse({"a.jpg", "b.ppm", "--format", "gif"}, &error);
    EXPECT_EQ(error, "--format: unknown format \"gif\" (" + names + ")");

    // Every extension written is told, the runnable program's last.
    std::string told;
    for (size_t i = 0; i < extensions.size(); ++i)
        told += (i == 0 ? "" : ", ") + extensions[i];
    parse({"a.jpg", "b.gif"}, &error);
    EXPECT_EQ(error, "cannot tell the format of \"b.gif\": name it " + told + " or .prg, or give --format");
    EXPECT_NE(error.find(".kla, .dd, .ddl"), std::string::npos) << error;
    for (const std::string& extension : extensions)
        EXPECT_EQ(parse({"a.jpg", "b" + extension}).format, layoutByExtension(extension.substr(1))->type);
}

// Every layout can be named alone: what its descriptor brings passes its own check, given
// --clusters for a layout built from characters.
TEST(ConvertOptions, EveryFormatsDefaultsPassItsCheck)
{
    for (const LayoutDescriptor* l : layouts()) {
        const std::string output = std::string("b.") + (*l->extension ? l->extension : "out");
        std::vector<std::string> args = {"a.jpg", output, "--format", l->formatName};
        if (l->needsFont || l->fontWhenHires)
            args.insert(args.end(), {"--clusters", "64"});
        std::string error;
        const ConvertOptions o = parse(args, &error);
        EXPECT_EQ(error, "") << l->formatName;
        EXPECT_EQ(o.format, l->type);
        EXPECT_EQ(checkLayout(*l, layoutInput(o)), Requirement::Met) << l->formatName;
    }
}

TEST(ConvertOptions, LoadAddressesInEveryBase)
{
    EXPECT_EQ(parse({"a.jpg", "b.ppm"}).loadAddress, kLoadAddressAsDialog);
    EXPECT_EQ(parse({"a.jpg", "b.ppm", "--load-address", "$C000"}).loadAddress, 0xC000);
    EXPECT_EQ(parse({"a.jpg", "b.ppm", "--load-address", "0x1c00"}).loadAddress, 0x1C00);
    EXPECT_EQ(parse({"a.jpg", "b.ppm", "--load-address", "65535"}).loadAddress, 0xFFFF);
    EXPECT_EQ(parse({"a.jpg", "b.ppm", "--load-address", "0"}).loadAddress, 0);
    EXPECT_EQ(parse({"a.jpg", "b.ppm", "--load-address", "none"}).loadAddress, -1);
}

// What the layouts can hold of the options that would otherwise go unused is accepted.
TEST(ConvertOptions, CharactersAndBackgroundsTheLayoutsHoldAreAccepted)
{
    const std::vector<std::vector<std::string>> accepted = {
        {"a.jpg", "b", "--format", "graphic24", "--clusters", "256"},
        {"a.jpg", "b", "--format", "vic-font", "--clusters", "8"},
        {"a.jpg", "b", "--format", "vdc-graphic79", "--clusters", "512"},
        {"a.jpg", "b", "--format", "vdc-fonts", "--clusters", "512"},
        {"a.jpg", "b.koa", "--background", "7"},
        {"a.jpg", "b.koa", "--colours", "3"},   // the format's own background gives way quietly
        {"a.jpg", "b", "--format", "graphic3", "--background", "auto"},
        {"a.jpg", "b", "--format", "vic-bitmap", "--cell", "4x8", "--colours", "4", "--background", "3"},
        {"a.jpg", "b.dd", "--background", "none"},
        // Every cell of a picture keeps the colour: what the screen's register would show.
        {"a.jpg", "b.ppm", "--chip", "VIC-II", "--cell", "4x8", "--colours", "4", "--background", "auto"},
    };
    for (const std::vector<std::string>& args : accepted) {
        ConvertOptions o;
        std::string error;
        EXPECT_TRUE(parseConvertArguments(args, o, error)) << args.back() << ": " << error;
    }
}

// A load address is read as written: decimal whatever its leading zeros, hexadecimal only after
// "$" or "0x", and the whole text one number of those forms or refused.
TEST(ConvertOptions, LoadAddressesAreReadAsWritten)
{
    struct Case {
        const char* text;
        int address;   // -1: refused
    };
    const Case cases[] = {
        {"024576", 24576}, {"010", 10},    {"08", 8},        {"09", 9},       {"00000", 0},
        {"065535", 65535}, {"$6000", 0x6000}, {"$006000", 0x6000}, {"0X1C00", 0x1C00}, {"0x0", 0},
        {"65536", -1},     {"$1g00", -1},  {"0x", -1},       {"0x-5", -1},    {"$+5", -1},
        {"+5", -1},        {" 5", -1},     {"5 ", -1},       {"1e3", -1},     {"5.0", -1},
        {"0b101", -1},     {"0o17", -1},   {"$ 1C00", -1},   {"99999999999999999999", -1},
    };
    for (const Case& c : cases) {
        ConvertOptions o;
        std::string error;
        const bool ok = parseConvertArguments({"a.jpg", "b.ppm", "--load-address", c.text}, o, error);
        EXPECT_EQ(ok, c.address >= 0) << c.text << ": " << error;
        if (c.address < 0)
            EXPECT_NE(error.find("is no load address"), std::string::npos) << c.text << ": " << error;
        else
            EXPECT_EQ(o.loadAddress, c.address) << c.text;
    }
}

// The edges of the ranges are accepted.
TEST(ConvertOptions, RangeEdgesAreAccepted)
{
    const ConvertOptions o = parse({"a.jpg", "b.ppm", "--luma-scale", "1.9921875", "--chroma-scale", "0",
                                    "--luma-bias", "127.99", "--chroma-bias", "-128", "--hue-bias", "179.5",
                                    "--luma-min", "0", "--luma-max", "255", "--cell", "16x16", "--size", "3x3"});
    EXPECT_EQ(o.import.lumaScale, 1.9921875);
    EXPECT_EQ(o.import.hueBias, 179.5);
    EXPECT_EQ(o.import.chromaBias, -128.0);
    EXPECT_EQ(o.cellWidth, 16);
    EXPECT_EQ(o.import.outCols, 3);
}

// The largest VDC work image the save takes, and a layout of characters at two colours.
TEST(ConvertOptions, VdcEdgesAreAccepted)
{
    EXPECT_EQ(parse({"a.jpg", "b", "--format", "vdc-bitmap", "--size", "90x37", "--cell", "8x16"}).import.outCols, 90);
    EXPECT_EQ(parse({"a.jpg", "b", "--format", "vdc-dynamic", "--size", "90x75"}).import.outRows, 75);
    EXPECT_EQ(parse({"a.jpg", "b", "--format", "vdc-fonts", "--clusters", "64", "--colours", "2"}).colours, 2);
}

TEST(ConvertOptions, HelpNeedsNoFiles)
{
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"-h"}).help);
}

// Setting luma Min above Max raises Max, as the colour filter does; the reverse lowers Min.
TEST(ImportOptions, LumaMinAndMaxFollowEachOther)
{
    ImportSettings s;
    std::string error;
    ASSERT_TRUE(findImportOption("luma-max")->apply(s, "100", error));
    ASSERT_TRUE(findImportOption("luma-min")->apply(s, "200", error));
    EXPECT_EQ(s.lumaMin, 200);
    EXPECT_EQ(s.lumaMax, 200);
    ASSERT_TRUE(findImportOption("luma-max")->apply(s, "50", error));
    EXPECT_EQ(s.lumaMin, 50);
    EXPECT_EQ(s.lumaMax, 50);
}

TEST(ImportOptions, ARefusedValueLeavesTheSettingAlone)
{
    ImportSettings s;
    std::string error;
    EXPECT_FALSE(findImportOption("luma-scale")->apply(s, "2", error));
    EXPECT_EQ(s.lumaScale, 1.0);
    EXPECT_FALSE(findImportOption("size")->apply(s, "3000x3", error));
    EXPECT_EQ(s.outCols, 0);
    EXPECT_FALSE(findImportOption("grey")->apply(s, "yes", error));
    EXPECT_TRUE(findImportOption("grey")->apply(s, "on", error));
    EXPECT_EQ(s.forceGrey, 1);
}

// README.md shows the options of convert between two marks; the table there is what the
// option table prints, so the two cannot drift apart.
TEST(ConvertOptions, ReadmeShowsTheOptionTable)
{
    const std::vector<uint8_t> bytes = testsupport::readFile(testsupport::sourcePath("README.md"));
    const std::string readme(bytes.begin(), bytes.end());
    const std::string begin = "<!-- convert options: begin -->\n";
    const std::string end = "<!-- convert options: end -->";
    const size_t from = readme.find(begin);
    const size_t to = readme.find(end);
    ASSERT_NE(from, std::string::npos) << "README.md lacks " << begin;
    ASSERT_NE(to, std::string::npos) << "README.md lacks " << end;
    const std::string shown = readme.substr(from + begin.size(), to - from - begin.size());
    EXPECT_EQ(shown, convertOptionsMarkdown()) << "README.md should show, between the marks:\n"
                                               << convertOptionsMarkdown();
}

TEST(NumberParsing, WholeTextOnly)
{
    long long i = 0;
    double d = 0;
    EXPECT_TRUE(parseInteger("42", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(parseInteger("+7", i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(parseInteger("-3", i));
    EXPECT_EQ(i, -3);
    for (const char* bad : {"", " 4", "4 ", "4a", "+", "99999999999999999999", "1.0"})
        EXPECT_FALSE(parseInteger(bad, i)) << bad;
    EXPECT_TRUE(parseDecimal("-1.5e1", d));
    EXPECT_EQ(d, -15.0);
    for (const char* bad : {"", "1.5.", "inf", "nan", "1,5", "0x10"})
        EXPECT_FALSE(parseDecimal(bad, d)) << bad;
}

} // namespace

namespace {

// A mistyped option name is answered with the nearest one when it is near enough to be meant.
TEST(ConvertOptions, AnUnknownOptionSuggestsTheNearestName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--qualty", "unknown option --qualty (did you mean --quality?)"},
        {"--sise", "unknown option --sise (did you mean --size?)"},
        {"--Format", "unknown option --Format (did you mean --format?)"},
        {"--lumascale", "unknown option --lumascale (did you mean --luma-scale?)"},
        {"--colors", "unknown option --colors (did you mean --colours?)"},
        {"--frobnicate", "unknown option --frobnicate"},
        {"--xy", "unknown option --xy"},
    };
    for (const auto& [option, message] : cases) {
        std::string error;
        parse({"a.jpg", "b.ppm", option, "1"}, &error);
        EXPECT_EQ(error, message);
    }
}

// Word values are taken in any case.
TEST(ConvertOptions, WordValuesAreTakenInAnyCase)
{
    const ConvertOptions o = parse({"a.jpg", "b.ppm", "--chip", "vic-ii", "--colours", "4", "--quality", "Best",
                                    "--dither-mode", "ORDERED", "--background", "Auto", "--load-address", "None",
                                    "--preview", "p.png", "--preview-geometry", "Stored", "--display", "PAL"});
    EXPECT_TRUE(o.bestColour);
    EXPECT_EQ(o.ditherMode, 1);
    EXPECT_EQ(o.background, item::BackgroundAuto);
    EXPECT_EQ(o.loadAddress, -1);
    EXPECT_TRUE(o.previewStored);
    EXPECT_TRUE(o.previewPal);
    EXPECT_EQ(parse({"a.jpg", "b.ppm", "--clusters", "64", "--font-dither", "OFF", "--font-quality", "BEST"}).fontQuality, 2);
    EXPECT_FALSE(parse({"a.jpg", "b.ppm", "--clusters", "64", "--font-dither", "Off"}).fontDither);
}

} // namespace
