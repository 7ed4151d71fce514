#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "cli/ConsoleUi.h"
#include "image/YuvImage.h"
#include "support/TestSupport.h"
#include "workspace/AboutDialog.h"
#include "workspace/AdvancedDialog.h"
#include "workspace/BigViewModel.h"
#include "workspace/Workspace.h"

namespace {

// The dialogs as the commands open them: the kind chosen, or kSaveKindCancelled for Cancel or
// OK on none.
int chooseSaveKind(ConsoleUi& ui, bool vic2Allowed, bool vdcAllowed, int preselection)
{
    SaveKindDialog dialog(vic2Allowed, vdcAllowed, preselection);
    const bool ok = ui.runDialog(dialog) == DialogEnd::Ok && dialog.kind() != SaveKindNone;
    return ok ? dialog.kind() : kSaveKindCancelled;
}

void showBigView(ConsoleUi& ui, const CYuvImage& image, float yourPixel, float outPixel)
{
    BigViewDialog dialog(image, yourPixel, outPixel);
    ui.runDialog(dialog);
}

bool editImportSettings(ConsoleUi& ui, ImportSettings& settings)
{
    AdvancedDialog dialog(settings, {});
    if (ui.runDialog(dialog) != DialogEnd::Ok)
        return false;
    settings = dialog.result();
    return true;
}

TEST(ConsoleUi, MessagesPrintAsCaptionAndText)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    ui.showMessage("Source average:\r\n  Y = 1.000000\r\n", "Error Info", MessageIcon::None);
    ui.showMessage("Must assign chip Color or Build Font\r\nbefore saving VIC2 format.", "Pictavorn",
                   MessageIcon::Information);
    EXPECT_EQ(out.str(), "[Error Info] Source average:\n  Y = 1.000000\n"
                         "[Pictavorn] Must assign chip Color or Build Font\nbefore saving VIC2 format.\n");
    EXPECT_FALSE(ui.errorReported());
    EXPECT_EQ(problems.str(), "");
}

TEST(ConsoleUi, ErrorAndWarningMessagesAreProblems)
{
    for (MessageIcon icon : {MessageIcon::Error, MessageIcon::Warning}) {
        std::ostringstream out, problems;
        ConsoleUi ui(out, problems, true);
        ui.showMessage("The image is too wide.", "Import Failed!", icon);
        EXPECT_TRUE(ui.errorReported());
        EXPECT_EQ(problems.str(), "[Import Failed!] The image is too wide.\n");
        EXPECT_EQ(out.str(), "");
    }
}

TEST(ConsoleUi, QuietPrintsOnlyProblems)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems, true);
    ui.showMessage("fine", "Pictavorn", MessageIcon::None);
    AboutDialog about;
    ui.runDialog(about);
    EXPECT_EQ(out.str(), "");
    ASSERT_EQ(ui.messages().size(), 1u);   // still recorded
    EXPECT_EQ(ui.messages()[0].text, "fine");
}

TEST(ConsoleUi, QuickInfoPrintsWhenItChanges)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    Workspace ws(ui, nullptr);
    ui.attach(&ws);
    ws.initialise({0, 0, 0, 0});
    ws.quickInfo("Cell 3, 4");
    ws.setControlText(ctl::CellX, "4");   // other controls print nothing
    EXPECT_EQ(out.str(), "[Quick Info] Monitor Size 0x0 mm, Resolution 0x0 pixels\n[Quick Info] Cell 3, 4\n");
}

struct QuestionCase {
    Buttons buttons;
    Answer queued;
    Answer taken;
    bool complaint;
};

void PrintTo(const QuestionCase& c, std::ostream* os)
{
    const char* buttons = c.buttons == Buttons::Ok         ? "OK"
                          : c.buttons == Buttons::OkCancel ? "OK Cancel"
                          : c.buttons == Buttons::YesNo    ? "Yes No"
                                                           : "Yes No Cancel";
    *os << buttons << ", answer " << answerName(c.queued) << " takes " << answerName(c.taken);
}

class ConsoleQuestions : public testing::TestWithParam<QuestionCase> {};

