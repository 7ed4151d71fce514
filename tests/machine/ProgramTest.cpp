// The runnable programs proven on the model: each C64 layout with a viewer is converted to a
// .prg by the real program, loaded as LOAD would, started by its SYS and run for two frames;
// the screen the VIC-II shows must be the picture the program holds, pixel for pixel in chip
// colours (and for the bitmap layouts the picture of the plain file of the same conversion).
// Then space is pressed and released: the program must return to BASIC with the VIC-II, its
// bank, $01 and the interrupt vectors as they were at SYS, and all of colour RAM as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "machine/Programs.h"
#include "machine/model/C64.h"
#include "chips/TextScreen.h"
#include "output/D64Image.h"
#include "output/TextScreenFiles.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
#include "support/GlyphSets.h"
#include "support/PictureBytes.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using machine::C64;
using testsupport::TempDir;

struct ProgramCase {
    const char* what;
    const char* picture;               // in resources/samples, or "" for the made-up photo
    std::vector<std::string> options;  // after INPUT OUTPUT.prg
    const char* plainName;             // the plain file of the same conversion, or null
    int border;                        // the border asked for, -1 for the picture's background
    int minColours = 4;                // a picture of fewer colours proves little
};

// A small photo-like picture: smooth colour with detail, 200 x 160.
std::vector<std::uint8_t> madePhoto()
{
    return testpictures::bmp24(200, 160, [](int x, int y) {
        const int ripple = ((x * 7 + y * 3) % 23) * 4;
        return testpictures::Rgb{static_cast<std::uint8_t>(x + ripple / 2), static_cast<std::uint8_t>(y + 60),
                                 static_cast<std::uint8_t>(255 - x - ripple)};
    });
}

std::string inputPicture(const TempDir& dir, const ProgramCase& c)
{
    if (*c.picture)
        return testsupport::sourcePath(std::string("resources/samples/") + c.picture);
    const std::string path = dir.file("photo.bmp");
    testsupport::writeFile(path, madePhoto());
    return path;
}

testsupport::ProgramResult convert(const TempDir& dir, const std::string& input, const std::string& output,
                                   const std::vector<std::string>& options)
{
    std::vector<std::string> args = {"convert", input, output};
    args.insert(args.end(), options.begin(), options.end());
    return testsupport::runProgram(dir, "", args, "");
}

bool multicolourViewer(ViewerKind v)
{
    return v == ViewerKind::MulticolourBitmap || v == ViewerKind::MulticolourCharacters;
}

// Pixels that differ between the model's screen and a chip-colour screen (160 or 320 wide).
int differences(const C64& c64, const Vic2Screen& want, std::string& first)
{
    const int xScale = machine::kScreenWidth / want.width;
    int wrong = 0;
    for (int y = 0; y < machine::kScreenHeight; ++y)
        for (int x = 0; x < machine::kScreenWidth; ++x) {
            const int w = want.at(x / xScale, y), got = c64.vic().pixel(x, y);
            if (w != got && wrong++ == 0)
                first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
                        " not " + std::to_string(w);
        }
    return wrong;
}

// Loads and runs a program as a person would and checks what it shows and what it gives back;
// the picture it holds has at least minColours colours.
void runOnTheMachine(const std::vector<std::uint8_t>& prg, int minColours, int border)
{
    const auto contents = readVic2Program(prg);
    ASSERT_TRUE(contents) << "no program of ours";
    const auto want = decodeVic2(contents->parts, multicolourViewer(contents->viewer));
    ASSERT_TRUE(want);
    std::array<bool, 16> used{};
    for (std::uint8_t colour : want->colours)
        used[colour & 15] = true;
    EXPECT_GE(std::count(used.begin(), used.end(), true), minColours) << "colours in the picture";

    C64 c64;
    const machine::LoadedRange loaded = c64.loadPrg(prg);
    EXPECT_EQ(loaded.start, 0x0801);
    EXPECT_EQ(loaded.end, 0x0801u + prg.size() - 2);
    ASSERT_EQ(c64.basicSysAddress(), 2061);
    machinetest::changeBasicState(c64);
    ASSERT_TRUE(c64.runBasicSys());
    const machine::MachineState atSys = c64.state();
    const auto colourRamAtSys = machinetest::colourRamOf(c64);

    c64.runFrames(2);
    ASSERT_FALSE(c64.stopped()) << c64.stopReason();
    ASSERT_FALSE(c64.returned()) << "returned before a key";
    std::string first;
    EXPECT_EQ(differences(c64, *want, first), 0) << first;
    EXPECT_EQ(c64.vic().borderColour(), contents->border);
    if (border >= 0) {
        EXPECT_EQ(c64.vic().borderColour(), border);
    }

    c64.runFrames(5);
    EXPECT_FALSE(c64.returned()) << "returned with no key pressed";
    machinetest::expectReturnAfterSpace(c64, atSys, colourRamAtSys);
}

