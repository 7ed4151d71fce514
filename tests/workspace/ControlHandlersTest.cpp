// The rows of handlers of the controls other than buttons, and the texts the edits take.
#include <gtest/gtest.h>

#include <set>

#include "workspace/ControlHandlers.h"
#include "workspace/Controls.h"

namespace {

// A second row for the same control would fail twice: its id is already in the set, and a lookup
// by id can return the address of only one of the two rows.
TEST(ControlHandlers, EveryRowIsOneControlOfTheWindowWithHandlersOfItsKind)
{
    std::set<int> seen;
    for (const ControlHandler& row : controlHandlers()) {
        const ControlSpec* def = findControl(row.id);
        // Stops the test here on an unknown id, since the name and kind are read through this
        // pointer below.
        ASSERT_NE(def, nullptr) << row.id;
        SCOPED_TRACE(def->name);
        EXPECT_TRUE(seen.insert(row.id).second) << "two rows";
        EXPECT_EQ(findControlHandler(row.id), &row);
        EXPECT_TRUE(row.onChange || row.onLeave || row.onChoose) << "an empty row";
        if (row.onChange || row.onLeave) {
            EXPECT_TRUE(isTypedEdit(def->kind));
        }
        if (row.onChoose) {
            EXPECT_EQ(def->kind, ControlKind::DropList);
        }
    }
    // A control without a row is looked up as null, so callers have to test the result before
    // using it.
    EXPECT_EQ(findControlHandler(ctl::Import), nullptr);
    EXPECT_EQ(findControlHandler(ctl::WaveletType), nullptr);   // chosen, and read when applied
}

struct TextCase {
    ControlKind kind;
    const char* text;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. The quotes keep an empty text visible in a failure message.
void PrintTo(const TextCase& c, std::ostream* os) { *os << int(c.kind) << " \"" << c.text << '"'; }

class EditText : public testing::TestWithParam<TextCase> {};

TEST_P(EditText, IsTakenAsTypedOnlyWhenItsKindAllowsIt)
{
    EXPECT_EQ(acceptsText(GetParam().kind, GetParam().text), GetParam().accepted);
}

// Half-typed texts have to pass: the empty text for both number kinds, and a lone "-" for
// IntegerEdit. A sign counts only in front, so "-1" passes while "1-" and "--1" do not, and "0x10"
// fails at the x.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EditText,
    testing::Values(TextCase{ControlKind::DigitsEdit, "", true}, TextCase{ControlKind::DigitsEdit, "0815", true},
                    TextCase{ControlKind::DigitsEdit, "-1", false}, TextCase{ControlKind::DigitsEdit, "+1", false},
                    TextCase{ControlKind::DigitsEdit, "4a", false}, TextCase{ControlKind::IntegerEdit, "", true},
                    TextCase{ControlKind::IntegerEdit, "-1", true}, TextCase{ControlKind::IntegerEdit, "+64", true},
                    TextCase{ControlKind::IntegerEdit, "-", true}, TextCase{ControlKind::IntegerEdit, "1-", false},
                    TextCase{ControlKind::IntegerEdit, "--1", false}, TextCase{ControlKind::IntegerEdit, "0x10", false},
                    TextCase{ControlKind::Edit, "1.5 x", true}));

TEST(ControlKinds, TheCellSizeTakesDigitsOnlyAndTheClusterCountsASign)
{
    EXPECT_EQ(findControl(ctl::CellX)->kind, ControlKind::DigitsEdit);
    EXPECT_EQ(findControl(ctl::CellY)->kind, ControlKind::DigitsEdit);
    EXPECT_EQ(findControl(ctl::NewClusters)->kind, ControlKind::IntegerEdit);
    EXPECT_EQ(findControl(ctl::Max)->kind, ControlKind::IntegerEdit);
    // The stars let the empty text match, in line with the cases above. A plain Edit has no
    // pattern, hence the null pointer.
    EXPECT_STREQ(acceptedPattern(ControlKind::DigitsEdit), "[0-9]*");
    EXPECT_STREQ(acceptedPattern(ControlKind::IntegerEdit), "[-+]?[0-9]*");
    EXPECT_EQ(acceptedPattern(ControlKind::Edit), nullptr);
}

} // namespace