TEST_P(ConsoleQuestions, TakeTheQueuedAnswerWhenItFits)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    ui.queueAnswer(GetParam().queued);
    const Answer a = ui.ask("Clusters will be cleared", "Pictavorn", GetParam().buttons, MessageIcon::Question,
                            Answer::Ok);
    EXPECT_EQ(a, GetParam().taken);
    EXPECT_EQ(out.str(), std::string("[Pictavorn] Clusters will be cleared\n[Answer] ") + answerName(GetParam().taken) + "\n");
    EXPECT_EQ(ui.complaints().size(), GetParam().complaint ? 1u : 0u);
    // The answer was used up: the next question takes its default.
    EXPECT_EQ(ui.ask("Again?", "Pictavorn", Buttons::YesNo, MessageIcon::Question, Answer::No), Answer::No);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ConsoleQuestions,
                         testing::Values(QuestionCase{Buttons::OkCancel, Answer::Cancel, Answer::Cancel, false},
                                         QuestionCase{Buttons::OkCancel, Answer::Ok, Answer::Ok, false},
                                         QuestionCase{Buttons::OkCancel, Answer::Yes, Answer::Ok, true},
                                         QuestionCase{Buttons::YesNoCancel, Answer::No, Answer::No, false},
                                         QuestionCase{Buttons::YesNo, Answer::Cancel, Answer::Ok, true},
                                         QuestionCase{Buttons::Ok, Answer::Ok, Answer::Ok, false}));

TEST(ConsoleUi, FilesComeFromTheQueueOrAreCancelled)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    FileDialogRequest open;
    open.caption = "Open";
    std::string path;
    EXPECT_FALSE(ui.chooseFile(open, path));
    ui.queueFile("a.ppm");
    FileDialogRequest save;
    save.save = true;
    save.caption = "Save As";
    EXPECT_TRUE(ui.chooseFile(save, path));
    EXPECT_EQ(path, "a.ppm");
    EXPECT_EQ(ui.fileRequests(), 2);
    EXPECT_EQ(out.str(), "[Open] cancelled: no file dialog here\n[Save As] a.ppm\n");
}

TEST(ConsoleUi, SaveKindsAreQueuedOrTheOkChoice)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    EXPECT_EQ(chooseSaveKind(ui, false, false, int(LayoutFamily::Colour24)), int(LayoutFamily::Colour24));   // OK on the preselection
    EXPECT_EQ(chooseSaveKind(ui, false, false, SaveKindNone), kSaveKindCancelled);
    ui.queueSaveKind(int(LayoutFamily::Grey8));
    EXPECT_EQ(chooseSaveKind(ui, false, false, int(LayoutFamily::Colour24)), int(LayoutFamily::Grey8));
    ui.queueSaveKind(int(LayoutFamily::Vdc));
    EXPECT_EQ(chooseSaveKind(ui, true, false, int(LayoutFamily::Colour24)), kSaveKindCancelled);   // disabled
    EXPECT_EQ(ui.complaints().size(), 1u);
    ui.queueSaveKind(int(LayoutFamily::Vic2));
    EXPECT_EQ(chooseSaveKind(ui, true, false, int(LayoutFamily::Colour24)), int(LayoutFamily::Vic2));
    EXPECT_EQ(saveKindByCaption("8-Bit Gray scale (BMP / PGM)"), int(LayoutFamily::Grey8));
    EXPECT_EQ(saveKindByCaption("VDC Image"), int(LayoutFamily::Vdc));
    EXPECT_EQ(saveKindByCaption("vdc image"), SaveKindNone);
}

TEST(ConsoleUi, BigViewPrintsItsSizes)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    CYuvImage image;
    testsupport::fillImage(image, 160, 200, 0, 0, 0);
    showBigView(ui, image, 1.0f, 1.6625f);
    EXPECT_EQ(out.str(), "[Big View] Base Size 160 x 200\n"
                         "[Big View] Pixel Aspect 1.663\n"
                         "[Big View] Scale 1.00: Display Size 160 x 120\n"
                         "[Big View] Scale 1.66: Display Size 266 x 200 (chosen)\n"
                         "[Big View] Scale 2.00: Display Size 320 x 240\n"
                         "[Big View] Scale 3.33: Display Size 532 x 400\n");
    out.str("");
    showBigView(ui, image, 0.0f, 1.6625f);
    EXPECT_EQ(out.str(), "[Big View] blank: no picture, or a pixel value not above 0\n");
}