void proveProgram(const ProgramCase& c)
{
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string input = inputPicture(dir, c);
    const auto made = convert(dir, input, dir.file("picture.prg"), c.options);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::uint8_t> prg = testsupport::readFile(dir.file("picture.prg"));
    if (c.plainName) {
        std::vector<std::string> options;   // the same, less the program's own option
        for (std::size_t i = 0; i < c.options.size(); ++i) {
            if (c.options[i] == "--border")
                ++i;
            else
                options.push_back(c.options[i]);
        }
        const auto plain = convert(dir, input, dir.file(c.plainName), options);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const auto file = readVic2File(testsupport::readFile(dir.file(c.plainName)));
        const auto contents = readVic2Program(prg);
        ASSERT_TRUE(file && contents);
        const auto held = decodeVic2(contents->parts, multicolourViewer(contents->viewer));
        ASSERT_TRUE(held);
        EXPECT_EQ(file->colours, held->colours) << "the program holds another picture than the file";
    }
    runOnTheMachine(prg, c.minColours, c.border);
}

TEST(C64Programs, AConvertedPhotoShowsOnTheMachineAndGivesItBack)
{
    const ProgramCase cases[] = {
        {"koala, no option", "hubble.jpg", {}, "picture.koa", -1},
        {"koala, a border", "", {"--border", "5"}, "picture.koa", 5},
        {"koala, a picture smaller than the screen", "", {"--size", "30x18"}, "picture.koa", -1},
        {"koala, background 6 and so the border", "", {"--background", "6"}, "picture.koa", 6},
        {"doodle", "hubble.jpg", {"--format", "doodle"}, "picture.dd", -1},
        {"doodle, margins", "", {"--format", "doodle", "--size", "24x20", "--border", "2"}, "picture.dd", 2},
        {"hires characters, a font of 256", "hubble.jpg", {"--format", "vic-chars", "--clusters", "256", "--fast"},
         nullptr, -1, 2},
        {"hires characters, margins, a border", "",
         {"--format", "vic-chars", "--clusters", "64", "--size", "32x20", "--border", "9"}, nullptr, 9, 2},
    };
    for (const ProgramCase& c : cases)
        proveProgram(c);
}

// Glyphs carry their own colours: a photo shows in many colours.
TEST(C64Programs, ACharacterProgramShowsThePhotoInItsColours)
{
    proveProgram({"hires characters", "hubble.jpg", {"--format", "vic-chars", "--clusters", "256"}, nullptr, -1, 4});
    proveProgram({"multicolour characters", "hubble.jpg",
                  {"--format", "vic-chars", "--cell", "4x8", "--colours", "4", "--clusters", "128"}, nullptr, -1, 4});
}

// A dump's planes, "YUV8 W H" then Y, U and V: one value of each plane a pixel.
struct Planes {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 3> at(int x, int y) const
    {
        const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        return {bytes[i], bytes[n + i], bytes[2 * n + i]};
    }
};

Planes readPlanes(const std::string& path)
{
    const std::vector<std::uint8_t> b = testsupport::readFile(path);
    Planes p;
    const auto newline = std::find(b.begin(), b.end(), std::uint8_t('\n'));
    if (newline == b.end() ||
        std::sscanf(std::string(b.begin(), newline).c_str(), "YUV8 %d %d", &p.width, &p.height) != 2)
        return {};
    p.bytes.assign(newline + 1, b.end());
    if (p.bytes.size() != 3u * static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height))
        return {};
    return p;
}

// The machine's screen is the work image pixel for pixel: each chip colour one work colour and
// each work colour one chip colour, at least minColours of them.
void expectShowsTheWorkImage(const C64& c64, const Planes& work, int minColours)
{
    ASSERT_TRUE(work.width == 320 || work.width == 160);   // a multicolour pixel is two wide
    ASSERT_EQ(work.height, 200);
    const int xScale = 320 / work.width;
    std::array<std::optional<std::array<std::uint8_t, 3>>, 16> seen{};
    std::map<std::array<std::uint8_t, 3>, int> chipOf;
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int chip = c64.vic().pixel(x, y);
            const auto yuv = work.at(x / xScale, y);
            auto& colour = seen[static_cast<std::size_t>(chip & 15)];
            if (!colour)
                colour = yuv;
            const auto [it, fresh] = chipOf.emplace(yuv, chip);
            wrong += *colour != yuv || it->second != chip;
        }
    EXPECT_EQ(wrong, 0) << "pixels the machine shows in another colour than the work image";
    EXPECT_GE(static_cast<int>(chipOf.size()), minColours) << "colours in the picture";
}

