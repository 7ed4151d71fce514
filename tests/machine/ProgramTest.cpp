// The runnable programs proven on the model: each C64 layout with a viewer is converted to a
// .prg by the real program, loaded as LOAD would, started by its SYS and run for two frames;
// the screen the VIC-II shows must be the picture the program holds, pixel for pixel in chip
// colours (and for the bitmap layouts the picture of the plain file of the same conversion).
// Then space is pressed and released: the program must return to BASIC with the VIC-II, its
// bank, $01 and the interrupt vectors as they were at SYS, and all of colour RAM as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "machine/Programs.h"
#include "machine/model/C64.h"
#include "output/D64Image.h"
#include "output/Vic2Decoder.h"
#include "output/Vic2Program.h"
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
