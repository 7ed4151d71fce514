// "convert" run in process on the sample camera picture (a 512 x 512 PGM, read without a decoder).
#include <gtest/gtest.h>


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include "cli/Convert.h"
#include "cli/Options.h"
#include "image/YuvImage.h"
#include "output/Layouts.h"
#include "output/VdcDecoder.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
#include "palette/ChipPalette.h"
#include "palette/VicePalette.h"
#include "platform/QtPictureDecoder.h"
#include "support/PictureBytes.h"
#include "support/TestSupport.h"

namespace {

// The planes lie row by row, one byte a pixel. U and V are signed values kept as raw bytes, so
// compare them through int8_t: the byte 240 stands for -16.
struct Planes {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;
};

// Reads a dump: a text line with the magic word, width and height, then the whole Y plane, the
// whole U plane and the whole V plane. A dump that does not fit comes back as empty planes of
// width 0, which the size checks in the tests then reject.
Planes readDump(const std::string& path)
{
    const std::vector<uint8_t> bytes = testsupport::readFile(path);
    Planes p;
    const auto newline = std::find(bytes.begin(), bytes.end(), uint8_t('\n'));
    std::istringstream header(std::string(bytes.begin(), newline));
    std::string magic;
    header >> magic >> p.width >> p.height;
    // Both factors are widened before the product, so the pixel count is not worked out in int.
    const size_t n = size_t(p.width) * size_t(p.height);
    const auto data = newline + 1;
    // The length has to match exactly, neither short nor long: a 512 x 512 picture needs 3 *
    // 262144 = 786432 bytes after the newline. The assigns below rely on this.
    if (magic != "YUV8" || size_t(bytes.end() - data) != 3 * n)
        return Planes{};
    p.y.assign(data, data + std::ptrdiff_t(n));
    p.u.assign(data + std::ptrdiff_t(n), data + std::ptrdiff_t(2 * n));
    p.v.assign(data + std::ptrdiff_t(2 * n), bytes.end());
    return p;
}

// The decoded screen in the chip's colours holds the work image's planes from column left on.
void expectScreenShows(const Vic2Screen& screen, VideoChip chip, const Planes& p, int left)
{
    // The colours are looked up in a palette loaded here, apart from the one the conversion used,
    // so this fits only conversions that keep the chip's own palette.
    ChipPalettes palettes;
    // A failing ASSERT leaves only this helper. The calling test is marked as failed but goes on
    // with its next line.
    ASSERT_TRUE(palettes.load(chip));
    CYuvImage decoded;
    ASSERT_TRUE(vic2ScreenToImage(screen, palettes[chip], decoded));
    // The screen may be wider than the picture but not taller. A 320 pixel picture at column 160
    // needs 480 columns, and a 640 pixel screen has them.
    ASSERT_GE(decoded.width, left + p.width);
    ASSERT_EQ(decoded.height, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t i = size_t(y) * size_t(p.width) + size_t(x);
            const int d = decoded.index(left + x, y);
            ASSERT_EQ(decoded.yPlane[d], p.y[i]) << x << ',' << y;
            // The cast turns the dump's byte back into a signed value. Without it a negative U or
            // V such as -16 would be compared with 240 and never match.
            ASSERT_EQ(decoded.uPlane[d], int8_t(p.u[i])) << x << ',' << y;
            ASSERT_EQ(decoded.vPlane[d], int8_t(p.v[i])) << x << ',' << y;
        }
}

// How many cells of cellW x cellH of the work image's planes the decoded screen shows in other
// colours, the picture placed left cells from the screen's left and top cells from its top.
int cellsShownOtherwise(const Vic2Screen& screen, VideoChip chip, const Planes& p, int cellW, int cellH, int left,
                        int top)
{
    ChipPalettes palettes;
    // EXPECT is used because ASSERT returns without a value, which a function returning int does
    // not allow.
    EXPECT_TRUE(palettes.load(chip));
    CYuvImage decoded;
    EXPECT_TRUE(vic2ScreenToImage(screen, palettes[chip], decoded));
    // left and top count cells, not pixels, so they are scaled by the cell size first. A screen
    // too small for the picture gives -1, which fails the callers' check for more than 0 and is
    // not mistaken for a count.
    if (decoded.width < (left * cellW) + p.width || decoded.height < (top * cellH) + p.height)
        return -1;
    int other = 0;
    // The divisions round down, so only whole cells are looked at: 160 x 200 pixels in 4 x 8 cells
    // are 40 x 25 = 1000 cells.
    for (int r = 0; r < p.height / cellH; ++r)
        for (int c = 0; c < p.width / cellW; ++c) {
            // One differing pixel in any plane is enough, and a cell adds 1 at most however many
            // of its pixels differ.
            bool same = true;
            for (int y = r * cellH; y < (r + 1) * cellH; ++y)
                for (int x = c * cellW; x < (c + 1) * cellW; ++x) {
                    const size_t i = size_t(y) * size_t(p.width) + size_t(x);
                    // The work image is indexed from its own corner and the screen from its own.
                    // With left = 20 and 8 pixel cells, picture column 0 is screen column 160.
                    const int d = decoded.index(left * cellW + x, top * cellH + y);
                    same = same && decoded.yPlane[d] == p.y[i] && decoded.uPlane[d] == int8_t(p.u[i]) &&
                           decoded.vPlane[d] == int8_t(p.v[i]);
                }
            other += same ? 0 : 1;
        }
    return other;
}

// The warning convert gives for a file that shows other colours in some cells, with what the
// layout's cells share.
std::string otherCellsWarning(const std::string& path, int other, int cells,
                              const std::string& shared = "no shared background")
{
    return "pictavorn: convert: warning: Saved " + path + ": " + std::to_string(other) + " of " +
           std::to_string(cells) + " cells will show other colours (" + shared + ")\n";
}

class Convert : public testing::Test {
protected:
    testsupport::TempDir dir;
    std::ostringstream out, err;
    // Read when convert is called, so a test sets it beforehand. Without a --format option the
    // ending picks the kind of file, as "o.koa" and "o.dd" do.
    std::string outputName = "o.pgm";