// A photo as a text screen of glyphs the test draws, in each mode: the program shows on the
// machine the work image convert ends with, pixel for pixel (each chip colour one work colour and
// each work colour one chip colour), and the workspace and the screen file hold that screen.
TEST(C64Programs, APhotoAsATextScreenOfAFixedCharacterSetShowsAsTheWorkImage)
{
    TempDir dir;
    const std::string glyphs = dir.file("blocks.bin");
    testsupport::writeFile(glyphs, testglyphs::blockGlyphs());
    const std::string photo = testsupport::sourcePath("resources/samples/hubble.jpg");
    struct Case {
        const char* mode;
        int minColours;
    };
    for (const Case& c : {Case{"hires", 4}, Case{"multicolour", 4}, Case{"extended", 4}}) {
        SCOPED_TRACE(c.mode);
        const std::vector<std::string> options = {"--charset", glyphs, "--text-mode", c.mode};
        std::vector<std::string> withDump = options;
        withDump.insert(withDump.end(), {"--dump", dir.file("work.yuv")});
        const auto made = convert(dir, photo, dir.file("screen.prg"), withDump);
        ASSERT_EQ(made.status, 0) << made.err;
        for (const char* other : {"screen.petmate", "screen.scr"}) {
            const auto r = convert(dir, photo, dir.file(other), options);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        TextScreen screen;
        const std::vector<std::uint8_t> json = testsupport::readFile(dir.file("screen.petmate"));
        ASSERT_EQ(readPetmate(std::string(json.begin(), json.end()), screen), "");
        EXPECT_EQ(textModeName(screen.mode), std::string(c.mode));
        EXPECT_TRUE(screenAndColourRam(screen) == testsupport::readFile(dir.file("screen.scr")));
        const std::vector<std::uint8_t> prg = testsupport::readFile(dir.file("screen.prg"));
        EXPECT_TRUE(textScreenProgram(screen).bytes == prg) << "the program holds another screen";
        const Planes work = readPlanes(dir.file("work.yuv"));
        ASSERT_EQ(work.width, 320);
        ASSERT_EQ(work.height, 200);

        C64 c64;
        c64.loadPrg(prg);
        ASSERT_EQ(c64.basicSysAddress(), 2061);
        ASSERT_TRUE(c64.runBasicSys());
        const machine::MachineState atSys = c64.state();
        c64.runFrames(2);
        ASSERT_FALSE(c64.stopped()) << c64.stopReason();
        expectShowsTheWorkImage(c64, work, c.minColours);
        int wrongScreen = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                wrongScreen += textScreenPixel(screen, x, y) != c64.vic().pixel(x, y);
        EXPECT_EQ(wrongScreen, 0) << "pixels the machine shows otherwise than the workspace's screen";
        EXPECT_EQ(c64.vic().borderColour(), screen.border);

        c64.pressSpace();
        c64.runFrames(3);
        c64.releaseSpace();
        ASSERT_TRUE(c64.runUntilReturned(10));
        EXPECT_EQ(machine::describeDifferences(atSys, c64.state()), "");
    }
}

// After Make, the character program of a photo shows the work image convert ends with, every
// cell in its colours: the shared colours and each cell's colour are searched for the glyphs.
TEST(C64Programs, ACharacterProgramOfAPhotoShowsTheWorkImageExactly)
{
    TempDir dir;
    struct Case {
        const char* picture;
        std::vector<std::string> options;
    };
    const std::vector<std::string> multicolour = {"--cell", "4x8", "--colours", "4", "--clusters", "128"};
    for (const Case& c : {Case{"hubble.jpg", {"--clusters", "256"}}, Case{"camera.pgm", {"--clusters", "256"}},
                          Case{"hubble.jpg", multicolour}, Case{"horse.png", multicolour}}) {
        SCOPED_TRACE(std::string(c.picture) + " " + c.options[1]);
        std::vector<std::string> options = {"--format", "vic-chars", "--dump", dir.file("work.yuv")};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const auto made = convert(dir, testsupport::sourcePath(std::string("resources/samples/") + c.picture),
                                  dir.file("chars.prg"), options);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.err.find("other colours"), std::string::npos) << made.err;
        C64 c64;
        c64.loadPrg(testsupport::readFile(dir.file("chars.prg")));
        ASSERT_TRUE(c64.runBasicSys());
        c64.runFrames(2);
        ASSERT_FALSE(c64.stopped()) << c64.stopReason();
        expectShowsTheWorkImage(c64, readPlanes(dir.file("work.yuv")), 2);
    }
}

TEST(C64Programs, TheProgramsThatNeedAC128AreRefused)
{
    TempDir dir;
    testsupport::writeFile(dir.file("photo.bmp"), madePhoto());
    for (const char* format : {"graphic3", "graphic24"}) {
        const auto r = convert(dir, dir.file("photo.bmp"), dir.file("picture.prg"), {"--format", format});
        EXPECT_NE(r.status, 0) << format;
        EXPECT_NE(r.err.find("no runnable program"), std::string::npos) << r.err;
    }
}

TEST(C64Programs, EachProgramOfADiskImageShowsItsPictureAndReturns)
{
    TempDir dir;
    testsupport::writeFile(dir.file("photo.bmp"), madePhoto());
    const std::string hubble = testsupport::sourcePath("resources/samples/hubble.jpg");
    const auto made = testsupport::runProgram(
        dir, "", {"convert", dir.file("photo.bmp"), hubble, "-o", dir.file("pictures.d64")}, "");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::uint8_t> image = testsupport::readFile(dir.file("pictures.d64"));
    const auto listing = readD64(image);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->entries.size(), 2u);
    for (const DiskEntry& entry : listing->entries) {
        SCOPED_TRACE(entry.name);
        const auto prg = extractD64(image, entry);
        ASSERT_TRUE(prg);
        runOnTheMachine(*prg, 4, -1);
    }
}

} // namespace
