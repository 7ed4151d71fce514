// "Browse..." and "Import" as the person sees them: the dialog request, every message, and the
// picture file closed after each import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/PictureDecoder.h"
#include "image/PictureFile.h"
#include "support/DocumentSetup.h"
#include "support/FakeUi.h"
#include "support/PictureBytes.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

using namespace testpictures;

namespace {

const char* const kHeaderError = "Error reading file header.  Operating system may not support this format.";

// Recognises files starting with "FAKE" as 40 x 24 pictures and fails to decode them.
struct RefusingDecoder : PictureDecoder {
    bool probe(PictureFile& file, int& w, int& h) override
    {
        char head[4] = {};
        if (file.read(head, 4) != 4 || std::memcmp(head, "FAKE", 4) != 0)
            return false;
        w = 40;
        h = 24;
        return true;
    }
    DecodeStatus decode(PictureFile&, int, int, const DecodeLimits&, std::unique_ptr<DecodedRows>&) override
    {
        return DecodeStatus::Failed;
    }
};

class ImportCommand : public testing::Test {
protected:
    void SetUp() override { ws.initialise({510, 287, 1920, 1080}); }

    void importFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir.file(name);
        testsupport::writeFile(path, bytes);
        ws.typeText(ctl::File, path);
        ui.messages.clear();
        ui.viewsShown.clear();
        ws.press(ctl::Import);
    }
    bool sourceViewShown() const
    {
        return std::count(ui.viewsShown.begin(), ui.viewsShown.end(), ViewId::Source) > 0;
    }

    testsupport::TempDir dir;
    FakeUi ui;
    RefusingDecoder decoder;
    Workspace ws{ui, &decoder};
};

TEST_F(ImportCommand, BrowseOffersThePictureFiltersAndFillsFile)
{
    ws.typeText(ctl::File, "/pictures/old.bmp");
    ui.fileAnswers.push_back("/pictures/new.jpg");
    ws.press(ctl::Browse);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    const FileDialogRequest& r = ui.fileRequests[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.filter, "Standard Images (*.bmp *.pgm *.ppm *.gif *.jpg *.jpeg *.png *.webp *.tif *.tiff);;"
                        "Raw Images (.bmp, .pgm, .ppm) (*.bmp *.pgm *.ppm);;"
                        "Compressed Images (.gif, .jpg) (*.gif *.jpg *.jpeg);;"
                        "Commodore Images (*.koa *.kla *.dd *.ddl *.fli *.bml *.afl);;"
                        "All files (*)");
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(r.initialPath, "/pictures/old.bmp");
    EXPECT_EQ(ws.text(ctl::File), "/pictures/new.jpg");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ws.document().sourceImage().valid, 0) << "browsing imports nothing";

    ws.press(ctl::Browse);   // cancelled
    EXPECT_EQ(ws.text(ctl::File), "/pictures/new.jpg");

    ws.typeText(ctl::File, std::string(2000, 'a'));
    ws.press(ctl::Browse);
    EXPECT_EQ(ui.fileRequests.back().initialPath.size(), 1023u);
}

TEST_F(ImportCommand, ImportFillsTheSourceImageAndItsSize)
{
    importFile("a.bmp", bmp24(322, 203, [](int x, int y) { return testpictures::Rgb{uint8_t(x), uint8_t(y), 9}; }));
    EXPECT_TRUE(ui.messages.empty()) << ui.lastMessage();
    EXPECT_EQ(ws.document().sourceImage().valid, 1);
    EXPECT_EQ(ws.text(ctl::Width), "320");
    EXPECT_EQ(ws.text(ctl::Height), "200");
    EXPECT_EQ(ws.document().sourceAnalysis().state, 2) << "both passes done";
    EXPECT_EQ(ws.document().sourceAnalysis().cols(), 40);
    EXPECT_TRUE(sourceViewShown());
    EXPECT_FALSE(ws.document().pictureFile().isOpen());
    EXPECT_EQ(ws.document().workImage().valid, 0) << "the work image waits for Copy or New";
}

TEST_F(ImportCommand, CellsOfMoreThan256PixelsAreNamed)
{
    testsupport::changeImportSettings(ws.document(), [](ImportSettings& s) { s.cellWidth = 300; });
    importFile("big.pgm", pgm(900, 24, [](int, int) { return uint8_t(1); }));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "A cell of 300 \u00d7 8 pixels is larger than 256 pixels.");
    EXPECT_FALSE(ws.document().sourceImage().valid);
}

TEST_F(ImportCommand, MissingFileNamesTheFileWithTheSystemText)
{
    ws.typeText(ctl::File, dir.file("nowhere.bmp"));
    const CommandResult result = ws.press(ctl::Import);
    EXPECT_EQ(result.status, CommandStatus::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, dir.file("nowhere.bmp") + ": " + std::strerror(ENOENT));
    EXPECT_EQ(result.message, ui.messages[0].text);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(ws.document().pictureFile().isOpen());
}