    // Converts the camera picture with the options; the work image's planes, or empty ones.
    Planes convert(std::vector<std::string> options, int expectedStatus = 0, const char* picture = "camera.pgm")
    {
        const std::string path =
            picture[0] == '/' ? picture : testsupport::sourcePath(std::string("resources/samples/") + picture);
        std::vector<std::string> args = {path,
                                         dir.file(outputName), "--dump", dir.file("w.yuv")};
        args.insert(args.end(), options.begin(), options.end());
        ConvertOptions o;
        std::string error;
        EXPECT_TRUE(parseConvertArguments(args, o, error)) << error;
        QtPictureDecoder decoder;
        EXPECT_EQ(runConvert(o, out, err, &decoder), expectedStatus) << err.str();
        return readDump(dir.file("w.yuv"));
    }
};

TEST_F(Convert, ThePictureArrivesWholeWithoutOptions)
{
    const Planes p = convert({});
    ASSERT_EQ(p.width, 512);
    ASSERT_EQ(p.height, 512);
    const std::vector<uint8_t> pgm = testsupport::readFile(testsupport::sourcePath("resources/samples/camera.pgm"));
    // The pixels are the last 262144 bytes of the file, one byte each, so the length of the text
    // header need not be known.
    const size_t data = pgm.size() - 512 * 512;
    EXPECT_TRUE(std::equal(p.y.begin(), p.y.end(), pgm.begin() + std::ptrdiff_t(data)));
    EXPECT_EQ(out.str(), "");   // quiet unless asked
    EXPECT_EQ(err.str(), "");
}

// The luma filter reaches the import: Y = trunc(grey * scale + bias), then the clamps.
TEST_F(Convert, LumaFilterReachesTheImport)
{
    // The unfiltered run supplies the input values for the formula. Its planes are copies, so the
    // second run may write over the dump.
    const Planes plain = convert({});
    const Planes p = convert({"--luma-scale", "0.5", "--luma-bias", "10", "--luma-min", "30", "--luma-max", "100"});
    ASSERT_EQ(p.y.size(), plain.y.size());
    // A step of 101 does not divide the row length of 512, so the samples move across the columns
    // from row to row instead of staying in one.
    for (size_t i = 0; i < p.y.size(); i += 101) {
        // The cast cuts the fraction off before the limits are applied. Grey 100 gives 60, and
        // grey 201 gives 110.5, then 110, then 100. Grey 30 gives 25, which is under the minimum
        // and becomes 0, not 30.
        int y = int(plain.y[i] * 0.5 + 10);
        y = y < 30 ? 0 : y > 100 ? 100 : y;
        ASSERT_EQ(p.y[i], y) << i;
    }
}

TEST_F(Convert, CropAndSizeReachTheImport)
{
    // The first two numbers belong to one axis and the last two to the other: 8 + 16 and 0 + 24
    // both take away 24 pixels, leaving 488 x 488.
    const Planes cropped = convert({"--crop", "8,16,0,24"});
    EXPECT_EQ(cropped.width, 512 - 24);
    EXPECT_EQ(cropped.height, 512 - 24);
    // The size counts cells, so 40 x 25 cells of 4 x 8 pixels make 160 x 200.
    const Planes sized = convert({"--cell", "4x8", "--size", "40x25"});
    EXPECT_EQ(sized.width, 160);
    EXPECT_EQ(sized.height, 200);
}

TEST_F(Convert, ReportPrintsTheErrorInfoText)
{
    convert({"--report"});
    // rfind with position 0 can only match at the very start, so this asks whether the report
    // begins with the text.
    EXPECT_EQ(out.str().rfind("Source average:\n", 0), 0u) << out.str();
    // Without options the work image equals the source. The error is zero, and the ratio is
    // therefore infinite in all three planes.
    EXPECT_NE(out.str().find("\nPSNR:\n  Y = inf\n  U = inf\n  V = inf\n"), std::string::npos) << out.str();
}

TEST_F(Convert, ColourLimitingChangesTheWorkImage)
{
    const Planes plain = convert({"--cell", "4x8", "--size", "40x25"});
    const Planes limited = convert({"--cell", "4x8", "--size", "40x25", "--chip", "VIC-II", "--colours", "2"});
    // With equal sizes established, the difference checked next must come from the pixel values
    // and not from a different length.
    ASSERT_EQ(limited.y.size(), plain.y.size());
    EXPECT_NE(limited.y, plain.y);
}

// U and V of zero mean a neutral grey whatever Y is. Empty planes pass too, so a failed run is
// reported by the status check in convert and not by this.
bool colourless(const Planes& p)
{
    return std::all_of(p.u.begin(), p.u.end(), [](uint8_t b) { return b == 0; }) &&
           std::all_of(p.v.begin(), p.v.end(), [](uint8_t b) { return b == 0; });
}

TEST_F(Convert, GreyAndChromaScaleZeroTakeTheColourAway)
{
    // The plain run shows first that this picture has colour at this size; otherwise the two
    // checks for no colour would prove nothing.
    const Planes colour = convert({"--size", "40x25"}, 0, "hubble.jpg");
    ASSERT_EQ(colour.width, 320);
    EXPECT_FALSE(colourless(colour));
    EXPECT_TRUE(colourless(convert({"--size", "40x25", "--grey"}, 0, "hubble.jpg")));
    EXPECT_TRUE(colourless(convert({"--size", "40x25", "--chroma-scale", "0"}, 0, "hubble.jpg")));
}

// The chip named is the chip Color limits to: every pixel of the result is one of its colours,
// and a chip with other colours (VIC-II's greys are not VDC's) would show.
TEST_F(Convert, ColoursComeFromTheChipNamed)
{
    // No cell size is given, and the 16 cells across come out as 128 pixels, so the default cell
    // is 8 pixels wide.
    const Planes p = convert({"--chip", "VDC", "--colours", "2", "--size", "16x12"}, 0, "horse.png");
    ASSERT_EQ(p.width, 128);
    int count = 0;
    const ChipColor* vdc = ChipPalettes::factoryColours(VideoChip::VDC, count);
    ASSERT_EQ(count, 16);
    std::set<int> used;
    for (size_t i = 0; i < p.y.size(); ++i) {
        int found = -1;
        // The search stops at the first palette entry that matches in all three planes exactly,
        // with no tolerance. found stays -1 when no entry does.
        for (int k = 0; k < count && found < 0; ++k)
            if (vdc[k].y == p.y[i] && vdc[k].u == int8_t(p.u[i]) && vdc[k].v == int8_t(p.v[i]))
                found = k;
        ASSERT_GE(found, 0) << "pixel " << i << " is no VDC colour: " << int(p.y[i]) << ' ' << int(int8_t(p.u[i]))
                            << ' ' << int(int8_t(p.v[i]));
        used.insert(found);
    }
    // The limit of two colours holds for each cell, not for the picture, so three or more show
    // that the cells chose their pairs separately.
    EXPECT_GE(used.size(), 3u);
}

// With three colours per cell every colour of a cell has its own bit pair, so the Koala file
// shows the work image exactly.
TEST_F(Convert, AKoalaFileShowsTheWorkImage)
{
    outputName = "o.koa";
    const Planes p = convert({"--chip", "VIC-II", "--cell", "4x8", "--colours", "3", "--size", "40x25"}, 0,
                             "horse.png");
    ASSERT_EQ(p.width, 160);
    ASSERT_EQ(p.height, 200);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.koa"));
    ASSERT_EQ(bytes.size(), 2u + 10001u);
    EXPECT_EQ(bytes[0], 0x00);   // the address Koala files conventionally load at, $6000
    EXPECT_EQ(bytes[1], 0x60);
    const auto parts = splitVic2(bytes, SaveType::Koala, true);
    ASSERT_TRUE(parts);
    const auto screen = decodeVic2(*parts, true);
    ASSERT_TRUE(screen);
    expectScreenShows(*screen, VideoChip::VIC2, p, 0);
}

// Two colours per cell: every bit of Graphic 8 names its cell's colour, so the file shows the
// work image exactly, centred on the 80-column screen.
TEST_F(Convert, AGraphic8FileShowsTheWorkImage)
{
    outputName = "o.bin";
    const Planes p = convert({"--format", "vdc-graphic8", "--chip", "VDC", "--colours", "2", "--size", "40x25"});
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.bin"));
    ASSERT_EQ(bytes.size(), 2u + 16u + 16000u + 384u + 2000u);   // the layout's address and the header
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x40);
    const VdcGrid grid{40, 25, 8, 8};
    const auto parts = splitVdc(bytes, SaveType::Graphic8, true, true, grid);
    ASSERT_TRUE(parts);
    const auto screen = decodeVdc(*parts, vdcScreenOf(SaveType::Graphic8, grid));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 640);
    expectScreenShows(*screen, VideoChip::VDC, p, 160);   // 20 cells from the left
}

