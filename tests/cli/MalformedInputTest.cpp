// Malformed files given to the real program: each one ends it with its own message and exit
// status, and a failed convert leaves nothing behind in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/PictureBytes.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// How the file reaches the program: as the picture of convert, as its --palette, as a script of
// run.
enum class Road { Picture, Palette, Script };

struct Malformed {
    std::string name;
    Road road;
    std::optional<Bytes> file;   // nothing: the file is not there
    int status;
    // The end of the line on standard error after "pictavorn: convert: NAME: " (a picture),
    // "pictavorn: convert: --palette: NAME: " (a palette) or "pictavorn: NAME:" (a script).
    // Empty: nothing at all on standard error.
    std::string message;
    std::vector<std::string> options = {};   // more arguments after the road's own
    std::string lead = {};                   // when set, comes before message instead of the road's
    std::string limit = {};                  // shell words run before the program (ulimit)
};

// Test names say which input; the bytes would say nothing.
void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes zeros(size_t n) { return Bytes(n, 0); }

Bytes cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

// ---- BMP: a good 32 x 32 file with one field changed ----

Bytes goodBmp() { return testpictures::bmp24(32, 32, testpictures::solid({200, 100, 50})); }

Bytes bmpWith16(size_t at, uint16_t value)
{
    Bytes b = goodBmp();
    testpictures::put16(b, at, value);
    return b;
}

Bytes bmpWith32(size_t at, uint32_t value)
{
    Bytes b = goodBmp();
    testpictures::put32(b, at, value);
    return b;
}

Bytes bmpSized(int32_t width, int32_t height)
{
    Bytes b = goodBmp();
    testpictures::put32(b, 18, uint32_t(width));
    testpictures::put32(b, 22, uint32_t(height));
    return b;
}

// ---- PGM and PPM ----

Bytes netpbm(const std::string& header, size_t dataBytes) { return text(header) + zeros(dataBytes); }

// ---- PNG: chunks with their check sums ----