struct HeaderCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

std::vector<HeaderCase> headerCases()
{
    BmpHeader h16;
    h16.width = 24;
    h16.height = 24;
    h16.bitCount = 16;
    BmpHeader h32 = h16;
    h32.bitCount = 32;
    BmpHeader v5 = h16;
    v5.bitCount = 24;
    v5.headerSize = 124;
    auto rows = [](int) { return std::vector<uint8_t>(96, 1); };
    const std::string text = "just some words\n";
    return {
        {"Bmp16", bmpFile(h16, rows)},
        {"Bmp32", bmpFile(h32, rows)},
        {"BmpHeaderSize124", bmpFile(v5, rows)},
        {"PpmText", withHeader("P3\n24 24\n255\n", std::vector<uint8_t>(10, '1'))},
        {"PpmCarriageReturns", withHeader("P6\r\n24 24\r\n255\r\n", std::vector<uint8_t>(1728, 1))},
        {"Ppm16Bit", withHeader("P6\n24 24\n65535\n", std::vector<uint8_t>(3456, 1))},
        {"NotAPicture", std::vector<uint8_t>(text.begin(), text.end())},
        {"Empty", {}},
    };
}

class ImportHeaderError : public ImportCommand, public testing::WithParamInterface<HeaderCase> {};

TEST_P(ImportHeaderError, ReportsTheHeaderAndKeepsThePreviousPicture)
{
    importFile("good.pgm", pgm(32, 24, [](int, int) { return uint8_t(50); }));
    ASSERT_TRUE(ui.messages.empty());
    importFile("bad", GetParam().bytes);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kHeaderError);
    EXPECT_EQ(ui.messages[0].caption, kAppTitle);
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(ws.document().pictureFile().isOpen());
    EXPECT_EQ(ws.document().sourceImage().valid, 1);
    EXPECT_EQ(ws.document().sourceImage().width, 32);
    EXPECT_EQ(ws.document().sourceAnalysis().state, 2);
    EXPECT_EQ(ws.text(ctl::Width), "32");
    EXPECT_FALSE(sourceViewShown());
}

INSTANTIATE_TEST_SUITE_P(Headers, ImportHeaderError, testing::ValuesIn(headerCases()),
                         [](const testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

struct FailureCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int outCols;
    const char* text;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailureCase> failureCases()
{
    const std::vector<uint8_t> wholeBmp = bmp24(24, 24, solid({1, 2, 3}));
    const std::vector<uint8_t> shortBmp(wholeBmp.begin(), wholeBmp.end() - 10);   // the last row cut short
    const std::string fake = "FAKE picture";
    const char* tooLarge =
        "Not enough memory (image too large)\r\nUse \"Advanced...\" to choose the output size in cells.";
    return {
        {"TooWide", ppm(4097, 24, solid({1, 2, 3})), 40, "The image is too wide."},
        {"ShortRows", shortBmp, 0,
         "Error reading file.  Usually hardware / permission issue.\r\nMay be a corrupt file or non-standard format."},
        {"OneCellAcross", pgm(5, 24, [](int, int) { return uint8_t(1); }), 0,
         "The picture gives fewer than 3 cells of 8 \u00d7 8 pixels."},
        {"TooLargeOutput", pgm(4097, 24, [](int, int) { return uint8_t(1); }), 0, tooLarge},
        {"NotDecoded", std::vector<uint8_t>(fake.begin(), fake.end()), 0,
         "Operating system can not decompress to 24-bit color."},
    };
}

class ImportFailure : public ImportCommand, public testing::WithParamInterface<FailureCase> {};

TEST_P(ImportFailure, WarnsWithTheResultAndClosesTheFile)
{
    importFile("good.pgm", pgm(32, 24, [](int, int) { return uint8_t(50); }));
    ASSERT_TRUE(ui.messages.empty());
    testsupport::changeImportSettings(ws.document(), [this](ImportSettings& s) { s.outCols = GetParam().outCols; });
    importFile("bad", GetParam().bytes);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, GetParam().text);
    EXPECT_EQ(ui.messages[0].caption, "Import Failed!");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(ws.document().pictureFile().isOpen());
    EXPECT_EQ(ws.text(ctl::Width), "32") << "Width keeps its text";
    EXPECT_FALSE(sourceViewShown());
}

INSTANTIATE_TEST_SUITE_P(Results, ImportFailure, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST_F(ImportCommand, ImportUsesTheCellSizeOfTheWindow)
{
    ws.typeText(ctl::CellX, "4");
    ws.leaveControl(ctl::CellX);
    importFile("a.pgm", pgm(30, 24, [](int x, int) { return uint8_t(x); }));
    ASSERT_TRUE(ui.messages.empty()) << ui.lastMessage();
    EXPECT_EQ(ws.text(ctl::Width), "28");
    EXPECT_EQ(ws.document().sourceAnalysis().cellW, 4);
}

} // namespace