// One word is enough: the format brings its chip, cells, size, colours and address, and the file
// shows the work image as it is (Koala through its shared background).
TEST_F(Convert, OneWordKoalaAndDoodleShowTheWorkImage)
{
    struct Case {
        const char* name;
        SaveType saveType;
        bool multicolour;
        size_t size;
        uint8_t addressHigh;
        int width;
    };
    for (const Case& c : {Case{"o.koa", SaveType::Koala, true, 2 + 10001, 0x60, 160},
                          Case{"o.dd", SaveType::Doodle, false, 2 + 9216, 0x5C, 320}}) {
        outputName = c.name;
        err.str("");
        const Planes p = convert({}, 0, "hubble.jpg");
        ASSERT_EQ(p.width, c.width) << c.name;
        ASSERT_EQ(p.height, 200) << c.name;
        const std::vector<uint8_t> bytes = testsupport::readFile(dir.file(c.name));
        ASSERT_EQ(bytes.size(), c.size) << c.name;
        EXPECT_EQ(bytes[0], 0x00) << c.name;
        EXPECT_EQ(bytes[1], c.addressHigh) << c.name;
        const auto parts = splitVic2(bytes, c.saveType, true);
        ASSERT_TRUE(parts) << c.name;
        const auto screen = decodeVic2(*parts, c.multicolour);
        ASSERT_TRUE(screen) << c.name;
        expectScreenShows(*screen, VideoChip::VIC2, p, 0);
        EXPECT_EQ(err.str(), "") << c.name;   // nothing to warn of
    }
}

// A disc keeps its shape on the screen of a one-word Koala: cut at the top and bottom to fill the
// screen by default, letterboxed with --fit pad, an ellipse only when stretched. Koala pixels
// show twice as wide as high.
TEST_F(Convert, APictureKeepsItsShapeOnTheScreen)
{
    const std::string disc = dir.file("disc.ppm");
    testsupport::writeFile(disc, testpictures::ppm(400, 400, [](int x, int y) {
        const int dx = x - 200, dy = y - 200;
        return dx * dx + dy * dy < 180 * 180 ? testpictures::Rgb{255, 255, 255} : testpictures::Rgb{0, 0, 0};
    }));
    struct Case {
        const char* fit;
        double shape;    // the disc's width / height as the screen shows it; 0: cut, measured otherwise
        int blackLeft;   // pixel columns at the left that are black throughout
    };
    for (const Case& c : {Case{"crop", 0, 0}, Case{"pad", 1.0, 7 * 4}, Case{"stretch", 1.6, 0}}) {
        SCOPED_TRACE(c.fit);
        outputName = "o.koa";
        const Planes p = convert({"--fit", c.fit}, 0, disc.c_str());
        ASSERT_EQ(p.width, 160);
        ASSERT_EQ(p.height, 200);
        int left = p.width, right = -1, top = p.height, bottom = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.y[size_t(y * p.width + x)] > 64) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        const int shownWidth = 2 * (right - left + 1);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < c.blackLeft; ++x)
                ASSERT_LE(p.y[size_t(y * p.width + x)], 8) << x << ',' << y;
        if (c.shape > 0) {
            EXPECT_NEAR(double(shownWidth) / (bottom - top + 1), c.shape, 0.06 * c.shape)
                << left << ".." << right << " x " << top << ".." << bottom;
            continue;
        }
        // Cut: 400 x 250 of the picture fill 320 x 200, one scale both ways. The disc of 360
        // spans 288 across; the top row, 125 above its centre, is a chord of 2 sqrt(180^2 - 125^2).
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bottom, p.height - 1);
        EXPECT_NEAR(shownWidth, 288, 8);
        int chordLeft = p.width, chordRight = -1;
        for (int x = 0; x < p.width; ++x)
            if (p.y[size_t(x)] > 64)
                chordLeft = std::min(chordLeft, x), chordRight = std::max(chordRight, x);
        EXPECT_NEAR(2 * (chordRight - chordLeft + 1), 0.8 * 2 * std::sqrt(180.0 * 180 - 125 * 125), 12);
    }
}

// A runnable program, by its name or by --prg: its sections, read back where its viewer shows
// them from, show the work image; a C128 layout, a part alone or a --border without a program
// are refused before any work.
TEST_F(Convert, RunnableProgramsShowTheWorkImage)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        ViewerKind viewer;
        bool multicolour;
        int width;
        uint8_t border;   // the value the viewer writes to $D020; 0xFF: the picture's background
    };
    for (const Case& c : {Case{"photo.prg", {}, ViewerKind::MulticolourBitmap, true, 160, 0xFF},
                          Case{"photo.prg", {"--format", "doodle"}, ViewerKind::HiresBitmap, false, 320, 0xFF},
                          Case{"photo.bin", {"--format", "doodle", "--prg", "--border", "7"}, ViewerKind::HiresBitmap,
                               false, 320, 7},
                          Case{"photo.koa", {"--prg", "--border", "0"}, ViewerKind::MulticolourBitmap, true, 160, 0}}) {
        SCOPED_TRACE(c.name);
        outputName = c.name;
        err.str("");
        const Planes p = convert(c.options, 0, "hubble.jpg");
        ASSERT_EQ(p.width, c.width);
        const std::vector<uint8_t> bytes = testsupport::readFile(dir.file(c.name));
        ASSERT_EQ(bytes.size(), 14145u);
        const auto program = readVic2Program(bytes);
        ASSERT_TRUE(program);
        EXPECT_EQ(program->viewer, c.viewer);
        // The border is the picture's background unless asked.
        EXPECT_EQ(program->border, c.border != 0xFF ? c.border : uint8_t(program->parts.background));
        const auto screen = decodeVic2(program->parts, c.multicolour);
        ASSERT_TRUE(screen);
        expectScreenShows(*screen, VideoChip::VIC2, p, 0);
        EXPECT_EQ(err.str(), "");
    }
    for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"a.jpg", "a.prg", "--format", "graphic24"}, "no runnable program: graphic24 needs a C128 to be shown"},
             {{"a.jpg", "a.bin", "--format", "vdc-graphic8", "--prg"}, "no runnable program: vdc-graphic8 needs a C128"},
             {{"a.jpg", "a.prg", "--format", "vic-bitmap"}, "no runnable program: vic-bitmap is no whole picture"},
             {{"a.jpg", "a.koa", "--border", "3"}, "--border needs a runnable program"},
             {{"a.jpg", "a.prg", "--border", "16"}, "--border: \"16\" is not a colour 0..15"}}) {
        ConvertOptions o;
        std::string error;
        EXPECT_FALSE(parseConvertArguments(args, o, error)) << message;
        EXPECT_EQ(error.find(message), 0u) << error;
    }
}

// The C64's characters from a character set: the program shows what the layout's own file shows.
TEST_F(Convert, ACharacterProgramShowsWhatItsLayoutShows)
{
    const std::vector<std::string> options = {"--format", "vic-chars", "--clusters", "64", "--size", "20x12"};
    outputName = "o.bin";
    std::vector<std::string> raw = options;
    raw.insert(raw.end(), {"--load-address", "none"});
    convert(raw, 0, "horse.png");
    outputName = "o.prg";
    convert(options, 0, "horse.png");
    const std::vector<uint8_t> file = testsupport::readFile(dir.file("o.bin"));
    ASSERT_EQ(file.size(), 2048u + 1024u + 1000u + 2u);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.prg"));
    const auto program = readVic2Program(bytes);   // its parts point into bytes
    ASSERT_TRUE(program);
    EXPECT_EQ(program->viewer, ViewerKind::HiresCharacters);
    const auto shown = decodeVic2(program->parts, false);
    const auto own = decodeVic2(*splitVic2(file, SaveType::Vic2Characters, false), false);
    ASSERT_TRUE(shown && own);
    EXPECT_EQ(shown->colours, own->colours);
}

// A picture hires characters show exactly: white on black, each cell a pixel checkerboard, full
// or empty.
std::string writeCheckerboard(const testsupport::TempDir& dir)
{
    QImage image(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int kind = (x / 8 + y / 8) % 3;
            const bool lit = kind == 0 ? (x + y) % 2 == 0 : kind == 1;
            image.setPixel(x, y, lit ? 0xFFFFFF : 0x000000);
        }
    const std::string path = dir.file("checkerboard.png");
    EXPECT_TRUE(image.save(QString::fromStdString(path)));
    return path;
}

