// The command table: which buttons have a command, what pressing one without it does, and the
// results the commands give their callers.
#include <gtest/gtest.h>

#include "support/FakeUi.h"
#include "support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

// The default button counts as a button too. Left out here, its row in the table would fail the
// check below and its enabled state would go unchecked.
bool isButton(const ControlSpec& def)
{
    return def.kind == ControlKind::Button || def.kind == ControlKind::DefaultButton;
}

TEST(CommandTable, EveryRowIsAButtonOfTheWindowAndEachButtonIsEnabledExactlyWhenUsable)
{
    for (const Command& command : commandTable()) {
        const ControlSpec* def = findControl(command.id);
        ASSERT_NE(def, nullptr) << command.id;
        EXPECT_TRUE(isButton(*def)) << def->name;
        EXPECT_EQ(findCommand(command.id), &command) << def->name << " has two rows";
    }
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    for (const ControlSpec& def : controlTable()) {
        if (isButton(def)) {
            EXPECT_EQ(ws.control(def.id).enabled, ws.enabled(def.id)) << def.name;
        }
    }
    EXPECT_TRUE(ws.enabled(ctl::Copy));
    EXPECT_TRUE(ws.available(ctl::EditPalette));
}

// A front end that runs no dialogs has no "Advanced...".
struct NoDialogUi : FakeUi {
    bool runsDialogs() const override { return false; }
};

TEST(CommandTable, AButtonWhoseCommandIsNotUsableSaysSoAndChangesNothing)
{
    NoDialogUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    // Dropped so that the count below covers the messages of this one press.
    ui.messages.clear();
    const ImportSettings before = ws.document().importSettings();
    const CommandResult result = ws.press(ctl::Advanced);
    EXPECT_EQ(result.status, CommandStatus::Stopped);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Advanced... is not available");
    EXPECT_EQ(ui.messages[0].caption, "Pictavorn");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(result.message, ui.messages[0].text);
    EXPECT_EQ(ws.document().importSettings().lumaScale, before.lumaScale);
}

TEST(CommandTable, AdvancedFollowsTheFrontEnd)
{
    NoDialogUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    EXPECT_FALSE(ws.available(ctl::Advanced));
    EXPECT_FALSE(ws.control(ctl::Advanced).enabled);
    // The press goes through although the control is disabled, so the refusal comes from press()
    // itself and not from the enabled flag.
    EXPECT_EQ(ws.press(ctl::Advanced).status, CommandStatus::Stopped);

    FakeUi withDialog;
    Workspace other(withDialog, nullptr);
    other.initialise({});
    EXPECT_TRUE(other.control(ctl::Advanced).enabled);
    EXPECT_EQ(other.press(ctl::Advanced).status, CommandStatus::Cancelled);   // FakeUi cancels
}

class CommandResults : public testing::Test {
protected:
    FakeUi ui;
    Workspace ws{ui, nullptr};
    void SetUp() override { ws.initialise({}); }
    void makeSource()
    {
        CYuvImage picture;
        testsupport::fillImage(picture, 32, 24, 90, 5, -5);
        ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
    }
};

// What each command gives back when there is nothing to work on, and once there is.
TEST_F(CommandResults, NothingToWorkOnIsAStopEitherSilentOrTold)
{
    EXPECT_EQ(ws.press(ctl::Copy).status, CommandStatus::NotAvailable);
    EXPECT_EQ(ws.press(ctl::Big).status, CommandStatus::NotAvailable);
    EXPECT_EQ(ws.press(ctl::Color).status, CommandStatus::NotAvailable);
    EXPECT_EQ(ws.press(ctl::SaveAs).status, CommandStatus::NotAvailable);
    EXPECT_TRUE(ui.messages.empty());
    const CommandResult exchange = ws.press(ctl::Exchange);
    EXPECT_EQ(exchange.status, CommandStatus::Stopped);
    EXPECT_EQ(exchange.message, "No work image to exchange!");

    makeSource();
    EXPECT_TRUE(ws.press(ctl::Copy).done());
    EXPECT_TRUE(ws.press(ctl::Big).done());
    const CommandResult report = ws.press(ctl::ErrorInfo);
    ASSERT_TRUE(report.done());
    EXPECT_EQ(report.message, ui.lastMessage());   // the report itself
    EXPECT_EQ(ws.press(ctl::SaveAs).status, CommandStatus::Cancelled);   // no kind chosen
    EXPECT_EQ(ws.press(ctl::Browse).status, CommandStatus::Cancelled);   // no file chosen
}