uint32_t crc32(const Bytes& b, size_t from)
{
    uint32_t c = 0xffffffffu;
    for (size_t i = from; i < b.size(); ++i) {
        c ^= b[i];
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

void putBig32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

Bytes pngChunk(const char* type, const Bytes& data)
{
    Bytes c;
    putBig32(c, uint32_t(data.size()));
    Bytes body = text(type) + data;
    putBig32(body, crc32(body, 0));
    return c + body;
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Bytes pngHeader(uint32_t width, uint32_t height, uint8_t depth = 8)
{
    Bytes d;
    putBig32(d, width);
    putBig32(d, height);
    d.insert(d.end(), {depth, 2, 0, 0, 0});   // RGB, deflate, no filter choice, not interlaced
    return pngChunk("IHDR", d);
}

// Rows of an RGB picture, each with its filter byte, as one stored deflate block.
Bytes storedRows(int width, int height)
{
    const uint16_t n = uint16_t(height * (1 + 3 * width));
    Bytes z = {0x78, 0x01, 0x01, uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)};
    z.resize(z.size() + n, 0);
    // Adler-32 of n zero bytes: the first sum stays 1, the second grows by 1 each byte.
    const uint32_t adler = uint32_t(n % 65521) << 16 | 1;
    putBig32(z, adler);
    return z;
}

Bytes png(uint32_t width, uint32_t height, std::optional<Bytes> rows, uint8_t depth = 8)
{
    Bytes b = kPngSignature + pngHeader(width, height, depth);
    if (rows)
        b = b + pngChunk("IDAT", *rows);
    return b + pngChunk("IEND", {});
}

Bytes pngBadCheckSum()
{
    Bytes b = png(8, 8, storedRows(8, 8));
    b[8 + 8 + 13 + 3] ^= 1;   // the last byte of the header chunk's check sum
    return b;
}

// ---- ICNS: a table of contents that claims an entry of 2 GiB, then a small PNG entry ----

void putName(Bytes& b, const char* name) { b.insert(b.end(), name, name + 4); }

Bytes icnsClaimingGigabytes()
{
    const Bytes entry = png(8, 8, storedRows(8, 8));
    Bytes body;
    putName(body, "TOC ");
    putBig32(body, 16);
    putName(body, "icp4");
    putBig32(body, 0x7ffffff0);
    putName(body, "icp4");
    putBig32(body, uint32_t(8 + entry.size()));
    body = body + entry;
    Bytes b;
    putName(b, "icns");
    putBig32(b, uint32_t(8 + body.size()));
    return b + body;
}

// ---- JPEG: markers without the data they announce ----

Bytes jpegFrame(uint16_t width, uint16_t height, bool end)
{
    Bytes b = {0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
               uint8_t(width), 1, 1, 0x11, 0};
    if (end)
        b.insert(b.end(), {0xff, 0xd9});
    return b;
}

// ---- GIF: a screen of one colour table, then what follows ----

Bytes gif(uint16_t width, uint16_t height, const Bytes& rest)
{
    Bytes b = text("GIF89a");
    b.insert(b.end(), {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0x80, 0, 0,
                       0, 0, 0, 0xff, 0xff, 0xff});
    return b + rest;
}

const Bytes kImage32 = {0x2c, 0, 0, 0, 0, 32, 0, 32, 0, 0};   // an image block of 32 x 32 at 0, 0

// ---- VIC-II files: the sizes the program writes, with colours no picture has ----

Bytes koala(uint8_t colourRam, uint8_t background)
{
    return Bytes{0x00, 0x60} + zeros(8000 + 1000) + Bytes(1000, colourRam) + Bytes{background};
}

const char* const kHeader = "Error reading file header.  Operating system may not support this format.";
const char* const kRead = "Error reading file.  Usually hardware / permission issue.\nMay be a corrupt file or "
                          "non-standard format.";
const char* const kDecompress = "Operating system can not decompress to 24-bit color.";
const char* const kTooLarge = "Not enough memory (image too large)";
const char* const kNotVic2 = "The file has the size of a VIC-II picture, but its colours cannot be one.";

std::vector<Malformed> pictures()
{
    const Road p = Road::Picture;
    return {
        {"EmptyFile", p, Bytes{}, 1, kHeader},
        {"NoSuchFile", p, std::nullopt, 1, "No such file or directory"},
        {"Garbage", p, Bytes(700, 0x5a), 1, kHeader},
        {"BmpCutInItsHeader", p, text("BM") + zeros(10), 1, kHeader},
        {"BmpOs2Header", p, bmpWith32(14, 12), 1, kHeader},
        {"BmpFourBits", p, bmpWith16(28, 4), 1, kHeader},
        {"BmpThreePlanes", p, bmpWith16(26, 3), 1, kHeader},
        {"BmpZeroWidth", p, bmpSized(0, 32), 1, kHeader},
        {"BmpZeroHeight", p, bmpSized(32, 0), 1, kHeader},
        {"BmpNegativeWidth", p, bmpSized(-32, 32), 1, kHeader},
        {"BmpLowestHeight", p, bmpSized(32, INT32_MIN), 1, kHeader},
        {"BmpHugeSides", p, bmpSized(100000, 100000), 1, kTooLarge},
        {"BmpRowsCut", p, cut(goodBmp(), 54 + 1000), 1, kRead},
        {"BmpRowsPastTheEnd", p, bmpWith32(10, 100000), 1, kRead},
        {"PgmSixteenBits", p, netpbm("P5\n32 32\n65535\n", 2048), 1, kHeader},
        {"PgmZeroMaximum", p, netpbm("P5\n32 32\n0\n", 1024), 1, kHeader},
        {"PgmZeroWidth", p, netpbm("P5\n0 32\n255\n", 1024), 1, kHeader},
        {"PgmNegativeWidth", p, netpbm("P5\n-32 32\n255\n", 1024), 1, kHeader},
        {"PgmWidthPast32Bits", p, netpbm("P5\n99999999999 32\n255\n", 1024), 1, kHeader},
        {"PgmMagicOnly", p, text("P5\n"), 1, kHeader},
        {"PgmRowsCut", p, netpbm("P5\n32 32\n255\n", 100), 1, kRead},
        {"PpmRowsCut", p, netpbm("P6\n32 32\n255\n", 100), 1, kRead},
        {"PpmNoDataAfterHeader", p, text("P6\n32 32\n255"), 1, kHeader},
        {"PpmCommentNeverEnds", p, text("P6\n# no line end"), 1, kHeader},
        {"PpmAsText", p, text("P3\n2 2\n255\n0 0 0 0 0 0 0 0 0 0 0 0\n"), 1, kHeader},
        {"GifMagicOnly", p, text("GIF89a"), 1, kHeader},
        {"GifHugeScreenNoImage", p, gif(65535, 65535, {0x3b}), 1, kHeader},
        {"GifImageDataCut", p, gif(32, 32, kImage32 + Bytes{0x02}), 1, kDecompress},
        {"GifBadCodes", p, gif(32, 32, kImage32 + Bytes{0x02, 0x05, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0x3b}), 1,
         kDecompress},
        {"PngSignatureOnly", p, kPngSignature, 1, kHeader},
        {"PngZeroWidth", p, png(0, 8, storedRows(1, 8)), 1, kHeader},
        {"PngBadCheckSum", p, pngBadCheckSum(), 1, kHeader},
        {"PngBadBitDepth", p, png(8, 8, storedRows(8, 8), 7), 1, kHeader},
        {"PngHugeSidesNoData", p, png(100000, 100000, std::nullopt), 1, kHeader},
        {"PngDataCut", p, png(32, 32, cut(storedRows(32, 32), 40)), 1, kDecompress},
        // Qt's reader asks for what the entry claims: with too little address space that fails,
        // and the file is no picture the program can read.
        {"IcnsEntryClaimingGigabytesInLittleMemory", p, icnsClaimingGigabytes(), 1, kHeader, {}, {},
         "ulimit -v 1500000; "},
        {"JpegStartOnly", p, Bytes{0xff, 0xd8}, 1, kHeader},
        {"JpegZeroHeight", p, jpegFrame(8, 0, true), 1, kHeader},
        {"JpegNoScan", p, jpegFrame(32, 32, false), 1, kHeader},
        {"JpegHugeSidesNoScan", p, jpegFrame(65000, 65000, true), 1, kHeader},
        {"KoalaColourRamPastANibble", p, koala(0x20, 0), 1, kNotVic2},
        {"KoalaBackgroundPastANibble", p, cut(koala(0, 0x30), 10003), 1, kNotVic2},
        {"Graphic3AllOnes", p, Bytes(10048, 0xff), 1, kNotVic2},
        {"DoodleTailPastANibble", p, Bytes{0x00, 0x5c} + Bytes(9024, 0xa5), 1, kNotVic2},
        {"KoalaOneByteShort", p, zeros(10000), 1, kHeader},
        // Sides whose product no 64-bit number holds are refused before they are multiplied.
        {"CellPast32Bits", Road::Picture, goodBmp(), 2,
         "4294967296x4294967296 is out of range (W, H at least 1, W*H at most 256)  (see pictavorn --help)",
         {"--cell", "4294967296x4294967296"}, "pictavorn: convert: --cell: "},
    };
}

std::vector<Malformed> palettes()
{
    const Road v = Road::Palette;
    return {
        {"PaletteQuantityPastAByte", v, text("# c\r\n100 20 30 1\r\n"), 1, "Invalid color quantity: 256"},
        {"PaletteNegativeQuantity", v, text("-1 0 0\r\n"), 1, "Invalid color quantity: -1"},
        {"PaletteFieldNotHex", v, text("zz 10 10\r\n"), 1, "Error reading line: zz 10 10"},
        {"PaletteTwoFields", v, text("10 20\r\n"), 1, "Error reading line: "},
        {"PaletteLineTooLong", v, text("#" + std::string(900, 'x') + "\r\n00 00 00\r\n"), 1, "Input Line Too Long"},
        {"PaletteEmpty", v, Bytes{}, 1, "no colour lines"},
        {"PaletteCommentsOnly", v, text("# only\r\n\r\n# comments\r\n"), 1, "no colour lines"},
        {"PaletteNoSuchFile", v, std::nullopt, 1, "No such file or directory"},
    };
}

std::vector<Malformed> scripts()
{
    const Road s = Road::Script;
    return {
        {"ScriptUnknownVerb", s, text("frobnicate\n"), 2, "1: unknown verb \"frobnicate\""},
        {"ScriptQuoteNeverCloses", s, text("set File \"a.bmp\n"), 2, "1: missing closing \""},
        {"ScriptUnknownControl", s, text("set \"No Such Box\" 4\n"), 2, "1: unknown control \"No Such Box\""},
        {"ScriptUnknownItem", s, text("choose \"Filter (work)\" \"Nothing Like It\"\n"), 2,
         "1: no item \"Nothing Like It\" in \"Filter (work)\""},
        {"ScriptPressNothing", s, text("press\n"), 2, "1: too few words: press CONTROL"},
        {"ScriptTickNeitherOnNorOff", s, text("tick \"and Dither\" maybe\n"), 2, "1: tick takes on or off, not \"maybe\""},
        {"ScriptClickNotANumber", s, text("click work x 4\n"), 2, "1: click work takes two whole numbers, not \"x\" \"4\""},
        {"ScriptUnknownAnswer", s, text("answer perhaps\n"), 2, "1: answer takes yes, no, ok or cancel, not \"perhaps\""},
        {"ScriptDialogWithoutLine", s, text("dialog \"Save VIC-II...\"\n"), 2, "1: too few words: dialog CAPTION LINE"},
        {"ScriptExportNoView", s, text("export-view nowhere a.png\n"), 2, "1: export-view takes source or work, not \"nowhere\""},
        {"ScriptFaultOnItsSecondLine", s, text("print \"Quick Info\"\npress \"Nowhere\"\n"), 2, "2: unknown control \"Nowhere\""},
        {"ScriptImportsAMissingPicture", s, text("set File \"/nonexistent/x.bmp\"\npress \"Import\"\n"), 1,
         "2: press Import: [Error] /nonexistent/x.bmp: No such file or directory"},
        // A byte order mark before the first verb is skipped.
        {"ScriptByteOrderMark", Road::Script, Bytes{0xef, 0xbb, 0xbf} + text("print \"Cell X\"\n"), 0, ""},
    };
}

class MalformedInput : public testing::TestWithParam<Malformed> {
protected:
    testsupport::TempDir dir;

    // The names in the folder, sorted.
    std::vector<std::string> folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(MalformedInput, EndsWithItsMessageAndStatus)
{
    const Malformed& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers reserve more address space than any such limit leaves.
    if (!c.limit.empty())
        GTEST_SKIP() << "an address-space limit under the sanitizers";
#endif
    const std::string input = dir.file(c.road == Road::Script ? "script.txt" : c.road == Road::Palette ? "in.vpl" : "in");
    if (c.file)
        testsupport::writeFile(input, *c.file);
    const std::string picture = dir.file("picture.ppm");
    const std::string output = dir.file("out.ppm");

    std::vector<std::string> args;
    std::string lead;
    switch (c.road) {
    case Road::Picture:
        args = {"convert", input, output};
        lead = "pictavorn: convert: " + input + ": ";
        break;
    case Road::Palette:
        testsupport::writeFile(picture, testpictures::ppm(32, 32, testpictures::solid({10, 120, 240})));
        args = {"convert", picture, output, "--palette", input};
        lead = "pictavorn: convert: --palette: " + input + ": ";
        break;
    case Road::Script:
        args = {"run", input};
        lead = "pictavorn: " + input + ":";
        break;
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    if (!c.lead.empty())
        lead = c.lead;
    const std::vector<std::string> before = folder();

    const testsupport::ProgramResult r = testsupport::runProgram(dir, c.limit, args, std::string());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.message.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find(lead + c.message + "\n"), std::string::npos) << r.err;
    }
    // Nothing is written when the input is refused: no output, no temporary beside it.
    std::vector<std::string> after = folder();
    std::erase_if(after, [](const std::string& n) { return n == "stdout.txt" || n == "stderr.txt"; });
    if (c.status != 0) {
        EXPECT_EQ(after, before);
    }
}

std::string caseName(const testing::TestParamInfo<Malformed>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Pictures, MalformedInput, testing::ValuesIn(pictures()), caseName);
INSTANTIATE_TEST_SUITE_P(Palettes, MalformedInput, testing::ValuesIn(palettes()), caseName);
INSTANTIATE_TEST_SUITE_P(Scripts, MalformedInput, testing::ValuesIn(scripts()), caseName);

} // namespace