// After Make, the character layouts show the picture the font rebuilds: a picture within what
// hires characters allow comes back exactly, its glyphs the cells' patterns.
TEST_F(Convert, CharacterLayoutsShowThePictureTheFontRebuilds)
{
    const std::string picture = writeCheckerboard(dir);
    // Stretched: the checkerboard's pixels stay the screen's, whatever the layout's pixel shape.
    const std::vector<std::string> make = {"--size", "40x25", "--clusters", "8", "--load-address", "none",
                                           "--fit", "stretch"};
    struct Case {
        const char* format;
        VideoChip chip;
    };
    for (const Case c : {Case{"vic-chars", VideoChip::VIC2}, Case{"graphic24", VideoChip::VIC2},
                         Case{"vdc-graphic79", VideoChip::VDC}}) {
        SCOPED_TRACE(c.format);
        outputName = "o.bin";
        err.str("");
        std::vector<std::string> options = {"--format", c.format};
        options.insert(options.end(), make.begin(), make.end());
        const Planes p = convert(options, 0, picture.c_str());
        ASSERT_EQ(p.width, 320);
        EXPECT_EQ(err.str(), "");
        const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.bin"));
        const uint8_t* glyphs = nullptr;
        int other = -1;
        if (c.chip == VideoChip::VDC) {
            const VdcGrid grid{40, 25, 8, 8};
            const auto parts = splitVdc(bytes, SaveType::Graphic79, false, false, grid);
            ASSERT_TRUE(parts);
            const auto screen = decodeVdc(*parts, vdcScreenOf(SaveType::Graphic79, grid));
            ASSERT_TRUE(screen);
            other = cellsShownOtherwise(*screen, c.chip, p, 8, 8, 20, 0);
            glyphs = parts->fonts;
        } else {
            const auto parts = splitVic2(bytes, layoutByFormatName(c.format)->type, false);
            ASSERT_TRUE(parts);
            const auto screen = decodeVic2(*parts, false);
            ASSERT_TRUE(screen);
            other = cellsShownOtherwise(*screen, c.chip, p, 8, 8, 0, 0);
            glyphs = parts->font;
        }
        EXPECT_EQ(other, 0);
        // The glyphs hold the cells' patterns, set where the picture is not the background.
        std::set<uint8_t> rows;
        for (int g = 0; g < 8; ++g)
            for (int y = 0; y < 8; ++y)
                rows.insert(glyphs[g * (c.chip == VideoChip::VDC ? 16 : 8) + y]);
        EXPECT_TRUE(rows.count(0x55) || rows.count(0xAA));
        EXPECT_TRUE(rows.count(0xFF));
        EXPECT_FALSE(rows.count(0x01));
    }
}

// The preview shows the picture as the screen does: a multicolour pixel twice as wide, a VDC
// pixel twice as tall, each the colour of its stored pixel; "stored" keeps one picture pixel per
// stored pixel.
TEST_F(Convert, ThePreviewHasTheShapeTheScreenShows)
{
    struct Case {
        const char* output;
        std::vector<std::string> options;
        int width, height;   // the preview's
        int across, down;    // picture pixels per stored pixel
    };
    const Case cases[] = {
        {"o.koa", {}, 320, 200, 2, 1},
        {"o.dd", {}, 320, 200, 1, 1},
        {"o.vdc", {"--format", "vdc-graphic8", "--size", "10x5"}, 80, 80, 1, 2},
        {"o.ppm", {"--size", "5x5", "--out-pixel", "3"}, 120, 40, 3, 1},
    };
    for (const Case& c : cases) {
        outputName = c.output;
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--preview", dir.file("stored.png"), "--preview-geometry", "stored"});
        const Planes p = convert(options);
        options = c.options;
        options.insert(options.end(), {"--preview", dir.file("look.png")});
        convert(options);
        const QImage stored(QString::fromStdString(dir.file("stored.png")));
        const QImage look(QString::fromStdString(dir.file("look.png")));
        ASSERT_EQ(stored.width(), p.width) << c.output;
        ASSERT_EQ(stored.height(), p.height) << c.output;
        ASSERT_EQ(look.width(), c.width) << c.output;
        ASSERT_EQ(look.height(), c.height) << c.output;
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += look.pixel(x, y) != stored.pixel(x / c.across, y / c.down);
        EXPECT_EQ(wrong, 0) << c.output;
    }
}

// Without a shared background the cells' own first colours are lost: the file is written, and
// a warning says how many cells show other colours.
TEST_F(Convert, AKoalaWithoutASharedBackgroundWarnsOfTheCellsShownOtherwise)
{
    outputName = "o.koa";
    const Planes p = convert({"--background", "none"}, 0, "hubble.jpg");
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.koa"));
    const auto parts = splitVic2(bytes, SaveType::Koala, true);
    ASSERT_TRUE(parts);
    const auto screen = decodeVic2(*parts, true);
    ASSERT_TRUE(screen);
    const int other = cellsShownOtherwise(*screen, VideoChip::VIC2, p, 4, 8, 0, 0);
    ASSERT_GT(other, 0);
    EXPECT_EQ(err.str(), otherCellsWarning(dir.file("o.koa"), other, 1000));
}

// The line-by-line files name what their rows and characters share when cells show otherwise:
// the count is the one the quality report finds in the file.
TEST_F(Convert, TheLineByLineFilesWarnOfWhatTheirCellsShare)
{
    const std::string bug = ", the FLI bug's three columns";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string shared;
    };
    const Case cases[] = {
        {"o.bml", {"--mode", "standard"}, "one background a raster line, one colour RAM colour a character" + bug},
        {"o.fli", {"--background", "6"}, "a black background, one colour RAM colour a character" + bug},
        {"o.afl", {"--mode", "standard"}, "two colours a pixel row of a character" + bug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outputName = c.name;
        out.str("");
        err.str("");
        std::vector<std::string> options = c.options;
        options.push_back("--report");
        convert(options, 0, "hubble.jpg");
        const std::string report = out.str();
        const size_t at = report.find("Cells shown in other colours: ");
        ASSERT_NE(at, std::string::npos) << report;
        const int other = std::stoi(report.substr(at + 30));
        ASSERT_GT(other, 0);
        EXPECT_EQ(err.str(), otherCellsWarning(dir.file(c.name), other, 8000, c.shared));
    }
}

// Graphic 6 has one pair of colours for the screen: Color searches the screen's pair, so the
// file shows every cell as the work image does. Graphic 7/9 has one background: the cells with
// colours of their own are counted, cell by cell against the work image.
TEST_F(Convert, OneWordVdcScreensCountTheCellsTheyShowOtherwise)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        SaveType saveType;
        int cols, rows;
        bool shownAsIs;
    };
    for (const Case& c : {Case{"graphic6", {"--format", "vdc-graphic6"}, SaveType::Graphic6, 80, 25, true},
                          Case{"graphic6 of the best quality", {"--format", "vdc-graphic6", "--quality", "best"},
                               SaveType::Graphic6, 80, 25, true},
                          Case{"graphic79", {"--format", "vdc-graphic79", "--size", "40x25", "--clusters", "32"},
                               SaveType::Graphic79, 40, 25, false}}) {
        outputName = "o.bin";
        err.str("");
        const Planes p = convert(c.options);
        ASSERT_EQ(p.width, c.cols * 8) << c.name;
        const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.bin"));
        const VdcGrid grid{c.cols, c.rows, 8, 8};
        const auto parts = splitVdc(bytes, c.saveType, true, vdc::hasHeader(c.saveType), grid);
        ASSERT_TRUE(parts) << c.name;
        const auto screen = decodeVdc(*parts, vdcScreenOf(c.saveType, grid));
        ASSERT_TRUE(screen) << c.name;
        const int other = cellsShownOtherwise(*screen, VideoChip::VDC, p, 8, 8, 40 - c.cols / 2, 0);
        if (c.shownAsIs) {
            EXPECT_EQ(other, 0) << c.name;
            EXPECT_EQ(err.str(), "") << c.name;
            // Still a picture: both colours of the pair are drawn.
            EXPECT_NE(std::count(p.y.begin(), p.y.end(), p.y.front()), std::ptrdiff_t(p.y.size())) << c.name;
            continue;
        }
        ASSERT_GT(other, 0) << c.name;   // a photograph has more than one background
        EXPECT_EQ(err.str(), otherCellsWarning(dir.file("o.bin"), other, c.cols * c.rows)) << c.name;
    }
}

