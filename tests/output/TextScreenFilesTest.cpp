// The files of a text screen: the character set files read, the Petmate workspace written as
// Petmate reads it (checked by another JSON reader) and read back, every malformed workspace
// refused with a reason, and the program's sections where its viewer shows them from.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "output/TextScreenFiles.h"
#include "support/GlyphSets.h"

namespace {

TextScreen sampleScreen(TextMode mode, int cols, int rows)
{
    TextScreen s;
    s.mode = mode;
    s.cols = cols;
    s.rows = rows;
    const std::vector<uint8_t> glyphs = testglyphs::blockGlyphs();
    std::copy(glyphs.begin(), glyphs.end(), s.glyphs.bytes.begin());
    s.glyphs.name = "blocks \"8x8\".bin";
    s.shared = {6, 11, 12, 5};
    s.border = 14;
    for (int k = 0; k < s.cells(); ++k) {
        s.codes.push_back(uint8_t(k * 37 % 256));
        s.colours.push_back(uint8_t(k * 5 % 16));
    }
    return s;
}

TEST(TextScreenFiles, ACharacterSetIsReadFromEachOfItsFiles)
{
    std::vector<uint8_t> rom(4096);
    for (size_t i = 0; i < rom.size(); ++i)
        rom[i] = uint8_t(i * 7 + i / 2048);
    const std::vector<uint8_t> set(rom.begin(), rom.begin() + 2048);
    std::vector<uint8_t> loaded = {0x00, 0x30};
    loaded.insert(loaded.end(), set.begin(), set.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        CharsetHalf half;
        size_t from;   // where the glyphs start in rom; npos for a refusal
    };
    const Case cases[] = {
        {"2048 bytes", set, CharsetHalf::None, 0},
        {"a load address in front", loaded, CharsetHalf::None, 0},
        {"the ROM's upper half", rom, CharsetHalf::Upper, 0},
        {"the ROM's lower half", rom, CharsetHalf::Lower, 2048},
        {"a ROM with no half", rom, CharsetHalf::None, std::string::npos},
        {"a half of no ROM", set, CharsetHalf::Lower, std::string::npos},
        {"too short", std::vector<uint8_t>(2047), CharsetHalf::None, std::string::npos},
        {"empty", {}, CharsetHalf::None, std::string::npos},
        {"between", std::vector<uint8_t>(3000), CharsetHalf::Upper, std::string::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphSet glyphs;
        const std::string why = readCharset(c.bytes, c.half, glyphs);
        if (c.from == std::string::npos) {
            EXPECT_NE(why, "");
            continue;
        }
        ASSERT_EQ(why, "");
        EXPECT_TRUE(std::equal(glyphs.bytes.begin(), glyphs.bytes.end(), rom.begin() + std::ptrdiff_t(c.from)));
    }
}

TEST(TextScreenFiles, AWorkspaceHoldsWhatPetmateReadsAndComesBackWhole)
{
    for (const TextMode mode : {TextMode::Hires, TextMode::Multicolour, TextMode::ExtendedBackground}) {
        for (const auto& [cols, rows] : {std::pair{40, 25}, std::pair{3, 2}}) {
            SCOPED_TRACE(std::string(textModeName(mode)) + " " + std::to_string(cols));
            const TextScreen s = sampleScreen(mode, cols, rows);
            const std::string text = petmateDocument(s);

            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
            const QJsonObject root = doc.object();
            EXPECT_EQ(root["version"].toInt(), 2);
            EXPECT_EQ(root["screens"].toArray(), QJsonArray({0}));
            const QJsonObject fb = root["framebufs"].toArray()[0].toObject();
            EXPECT_EQ(fb["width"].toInt(), cols);
            EXPECT_EQ(fb["height"].toInt(), rows);
            EXPECT_EQ(fb["backgroundColor"].toInt(), 6);
            EXPECT_EQ(fb["borderColor"].toInt(), 14);
            const QJsonObject font = root["customFonts"].toObject()[fb["charset"].toString()].toObject();
            EXPECT_EQ(font["name"].toString().toStdString(), s.glyphs.name);
            const QJsonArray bits = font["font"].toObject()["bits"].toArray();
            ASSERT_EQ(bits.size(), 2048);
            for (int i = 0; i < 2048; ++i)
                ASSERT_EQ(bits[i].toInt(), s.glyphs.bytes[size_t(i)]);
            EXPECT_EQ(font["font"].toObject()["charOrder"].toArray().size(), 256);
            const QJsonArray cells = fb["framebuf"].toArray();
            ASSERT_EQ(cells.size(), rows);
            for (int r = 0; r < rows; ++r) {
                const QJsonArray row = cells[r].toArray();
                ASSERT_EQ(row.size(), cols);
                for (int c = 0; c < cols; ++c) {
                    const size_t k = size_t(r * cols + c);
                    ASSERT_EQ(row[c].toObject()["code"].toInt(), s.codes[k]);
                    ASSERT_EQ(row[c].toObject()["color"].toInt(), s.colours[k]);
                }
            }

            TextScreen back;
            ASSERT_EQ(readPetmate(text, back), "");
            EXPECT_EQ(back.mode, mode);
            EXPECT_EQ(back.cols, cols);
            EXPECT_EQ(back.rows, rows);
            EXPECT_EQ(back.codes, s.codes);
            EXPECT_EQ(back.colours, s.colours);
            EXPECT_EQ(back.shared, s.shared);
            EXPECT_EQ(back.border, s.border);
            EXPECT_EQ(back.glyphs.bytes, s.glyphs.bytes);
            EXPECT_EQ(back.glyphs.name, s.glyphs.name);
        }
    }
}

TEST(TextScreenFiles, AMalformedWorkspaceIsRefusedWithAReason)
{
    const std::string good = petmateDocument(sampleScreen(TextMode::Hires, 2, 1));
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "",
        "{",
        "[]",
        "{\"framebufs\": []}",
        std::string(100000, '['),
        "{\"a\": \"unterminated",
        "{\"a\": 1e999}",
        good + "x",
        good.substr(0, good.size() / 2),
        replaced("\"width\": 2", "\"width\": 3"),
        replaced("\"height\": 1", "\"height\": 0"),
        replaced("\"width\": 2", "\"width\": 1.5"),
        replaced("\"backgroundColor\": 6", "\"backgroundColor\": 16"),
        replaced("\"borderColor\": 14", "\"borderColor\": -1"),
        replaced("{\"code\":0", "{\"code\":256"),
        replaced(",\"color\":0", ",\"color\":\"0\""),
        replaced("\"charset\": \"pictavorn\"", "\"charset\": \"upper\""),
        replaced("\"bits\": [0,", "\"bits\": ["),
        replaced("\"bits\": [0,", "\"bits\": [300,"),
        replaced("\"textMode\": \"hires\"", "\"textMode\": \"vdc\""),
        replaced("\"sharedColors\": [6,", "\"sharedColors\": [6,99,"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        TextScreen screen;
        EXPECT_NE(readPetmate(text, screen), "");
    }
}

TEST(TextScreenFiles, TheProgramHoldsTheScreenWhereItsViewerShowsItFrom)
{
    using namespace program;
    const auto at = [](int address) { return size_t(address - kLoadAddress + 2); };
    struct Case {
        TextMode mode;
        ViewerKind viewer;
        int shared;   // colours written from $D021 on
    };
    for (const Case c : {Case{TextMode::Hires, ViewerKind::HiresCharacters, 1},
                         Case{TextMode::Multicolour, ViewerKind::MulticolourText, 3},
                         Case{TextMode::ExtendedBackground, ViewerKind::ExtendedText, 4}}) {
        SCOPED_TRACE(textModeName(c.mode));
        const TextScreen s = sampleScreen(c.mode, 40, 25);
        const ProgramFile p = textScreenProgram(s);
        ASSERT_TRUE(p);
        ASSERT_EQ(p.bytes.size(), at(kPixels + 2048));
        EXPECT_EQ(p.bytes[0], 0x01);
        EXPECT_EQ(p.bytes[1], 0x08);
        const std::span<const uint8_t> code = viewerCode(c.viewer);
        ASSERT_FALSE(code.empty());
        EXPECT_TRUE(std::equal(code.begin(), code.begin() + (kBorderValue - kLoadAddress), p.bytes.begin() + 2));
        EXPECT_EQ(p.bytes[at(kBorderValue)], 14);
        for (int k = 0; k < c.shared; ++k)
            EXPECT_EQ(p.bytes[at(kBorderValue + 1 + k)], s.shared[size_t(k)]) << k;
        EXPECT_TRUE(std::equal(s.codes.begin(), s.codes.end(), p.bytes.begin() + std::ptrdiff_t(at(kScreen))));
        EXPECT_TRUE(std::equal(s.colours.begin(), s.colours.end(),
                               p.bytes.begin() + std::ptrdiff_t(at(kColourRamSource))));
        EXPECT_TRUE(std::equal(s.glyphs.bytes.begin(), s.glyphs.bytes.end(),
                               p.bytes.begin() + std::ptrdiff_t(at(kPixels))));
        EXPECT_EQ(screenAndColourRam(s).size(), 2000u);
    }
    EXPECT_FALSE(textScreenProgram(sampleScreen(TextMode::Hires, 3, 2)));
}

} // namespace