TEST_F(CommandResults, ACancelledPromptIsACancelledCommand)
{
    makeSource();
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ASSERT_EQ(ws.document().editClusterSet().NewCluster(ClusterVector{}, 3), 0);
    // A source of another grid: Copy asks before the clusters go.
    CYuvImage picture;
    testsupport::fillImage(picture, 48, 24, 90, 5, -5);
    ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
    ui.answers.push_back(Answer::Cancel);
    EXPECT_EQ(ws.press(ctl::Copy).status, CommandStatus::Cancelled);
    EXPECT_EQ(ws.document().workImage().width, 32);
}

// The parameters given are the ones used, whatever the controls hold; a caller that fills them
// presents the result itself.
TEST_F(CommandResults, RunTakesTheParametersGivenAndPresentsNothing)
{
    makeSource();
    ASSERT_TRUE(ws.press(ctl::Copy).done());
    ws.chooseItem(ctl::Chip, int(VideoChip::VIC2));
    ui.messages.clear();
    ASSERT_EQ(ws.text(ctl::PerCell), "2");
    ColorParams params;
    params.perCell = 5;
    const CommandResult refused = ws.run(ctl::Color, params);
    EXPECT_EQ(refused.status, CommandStatus::Stopped);
    EXPECT_EQ(refused.message, "Bad max colors / cell! (should be 2, 3, or 4).");
    EXPECT_TRUE(ui.messages.empty());
    // Pressed, the same failure is presented in its box.
    ws.typeText(ctl::PerCell, "5");
    EXPECT_EQ(ws.press(ctl::Color).message, refused.message);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, refused.message);
    EXPECT_EQ(ui.messages[0].caption, "Pictavorn");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    // Parameters of another command are refused, not misread.
    EXPECT_EQ(ws.run(ctl::Color, DitherParams{}).status, CommandStatus::Failed);
}

// The window's progress row says what Cancel leaves: a row has that note exactly when its
// command reports progress.
TEST(CommandRows, ACancelNoteExactlyWhereTheCommandReportsProgress)
{
    for (const Command& row : commandTable()) {
        FakeUi ui;
        Workspace ws(ui, nullptr);
        ws.initialise({});
        CYuvImage picture;
        testsupport::fillImage(picture, 32, 24, 90, 5, -5);
        ASSERT_EQ(ws.document().takeSourcePicture(picture, 8, 8), DocumentError::None);
        ASSERT_TRUE(ws.press(ctl::Copy).done());
        ws.chooseItem(ctl::Chip, int(VideoChip::VIC2));
        ui.progressReports = 0;
        ws.press(row.id);
        const ControlSpec* def = findControl(row.id);
        EXPECT_EQ(ui.progressReports > 0, row.cancelNote != nullptr) << def->name;
    }
}

// A command with nothing to work on does nothing and says nothing, whoever asks: the press
// answers from the row's availability, before any dialog or question.
TEST(CommandRows, NothingToWorkOnIsNothingDoneAndNothingSaid)
{
    FakeUi ui;
    Workspace ws(ui, nullptr);
    ws.initialise({});
    int unavailable = 0;
    for (const Command& row : commandTable()) {
        if (ws.available(row.id))
            continue;
        ++unavailable;
        const ControlSpec* def = findControl(row.id);
        EXPECT_EQ(ws.press(row.id).status, CommandStatus::NotAvailable) << def->name;
        EXPECT_EQ(ws.run(row.id, NoParams{}).status, CommandStatus::NotAvailable) << def->name;
    }
    EXPECT_GE(unavailable, 15);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_FALSE(ws.document().workImage().valid);
}

} // namespace