// Matrix only and Fonts only, written by runs of the same road, are the sections of Graphic 7/9:
// the matrix of its picture cells and its glyphs.
TEST_F(Convert, VdcMatrixAndFontsAloneAreTheSectionsOfGraphic79)
{
    std::map<SaveType, std::vector<uint8_t>> files;
    Planes p;
    for (const char* format : {"vdc-graphic79", "vdc-matrix", "vdc-fonts"}) {
        outputName = std::string(format) + ".bin";
        const Planes work =
            convert({"--format", format, "--size", "40x25", "--clusters", "32", "--load-address", "none"});
        if (!p.y.empty()) {
            ASSERT_EQ(work.y, p.y) << format << ": the road gave another picture";
        }
        p = work;
        files[layoutByFormatName(format)->type] = testsupport::readFile(dir.file(outputName));
    }
    const VdcGrid grid{40, 25, 8, 8};
    const auto whole = splitVdc(files[SaveType::Graphic79], SaveType::Graphic79, false, false, grid);
    ASSERT_TRUE(whole);
    ASSERT_EQ(files[SaveType::VdcMatrix].size(), 1000u);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 40; ++c)
            ASSERT_EQ(files[SaveType::VdcMatrix][size_t(r * 40 + c)], whole->matrix[r * 80 + 20 + c]) << c << ',' << r;
    const std::vector<uint8_t>& fonts = files[SaveType::VdcFonts];
    ASSERT_EQ(fonts.size(), whole->glyphs * 16);
    EXPECT_TRUE(std::equal(fonts.begin(), fonts.end(), whole->fonts));
    // Both parts together with the picture's attributes show what Graphic 7/9 shows.
    std::vector<uint8_t> attributes(1000);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 40; ++c)
            attributes[size_t(r * 40 + c)] = whole->attributes[r * 80 + 20 + c];
    VdcParts parts = *splitVdc(fonts, SaveType::VdcFonts, false, false, grid);
    parts.matrix = files[SaveType::VdcMatrix].data();
    parts.attributes = attributes.data();
    parts.background = whole->matrixTail[0];
    const auto alone = decodeVdc(parts, grid);
    const auto screen = decodeVdc(*whole, vdcScreenOf(SaveType::Graphic79, grid));
    ASSERT_TRUE(alone && screen);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(alone->at(x, y), screen->at(20 * 8 + x, y)) << x << ',' << y;
}

TEST_F(Convert, TheVdcHeaderIsTheOneAskedFor)
{
    outputName = "o.bin";
    const std::vector<std::string> attributes = {"--format", "vdc-attributes", "--chip", "VDC", "--colours", "2",
                                                 "--size", "10x5", "--load-address", "none"};
    // Both runs start from a copy of the common options, so the header setting of the first does
    // not reach the second.
    std::vector<std::string> options = attributes;
    options.insert(options.end(), {"--vdc-header", "off"});
    convert(options);
    // One attribute byte for each of the 10 x 5 cells, with neither address nor header in front.
    EXPECT_EQ(testsupport::readFile(dir.file("o.bin")).size(), 50u);
    options = attributes;
    options.insert(options.end(), {"--vdc-header", "on"});
    convert(options);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.bin"));
    ASSERT_EQ(bytes.size(), 16u + 50u);
    const vdc::Header header = vdc::readHeader(bytes.data());
    EXPECT_EQ(header.content, vdc::HeaderAttributes);
    // The header gives the size in pixels, not cells: 10 * 8 by 5 * 8. The attributes follow the
    // 16 header bytes directly, and the bitmap offset is 0 as this file has no bitmap.
    EXPECT_EQ(header.width, 80);
    EXPECT_EQ(header.height, 40);
    EXPECT_EQ(header.attributesOffset, 16);
    EXPECT_EQ(header.bitmapOffset, 0);
}

TEST_F(Convert, LoadAddressesAreTheOnesAskedFor)
{
    outputName = "o.koa";
    // The picture is far smaller than the screen, yet the file keeps its full size of 10001 bytes,
    // plus two when an address is written.
    const std::vector<std::string> koala = {"--chip", "VIC-II", "--cell", "4x8", "--colours", "4", "--size", "10x5"};
    std::vector<std::string> options = koala;
    options.insert(options.end(), {"--load-address", "none"});
    convert(options);
    EXPECT_EQ(testsupport::readFile(dir.file("o.koa")).size(), 10001u);
    options = koala;
    options.insert(options.end(), {"--load-address", "$C000"});
    convert(options);
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file("o.koa"));
    ASSERT_EQ(bytes.size(), 10003u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xC0);
}

// A character set of at most N characters: the output is rebuilt from the font, so every cell is
// one of the font's blocks, and there are at most N different ones.
TEST_F(Convert, ClustersRebuildThePictureFromAFontOfAtMostNCharacters)
{
    for (const char* mode : {"make", "fast"}) {
        std::vector<std::string> options = {"--size", "40x25", "--clusters", "24", "--font-dither", "off", "--dump-font",
                                            dir.file("font.yuv")};
        if (std::string(mode) == "fast")
            options.push_back("--fast");
        const Planes work = convert(options);
        const Planes font = readDump(dir.file("font.yuv"));
        ASSERT_EQ(work.width, 320) << mode;
        ASSERT_EQ(font.width, work.width);
        ASSERT_EQ(font.height, work.height);
        // Joins the 64 bytes of each plane of one cell into a string of 192 bytes, so that a set
        // can tell equal cells from different ones. Cells count row by row, 40 to a row: cell 41
        // starts at pixel 8,8.
        auto block = [](const Planes& p, int cell) {
            std::string b;
            const int x0 = (cell % 40) * 8, y0 = (cell / 40) * 8;
            for (const std::vector<uint8_t>* plane : {&p.y, &p.u, &p.v})
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i)
                        b += char((*plane)[size_t((y0 + j) * p.width + x0 + i)]);
            return b;
        };
        std::set<std::string> characters, cells;
        // The font dump is as large as the work image, and its first 24 cells hold the characters.
        for (int k = 0; k < 24; ++k)
            characters.insert(block(font, k));
        for (int c = 0; c < 1000; ++c)
            cells.insert(block(work, c));
        EXPECT_LE(cells.size(), 24u) << mode;
        // The lower bound keeps a nearly flat picture, which would meet the limit easily, from
        // passing.
        EXPECT_GE(cells.size(), 8u) << mode;
        for (const std::string& cell : cells)
            EXPECT_TRUE(characters.count(cell)) << mode << ": a cell that is no character of the font";
    }
}