// Without lines queued, "Advanced..." opens and closes with OK: what it stores is what its
// boxes showed (1.23456 becomes 1.235).
TEST(ConsoleUi, AdvancedWithoutLinesClosesWithOkOnTheValuesItShowed)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    ImportSettings settings;
    settings.lumaScale = 1.23456;
    settings.outCols = 40;
    EXPECT_TRUE(editImportSettings(ui, settings));
    EXPECT_EQ(settings.lumaScale, 1.235);
    EXPECT_EQ(settings.outCols, 40);
    EXPECT_EQ(out.str(), "[Dialog] OK\n");
}

TEST(ConsoleUi, TextsLoseCarriageReturnsAndTrailingBreaks)
{
    EXPECT_EQ(ConsoleUi::consoleText("a\r\nb\r\n\r\n"), "a\nb");
    EXPECT_EQ(ConsoleUi::consoleText("a\rb\nc"), "a\nb\nc");
    EXPECT_EQ(ConsoleUi::consoleText(""), "");
}

} // namespace

namespace {

// "Advanced..." on the console: the queued edits act on the copy it is handed, once, without
// the dialog; after them it opens as usual.
TEST(ConsoleUi, AdvancedTakesTheQueuedEditsOnce)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    ImportSettings settings;
    settings.hueBias = 7;
    settings.lumaScale = 1.23456;
    ui.queueImportSettingsEdit([](ImportSettings& s) { s.cropLeft = 3; });
    ui.queueImportSettingsEdit([](ImportSettings& s) { s.cropLeft += 2; });
    ASSERT_TRUE(editImportSettings(ui, settings));
    EXPECT_EQ(settings.cropLeft, 5);
    EXPECT_EQ(settings.hueBias, 7);
    EXPECT_EQ(settings.lumaScale, 1.23456);   // not through the boxes
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(editImportSettings(ui, settings));
    EXPECT_EQ(settings.cropLeft, 5);
    EXPECT_EQ(settings.lumaScale, 1.235);
}

// With lines queued for "Dialog", the dialog runs them; the queued edits act on what OK gives.
TEST(ConsoleUi, AdvancedRunsItsLinesThenTheEdits)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    ImportSettings settings;
    settings.cellWidth = 8;
    settings.cellHeight = 8;
    settings.outPixel = 1.0;
    ui.queueDialogLine("Dialog", {"choose", "Units", "Cells"});
    ui.queueDialogLine("Dialog", {"set", "X", "40"});
    ui.queueDialogLine("Save VIC-II...", {"press", "Koala Image"});   // not this dialog's
    ui.queueDialogLine("Dialog", {"set", "Y", "25"});
    ui.queueDialogLine("Dialog", {"print", "Ratio"});
    ui.queueImportSettingsEdit([](ImportSettings& s) { s.cropTop = 9; });
    ASSERT_TRUE(editImportSettings(ui, settings));
    EXPECT_EQ(settings.outCols, 40);
    EXPECT_EQ(settings.outRows, 25);
    EXPECT_EQ(settings.cropTop, 9);
    EXPECT_EQ(out.str(), "[Dialog] Ratio: 1.60\n[Dialog] OK\n");
    EXPECT_TRUE(ui.complaints().empty());
}

// Every dialog on the console: what it tells as it opens, its queued lines, how it ended.
struct ConsoleDialogCase {
    const char* name;
    std::function<std::unique_ptr<DialogModel>()> make;
    std::vector<std::vector<std::string>> lines;   // queued for the dialog's caption
    DialogEnd end;
    const char* printed;
};

void PrintTo(const ConsoleDialogCase& c, std::ostream* os) { *os << c.name; }

class ConsoleDialogs : public testing::TestWithParam<ConsoleDialogCase> {};

TEST_P(ConsoleDialogs, RunTheirLinesAndTellHowTheyEnded)
{
    const ConsoleDialogCase& c = GetParam();
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    std::unique_ptr<DialogModel> dialog = c.make();
    for (const auto& words : c.lines)
        ui.queueDialogLine(dialog->caption(), words);
    EXPECT_EQ(ui.runDialog(*dialog), c.end);
    EXPECT_EQ(out.str(), c.printed);
    EXPECT_TRUE(ui.complaints().empty());
}

CYuvImage& consolePicture()
{
    static CYuvImage image;
    if (!image.valid)
        testsupport::fillImage(image, 20, 10, 0, 0, 0);
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ConsoleDialogs,
    testing::Values(
        ConsoleDialogCase{"SaveImageAsOnItsPreselection",
                          [] { return std::make_unique<SaveKindDialog>(false, true, int(LayoutFamily::Grey8)); }, {},
                          DialogEnd::Ok, "[Save Image As...] 8-Bit Gray scale (BMP / PGM)\n"},
        ConsoleDialogCase{"SaveImageAsPressedByLine",
                          [] { return std::make_unique<SaveKindDialog>(false, true, int(LayoutFamily::Grey8)); },
                          {{"press", "VDC Image"}, {"print", "VDC Image"}}, DialogEnd::Ok,
                          "[Save Image As...] VDC Image: on\n[Save Image As...] VDC Image\n"},
        ConsoleDialogCase{"SaveImageAsCancelled",
                          [] { return std::make_unique<SaveKindDialog>(false, false, int(LayoutFamily::Colour24)); },
                          {{"press", "Cancel"}}, DialogEnd::Cancelled, "[Save Image As...] cancelled\n"},
        ConsoleDialogCase{"SaveVic2TellsTheLayout",
                          [] { return std::make_unique<Vic2SaveDialog>(startVic2Save(SaveType::Koala, 0, 4, true, false)); },
                          {{"press", "Bitmap only"}}, DialogEnd::Ok, "[Save VIC-II...] Bitmap only\n"},
        ConsoleDialogCase{"SaveVdcCancelled",
                          [] {
                              return std::make_unique<VdcSaveDialog>(
                                  startVdcSave(SaveType::Graphic79, 0, true, 8, 8, 40, 25, true));
                          },
                          {{"press", "Cancel"}}, DialogEnd::Cancelled, "[Save VDC...] cancelled\n"},
        ConsoleDialogCase{"BigViewTellsItsSizesAndNothingAtTheEnd",
                          [] { return std::make_unique<BigViewDialog>(consolePicture(), 1.0f, 2.0f); },
                          {{"print", "Display Size"}, {"choose", "Scale", "2"}, {"print", "Display Size"}},
                          DialogEnd::Ok,
                          "[Big View] Base Size 20 x 10\n[Big View] Pixel Aspect 2.000\n"
                          "[Big View] Scale 1.00: Display Size 20 x 5\n"
                          "[Big View] Scale 2.00: Display Size 40 x 10 (chosen)\n"
                          "[Big View] Scale 4.00: Display Size 80 x 20\n"
                          "[Big View] Display Size: 40 x 10\n[Big View] Display Size: 80 x 20\n"},
        ConsoleDialogCase{"AboutTellsTheVersion", [] { return std::make_unique<AboutDialog>(); }, {},
                          DialogEnd::Ok, "[About Pictavorn] Pictavorn Version 1.8\n"},
        ConsoleDialogCase{"AdvancedTellsOk",
                          [] { return std::make_unique<AdvancedDialog>(ImportSettings{}, PanelSink{}); },
                          {{"set", "Left", "4"}}, DialogEnd::Ok, "[Dialog] OK\n"}),
    [](const testing::TestParamInfo<ConsoleDialogCase>& info) { return std::string(info.param.name); });

TEST(ConsoleUi, BeepsPrintTheirToneAndLength)
{
    std::ostringstream out, problems;
    ConsoleUi ui(out, problems);
    ui.beep(3000, 100);
    EXPECT_EQ(out.str(), "[Beep] 3000 Hz 100 ms\n");
}

} // namespace