// The high and best font qualities refine what Make built: a rebuilt picture nearer the
// original, best at least as near as high.
TEST_F(Convert, TheBestFontQualityComesCloserToThePicture)
{
    auto psnrY = [this](const char* quality) {
        out.str("");
        convert({"--size", "40x25", "--clusters", "32", "--font-dither", "off", "--font-quality", quality, "--report"});
        const std::string report = out.str();
        const size_t at = report.find("PSNR:\n  Y = ");
        EXPECT_NE(at, std::string::npos) << report;
        return at == std::string::npos ? 0.0 : std::atof(report.c_str() + at + 12);
    };
    const double standard = psnrY("standard");
    const double high = psnrY("high");
    const double best = psnrY("best");
    EXPECT_GT(standard, 15.0);
    EXPECT_GT(high, standard + 0.2);
    EXPECT_GT(best, standard + 0.2);
    EXPECT_GE(best, high);
}

TEST_F(Convert, ViewOnlySettingsNeverFailTheConversion)
{
    // Out Pixel values that make a view far too flat or too narrow, and a 2048 x 3 output.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--out-pixel", "255"}, std::vector<std::string>{"--out-pixel", "1e-300"},
          std::vector<std::string>{"--cell", "1x1", "--size", "2048x3"}}) {
        // options[1] is the value that tells the cases apart: 255, 1e-300 or 1x1. It is shown with
        // any failure in this pass.
        SCOPED_TRACE(options[1]);
        err.str("");
        const Planes p = convert(options);
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(err.str(), "");
    }
}

TEST_F(Convert, APictureOfFewerThanThreeCellsSaysSo)
{
    struct Case {
        int width, height;
        const char* cell;
        const char* message;
    };
    // Only whole cells count. 19 x 13 pixels hold 2 x 1 cells of 8 x 8, and 40 x 20 pixels hold 2
    // x 1 cells of 16 x 16, both one short of three.
    for (const Case& c : {Case{19, 13, "8x8", "The picture gives fewer than 3 cells of 8 \u00d7 8 pixels."},
                          Case{1, 1, "8x8", "The picture gives fewer than 3 cells of 8 \u00d7 8 pixels."},
                          Case{40, 20, "16x16", "The picture gives fewer than 3 cells of 16 \u00d7 16 pixels."}}) {
        SCOPED_TRACE(c.message);
        const std::string in = dir.file("small.pgm");
        testsupport::writeFile(in, testpictures::pgm(c.width, c.height, [](int x, int y) { return uint8_t(x + y); }));
        ConvertOptions o;
        std::string error;
        ASSERT_TRUE(parseConvertArguments({in, dir.file("o.ppm"), "--cell", c.cell}, o, error)) << error;
        // Streams of this pass alone, so the exact comparison below does not meet the messages of
        // earlier cases.
        std::ostringstream out2, err2;
        EXPECT_EQ(runConvert(o, out2, err2, nullptr), 1);
        EXPECT_EQ(err2.str(), "pictavorn: convert: " + in + ": " + c.message + "\n");
    }
}

TEST_F(Convert, AnUnwritableOutputIsExitOne)
{
    ConvertOptions o;
    std::string error;
    ASSERT_TRUE(parseConvertArguments({testsupport::sourcePath("resources/samples/camera.pgm"),
                                       dir.file("no/such/folder/o.ppm")},
                                      o, error));
    // The folders in the path do not exist, so opening the output fails with ENOENT, and the
    // conversion ends with status 1.
    EXPECT_EQ(runConvert(o, out, err, nullptr), 1);
    // One line that names the file with the system's reason.
    EXPECT_EQ(err.str(), "pictavorn: convert: " + dir.file("no/such/folder/o.ppm") + ": " + std::strerror(ENOENT) + "\n");
}

// A palette of sixteen greys loaded into the VDC: Color can only pick those greys, and the
// palette saved afterwards holds them.
TEST_F(Convert, ALoadedPaletteIsTheOneColorUsesAndSaves)
{
    std::string vpl;
    for (int k = 0; k < 16; ++k) {
        char line[32];
        // Steps of 17 spread sixteen greys evenly from 0 to 255, each written as a doubled hex
        // digit: k = 10 gives 170, or aa. A line is 10 characters long and fits the buffer.
        std::snprintf(line, sizeof line, "%02x %02x %02x\r\n", k * 17, k * 17, k * 17);
        vpl += line;
    }
    testsupport::writeFile(dir.file("grey.vpl"), vpl);
    const Planes p = convert({"--chip", "VDC", "--colours", "2", "--size", "16x12", "--palette", dir.file("grey.vpl"),
                              "--save-palette", dir.file("saved.vpl")},
                             0, "horse.png");
    ASSERT_EQ(p.width, 128);
    std::set<int> lumas;
    for (size_t i = 0; i < p.y.size(); ++i) {
        ASSERT_EQ(p.u[i], 0) << "pixel " << i;
        ASSERT_EQ(p.v[i], 0) << "pixel " << i;
        lumas.insert(p.y[i]);
    }
    EXPECT_GE(lumas.size(), 3u);

    ChipPalettes palettes;
    // Loads the chip's own colours as a start, and the saved file is read over them. coloursSet
    // being 16 shows that none of the loaded ones is left in the values checked below.
    ASSERT_TRUE(palettes.load(VideoChip::VDC));
    const std::vector<uint8_t> saved = testsupport::readFile(dir.file("saved.vpl"));
    const VplReadResult back = readVicePalette(std::string(saved.begin(), saved.end()),
                                               buildColorMatrix(kItu601Yr, kItu601Yb), palettes[VideoChip::VDC]);
    EXPECT_TRUE(back.problems.empty());
    EXPECT_EQ(back.coloursSet, 16);
    for (int k = 0; k < 16; ++k) {
        const ChipColor& c = palettes[VideoChip::VDC].colours[k];
        // Y may be off by one because the colour goes through RGB and back with rounding. A grey
        // has no such slack in U and V, which must be exactly 0.
        EXPECT_NEAR(c.y, k * 17, 1) << k;
        EXPECT_EQ(c.u, 0) << k;
        EXPECT_EQ(c.v, 0) << k;
    }
}

TEST_F(Convert, AMalformedPaletteIsExitOneWithTheReadersWords)
{
    struct Case {
        const char* file;
        const char* message;
    };
    // The first two files start with a good line, so one bad line is enough to refuse the whole
    // file. zz is no hex number, and 100 is hex for 256, one more than a byte holds.
    const Case cases[] = {
        {"00 00 00\r\nzz 10 10\r\n", "Error reading line: zz 10 10"},
        {"00 00 00\r\n100 10 10\r\n", "Invalid color quantity: 256"},
        {"# nothing but a comment\r\n", "no colour lines"},
    };
    for (const Case& c : cases) {
        testsupport::writeFile(dir.file("bad.vpl"), std::string(c.file));
        err.str("");
        ConvertOptions o;
        std::string error;
        ASSERT_TRUE(parseConvertArguments({testsupport::sourcePath("resources/samples/camera.pgm"), dir.file("o.ppm"),
                                           "--chip", "VDC", "--palette", dir.file("bad.vpl")},
                                          o, error));
        EXPECT_EQ(runConvert(o, out, err, nullptr), 1) << c.file;
        EXPECT_EQ(err.str(), "pictavorn: convert: --palette: " + dir.file("bad.vpl") + ": " + c.message + "\n");
    }
    // A file that is not there takes the same route as a malformed one, with the system's reason
    // in place of the reader's.
    ConvertOptions o;
    std::string error;
    ASSERT_TRUE(parseConvertArguments({testsupport::sourcePath("resources/samples/camera.pgm"), dir.file("o.ppm"),
                                       "--palette", dir.file("missing.vpl")},
                                      o, error));
    err.str("");
    EXPECT_EQ(runConvert(o, out, err, nullptr), 1);
    EXPECT_EQ(err.str(), "pictavorn: convert: --palette: " + dir.file("missing.vpl") + ": " + std::strerror(ENOENT) + "\n");
}

// The report after a Koala file: the blurred PSNR of what the file shows, and its count of cells
// shown in other colours, which the file read back here confirms (horse.png, 40 x 25 cells, so
// the file's background is colour[0] of the first cell).
TEST_F(Convert, TheReportCountsTheCellsAKoalaFileShowsOtherwise)
{
    outputName = "o.koa";
    for (const char* background : {"none", "auto"}) {
        out.str("");
        const Planes p = convert({"--chip", "VIC-II", "--cell", "4x8", "--out-pixel", "2", "--size", "40x25",
                                  "--colours", "4", "--background", background, "--report"},
                                 0, "horse.png");
        ASSERT_EQ(p.width, 160);
        const std::string report = out.str();
        const size_t at = report.find("Cells shown in other colours: ");
        ASSERT_NE(at, std::string::npos) << report;
        const int reported = std::atoi(report.c_str() + at + 30);
        EXPECT_NE(report.find("Blurred PSNR (RGB):\n  sigma 1.0 = "), std::string::npos) << report;

        const std::vector<uint8_t> file = testsupport::readFile(dir.file("o.koa"));
        const auto parts = splitVic2(file, SaveType::Koala, file.size() == 10003);
        ASSERT_TRUE(parts);
        const auto screen = decodeVic2(*parts, true);
        ASSERT_TRUE(screen);
        ChipPalettes palettes;
        ASSERT_TRUE(palettes.load(VideoChip::VIC2));
        CYuvImage shown;
        ASSERT_TRUE(vic2ScreenToImage(*screen, palettes[VideoChip::VIC2], shown));
        int off = 0;
        for (int cell = 0; cell < 1000; ++cell) {
            bool differs = false;
            for (int y = cell / 40 * 8; y < cell / 40 * 8 + 8; ++y)
                for (int x = cell % 40 * 4; x < cell % 40 * 4 + 4; ++x) {
                    const size_t i = size_t(y) * 160 + size_t(x);
                    const int d = shown.index(x, y);
                    differs = differs || shown.yPlane[d] != p.y[i] || shown.uPlane[d] != int8_t(p.u[i]) ||
                              shown.vPlane[d] != int8_t(p.v[i]);
                }
            off += differs ? 1 : 0;
        }
        EXPECT_EQ(reported, off) << background;
        if (std::string(background) == "none") {
            EXPECT_GT(off, 0);
        } else {
            EXPECT_EQ(off, 0);
        }
    }
}

// The two measures follow the report's other lines; the isolated pixels are those of the file
// as read back here, at its stored 160 x 200.
TEST_F(Convert, TheReportEndsWithTheLumaSsimAndTheIsolatedPixelsOfTheFile)
{
    outputName = "o.koa";
    convert({"--size", "40x25", "--report"}, 0, "hubble.jpg");
    const std::string report = out.str();
    const size_t cells = report.find("Cells shown in other colours: ");
    const size_t ssim = report.find("\nSSIM of the luma: ");
    const size_t isolated = report.find("\nIsolated pixels: ");
    ASSERT_NE(cells, std::string::npos) << report;
    ASSERT_NE(ssim, std::string::npos) << report;
    ASSERT_NE(isolated, std::string::npos) << report;
    EXPECT_LT(cells, ssim);
    EXPECT_LT(ssim, isolated);
    EXPECT_EQ(report.find('\n', isolated + 1), report.size() - 1) << "the last line";
    const double ssimValue = std::atof(report.c_str() + ssim + 19);
    EXPECT_GT(ssimValue, 0.2);
    EXPECT_LT(ssimValue, 1.0);

    const std::vector<uint8_t> file = testsupport::readFile(dir.file("o.koa"));
    const auto parts = splitVic2(file, SaveType::Koala, file.size() == 10003);
    ASSERT_TRUE(parts);
    const auto screen = decodeVic2(*parts, true);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 160);
    // The file's colour numbers are what the screen tells apart.
    auto colourAt = [&](int x, int y) { return int(screen->at(x, y)); };
    int alone = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 160; ++x) {
            const int c = colourAt(x, y);
            alone += (x == 0 || colourAt(x - 1, y) != c) && (x == 159 || colourAt(x + 1, y) != c) &&
                     (y == 0 || colourAt(x, y - 1) != c) && (y == 199 || colourAt(x, y + 1) != c);
        }
    EXPECT_GT(alone, 0);
    EXPECT_NEAR(std::atof(report.c_str() + isolated + 18), 100.0 * alone / 32000, 5e-7) << report;
}

// Best on the sample photographs, as Koala and Doodle files with the Colodore palette: the
// file shows the work image in every cell, and it scores well above Color (three colours a
// Koala cell, two a Doodle one) by the report's blurred PSNR.
TEST_F(Convert, BestScoresAboveColorOnThePhotographsWithLegalFiles)
{
    struct Format {
        const char* output;
        std::vector<std::string> layout;
        const char* colours;
        const char* bestColours;
    };
    // With three colours a Koala cell fits the file even without a shared background. Best may use
    // all four, which fits only if the cells share one, and the count of 0 below checks that.
    const Format formats[] = {{"o.koa", {"--cell", "4x8", "--out-pixel", "2"}, "3", "4"},
                              {"o.dd", {"--cell", "8x8", "--out-pixel", "1"}, "2", "2"}};
    // Reads the number behind a label in the report. A missing label gives NaN, which fails both
    // the equality and the greater-than check, so it cannot pass unnoticed.
    auto reported = [this](const char* line) {
        const std::string text = out.str();
        const size_t at = text.find(line);
        return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + std::strlen(line));
    };
    for (const char* picture : {"camera.pgm", "horse.png", "hubble.jpg"})
        for (const Format& f : formats) {
            outputName = f.output;
            // Index 0 holds the score of Color and index 1 that of Best, for the same picture,
            // palette and layout.
            double sigma1[2];
            for (int best = 0; best < 2; ++best) {
                std::vector<std::string> options = {"--chip", "VIC-II", "--palette", testsupport::sourcePath(
                                                        "resources/palettes/colodore.vpl"),
                                                    "--size", "40x25", "--report", "--colours",
                                                    best ? f.bestColours : f.colours};
                options.insert(options.end(), f.layout.begin(), f.layout.end());
                if (best) {
                    options.push_back("--quality");
                    options.push_back("best");
                }
                // Each run starts with an empty stream, so reported reads the figures of this run
                // only.
                out.str("");
                convert(options, 0, picture);
                sigma1[best] = reported("  sigma 1.0 = ");
                if (best) {
                    EXPECT_EQ(reported("Cells shown in other colours: "), 0) << picture << ' ' << f.output;
                }
            }
            // Best has to win by more than 1 dB for each picture and format, not just on average.
            EXPECT_GT(sigma1[1], sigma1[0] + 1.0) << picture << ' ' << f.output << ": Color " << sigma1[0]
                                                   << " dB, Best " << sigma1[1] << " dB";
        }
}

// A VDC Graphic 8 file is measured as its decoder shows it too, with its header or without.
TEST_F(Convert, TheReportReadsAVdcFileBack)
{
    outputName = "o.vdc";
    // The header moves the sections within the file, so the report has to allow for it when it
    // reads the file back. With two colours a cell, Graphic 8 can show every cell exactly, and the
    // count must be 0 in all four runs.
    for (const char* header : {"on", "off"})
        for (const char* quality : {"standard", "best"}) {
            out.str("");
            convert({"--format", "vdc-graphic8", "--chip", "VDC", "--size", "40x25", "--colours", "2", "--quality",
                     quality, "--vdc-header", header, "--report"},
                    0, "hubble.jpg");
            const std::string report = out.str();
            EXPECT_NE(report.find("Blurred PSNR (RGB):\n  sigma 1.0 = "), std::string::npos) << report;
            EXPECT_NE(report.find("Cells shown in other colours: 0\n"), std::string::npos)
                << header << ' ' << quality << '\n'
                << report;
        }
}

// Every file convert writes goes through a link to the file it names and leaves the link a link.
TEST_F(Convert, EveryWriterFollowsALinkToItsTarget)
{
    struct Case {
        const char* option;   // "" for the output itself
        const char* name;
    };
    const Case cases[] = {{"", "o.pgm"}, {"--dump", "w.yuv"}, {"--preview", "p.png"}, {"--save-palette", "s.vpl"}};
    for (const Case& c : cases) {
        testsupport::TempDir here;
        const std::string target = here.file(std::string("real-") + c.name);
        testsupport::writeFile(target, std::string("old"));
        const std::string link = here.file(c.name);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        std::vector<std::string> args = {testsupport::sourcePath("resources/samples/camera.pgm"),
                                         *c.option ? here.file("o.pgm") : link, "--size", "4x3"};
        if (*c.option) {
            args.push_back(c.option);
            args.push_back(link);
        }
        ConvertOptions o;
        std::string error;
        ASSERT_TRUE(parseConvertArguments(args, o, error)) << error;
        ASSERT_EQ(runConvert(o, out, err, nullptr), 0) << c.name << ": " << err.str();
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
        EXPECT_GT(testsupport::readFile(target).size(), 3u) << c.name << ": the link's target was written";
    }
}

// A full disc is reported in the system's words by the picture writer as by the others. Run as
// an ordinary user, so that a save gone wrong could never replace the device.
TEST_F(Convert, AFullDiscIsReportedInTheSystemsWords)
{
    const char* const options[] = {"--preview", "--dump"};
    for (const char* option : options) {
        testsupport::TempDir here;
        chmod(here.path().c_str(), 0777);
        const std::string full = here.file("full.png");
        ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
        // The picture beside the output: the repository may be closed to other users.
        testsupport::writeFile(here.file("camera.pgm"),
                               testsupport::readFile(testsupport::sourcePath("resources/samples/camera.pgm")));
        const testsupport::ChildResult r = testsupport::inChild([&] {
            ConvertOptions o;
            std::string error;
            if (!parseConvertArguments({here.file("camera.pgm"), here.file("o.pgm"),
                                        "--size", "4x3", option, full},
                                       o, error))
                return error;
            std::ostringstream quiet, problems;
            const int status = runConvert(o, quiet, problems, nullptr);
            return std::to_string(status) + " " + problems.str();
        });
        ASSERT_TRUE(r.exitedWell());
        EXPECT_EQ(r.text, std::string("1 pictavorn: convert: ") + option + ": " + full + ": No space left on device\n");
    }
}

} // namespace

namespace {

// --dither-mode: diffusion is the default file byte for byte, ordered and none write other
// legal files whose every cell shows as the work image.
TEST_F(Convert, TheDitherModesWriteLegalFilesAndDiffusionIsTheDefault)
{
    outputName = "o.koa";
    std::vector<std::vector<uint8_t>> files;
    for (const char* mode : {"", "diffusion", "ordered", "none"}) {
        out.str("");
        std::vector<std::string> options = {"--report"};
        if (*mode) {
            options.push_back("--dither-mode");
            options.push_back(mode);
        }
        convert(options, 0, "hubble.jpg");
        EXPECT_NE(out.str().find("Cells shown in other colours: 0\n"), std::string::npos) << mode << out.str();
        files.push_back(testsupport::readFile(dir.file(outputName)));
    }
    EXPECT_EQ(files[1], files[0]);
    EXPECT_NE(files[2], files[0]);
    EXPECT_NE(files[3], files[0]);
    EXPECT_NE(files[3], files[2]);
}

// A one-word convert to each file of line-by-line colours writes the whole screen at the
// format's address, and the file shows the work image pixel by pixel, the leftmost columns as
// --fli-bug asks.
TEST_F(Convert, TheLineByLineFilesShowTheWorkImageWithNoOtherOption)
{
    struct Case {
        const char* name;
        size_t length;
        int address;
        std::vector<std::string> options;
        bool blankLeft, blankRight;
    };
    const Case cases[] = {
        {"o.fli", 17218, 0x3C00, {}, true, false},
        {"o.bml", 17474, 0x3B00, {}, true, false},
        {"o.afl", 16194, 0x4000, {}, true, false},
        {"o.bml", 17474, 0x3B00, {"--quality", "best", "--fli-bug", "blank-both"}, true, true},
        {"o.fli", 17218, 0x3C00, {"--quality", "best", "--fli-bug", "use"}, false, false},
        {"o.afl", 16194, 0x4000, {"--quality", "best", "--fli-bug", "blank-both"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.options.empty() ? "" : " " + c.options[1] + " " + c.options[3]));
        outputName = c.name;
        const Planes p = convert(c.options, 0, "hubble.jpg");
        const bool hires = std::string(c.name) == "o.afl";
        ASSERT_EQ(p.width, hires ? 320 : 160);
        ASSERT_EQ(p.height, 200);
        const std::vector<uint8_t> bytes = testsupport::readFile(dir.file(c.name));
        ASSERT_EQ(bytes.size(), c.length);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, c.address);
        const std::optional<Vic2Screen> screen = readVic2File(bytes);
        ASSERT_TRUE(screen);
        expectScreenShows(*screen, VideoChip::VIC2, p, 0);
        // Blank columns hold one colour a line: the background (light grey in hires).
        const int columnW = hires ? 8 : 4;
        int blankLines = 0, blankRightLines = 0;
        for (int y = 0; y < 200; ++y) {
            std::set<int> left, right;
            for (int x = 0; x < 3 * columnW; ++x) {
                left.insert(screen->at(x, y));
                right.insert(screen->at(screen->width - 1 - x, y));
            }
            blankLines += left.size() == 1 && (!hires || *left.begin() == 15);
            blankRightLines += right.size() == 1;
        }
        EXPECT_EQ(blankLines == 200, c.blankLeft) << blankLines;
        if (c.blankRight) {
            EXPECT_EQ(blankRightLines, 200);
        }
    }
}

// Bands of colour the leftmost columns can show only as their lines' backgrounds: the one-word
// FLI Graph convert, by the standard Color, gives every band its own background, and the file
// shows the picture pixel by pixel.
TEST_F(Convert, FliGraphGivesEveryBandOfLinesItsOwnBackground)
{
    // Black, white, red, blue and green as the palette gives them.
    const QRgb bands[] = {0x000000, 0xFFFFFF, 0x813338, 0x2E2C9B, 0x56AC4D};
    const int colours[] = {0, 1, 2, 6, 5};
    const int bandLines = 200 / int(std::size(bands));
    QImage image(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, y, bands[y / bandLines]);
    const std::string picture = dir.file("bands.png");
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    outputName = "o.bml";
    convert({"--palette", testsupport::sourcePath("resources/palettes/colodore.vpl"), "--report"}, 0, picture.c_str());
    EXPECT_NE(out.str().find("Cells shown in other colours: 0\n"), std::string::npos) << out.str();
    const std::vector<uint8_t> bytes = testsupport::readFile(dir.file(outputName));
    ASSERT_EQ(bytes.size(), 17474u);
    const std::optional<Vic2Screen> screen = readVic2File(bytes);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 160);
    for (size_t band = 0; band < std::size(bands); ++band)
        for (int y = int(band) * bandLines; y < int(band + 1) * bandLines; ++y) {
            EXPECT_EQ(bytes[2 + size_t(y)] & 15, colours[band]) << "line " << y;
            // The blank columns show the band as the rest of its line does.
            for (int x = 0; x < screen->width; ++x)
                ASSERT_EQ(screen->at(x, y), colours[band]) << x << "," << y;
        }
}

} // namespace
